// Contacts and triggers of the 2D world: pairs found after each step,
// compared with the last step's, queued as hooks and delivered after the step.
#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics2d/Box2DGlue.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/physics2d/Physics2DSystem.h"

namespace platform {

using namespace box2d_glue;

// ---------------------------------------------------------------- contacts and triggers

Physics2DSystem::Event& Physics2DSystem::QueueEvent(Phase phase, bool trigger, const Pair& pair, Vector2 relVel) {
  Event& e = queue_.events.emplace_back();
  e.key = pair.key;
  e.phase = phase;
  e.trigger = trigger;
  e.a = pair.a;
  e.b = pair.b;
  if (Collider2D* a = pair.a.get()) e.bodyA = a->attachedRef_;
  if (Collider2D* b = pair.b.get()) e.bodyB = b->attachedRef_;
  e.relativeVelocity = relVel;
  e.firstContact = static_cast<uint32_t>(queue_.contacts.size());
  return e;
}

uint16_t Physics2DSystem::HooksOf(Collider2D* c) {
  // Hooks are a type's: they change only with the components of the two objects.
  GameObject* go = c->gameObject();
  // The body, if any, is still there: it leaves its colliders when it goes.
  Rigidbody2D* rb = c->attached_;
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  if (bodyObject == go) bodyObject = nullptr;
  const auto ownCount = static_cast<uint32_t>(go ? go->components().size() : 0);
  const auto bodyCount = static_cast<uint32_t>(bodyObject ? bodyObject->components().size() : 0);
  if (c->hooksEpoch_ == ownerEpoch_ && c->hooksOwnCount_ == ownCount && c->hooksBodyCount_ == bodyCount)
    return c->pairHooks_;
  uint16_t hooks = 0;
  if (go) {
    for (const auto& comp : go->components()) hooks |= comp->contactHooks();
    if (bodyObject)
      for (const auto& comp : bodyObject->components()) hooks |= comp->contactHooks();
  }
  c->pairHooks_ = hooks;
  c->hooksEpoch_ = ownerEpoch_;
  c->hooksOwnCount_ = ownCount;
  c->hooksBodyCount_ = bodyCount;
  return hooks;
}

void Physics2DSystem::AddContactPoints(const b2Contact* k, bool flipped) {
  b2WorldManifold wm;
  k->GetWorldManifold(&wm);
  const b2Manifold* m = k->GetManifold();
  const Vector2 normal = flipped ? -FromB2(wm.normal) : FromB2(wm.normal);
  for (int32 n = 0; n < m->pointCount; ++n) {
    ContactPoint2D cp;
    cp.point = FromB2(wm.points[n]);
    cp.normal = normal;
    cp.separation = wm.separations[n];
    cp.normalImpulse = m->points[n].normalImpulse;
    cp.tangentImpulse = m->points[n].tangentImpulse;
    queue_.contacts.push_back(cp);
  }
}

namespace {

// The body whose contact list to walk for the contacts between two colliders:
// a moving body's, as a static one (floors, walls) may touch hundreds.
std::pair<b2Body*, b2Body*> WalkFrom(b2Body* a, b2Body* b) {
  if (a && b && a->GetType() != b2_dynamicBody && b->GetType() == b2_dynamicBody) return {b, a};
  return {a, b};
}

// Calls `touch(contact, flipped)` for each touching contact between the
// colliders `ca` and `cb` (on the bodies `a` and `b`), `flipped` when its
// fixture A is `cb`'s. A body's contact list keeps the world list's order
// (both newest first).
template <class F>
void ForEachTouch(b2Body* a, b2Body* b, const Collider2D* ca, const Collider2D* cb, F&& touch) {
  const auto [walked, other] = WalkFrom(a, b);
  for (b2ContactEdge* ce = walked ? walked->GetContactList() : nullptr; ce; ce = ce->next) {
    b2Contact* k = ce->contact;
    if (ce->other != other || !k->IsTouching() || !k->IsEnabled()) continue;
    const Collider2D* fa = ColliderOf(k->GetFixtureA());
    const Collider2D* fb = ColliderOf(k->GetFixtureB());
    if (fa == ca && fb == cb)
      touch(k, false);
    else if (fa == cb && fb == ca)
      touch(k, true);
  }
}

}  // namespace

void Physics2DSystem::NoteTouch(b2Contact* contact, bool touching) {
  // Outside the world step (fixtures or bodies going, bodies switched off) the
  // change is not noted pair by pair: the next collection looks at everything.
  const Collider2D* a = ColliderOf(contact->GetFixtureA());
  const Collider2D* b = ColliderOf(contact->GetFixtureB());
  if (!worldStepping_ || !a || !b) {
    rescanContacts_ = true;
    return;
  }
  if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
  touchChanged_.push_back({PairKey(a->GetInstanceID(), b->GetInstanceID()), const_cast<Collider2D*>(a),
                           const_cast<Collider2D*>(b), contact, static_cast<uint32_t>(touchChanged_.size()),
                           touching});
}

// A stay event, with its contact points, for a pair that touched before and still does.
void Physics2DSystem::QueueStay(const Pair& pair) {
  Collider2D* ca = pair.a.get();
  Collider2D* cb = pair.b.get();
  if (!ca || !cb) return;
  Event& e = QueueEvent(Phase::Stay, false, pair, VelocityOf(cb->body_) - VelocityOf(ca->body_));
  ForEachTouch(ca->body_, cb->body_, ca, cb, [this](b2Contact* k, bool flipped) { AddContactPoints(k, flipped); });
  e.contactCount = static_cast<uint32_t>(queue_.contacts.size()) - e.firstContact;
}

// The pairs someone listens to for stay events, found again when the hooks
// changed since they were last found.
void Physics2DSystem::RefreshStayPairs(uint64_t epoch) {
  if (stayPairsEpoch_ == epoch) return;
  stayPairs_.clear();
  for (size_t i = 0; i < contacts_.size(); ++i) {
    Collider2D* ca = contacts_[i].a.get();
    Collider2D* cb = contacts_[i].b.get();
    if (ca && cb && ((HooksOf(ca) | HooksOf(cb)) & Component::kContactStay2D))
      stayPairs_.push_back(static_cast<uint32_t>(i));
  }
  stayPairsEpoch_ = epoch;
}

// No contact began or stopped touching since the last collection: the pairs
// are those of the last step, and only the ones someone listens to cost anything.
void Physics2DSystem::QueueStays() {
  const uint64_t epoch = HookEpoch();
  RefreshStayPairs(epoch);
  for (uint32_t index : stayPairs_) QueueStay(contacts_[index]);
}

// Only the pairs noted during the world step can have begun or ended: the
// others carry over (with their stay events), and those are looked up again
// from their bodies' contacts. The events come in pair order, as from a full
// collection.
void Physics2DSystem::UpdateChangedPairs() {
  // One entry per pair, its last change.
  std::sort(touchChanged_.begin(), touchChanged_.end(), [](const TouchChange& x, const TouchChange& y) {
    return x.key < y.key || (x.key == y.key && x.order > y.order);
  });
  touchChanged_.erase(std::unique(touchChanged_.begin(), touchChanged_.end(),
                                  [](const TouchChange& x, const TouchChange& y) { return x.key == y.key; }),
                      touchChanged_.end());
  std::sort(beginVelocities_.begin(), beginVelocities_.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  const uint64_t epoch = HookEpoch();
  RefreshStayPairs(epoch);
  std::vector<Pair>& current = pairScratch_;
  current.clear();
  current.reserve(contacts_.size() + touchChanged_.size());
  std::vector<uint32_t>& stays = stayScratch_;
  stays.clear();
  static thread_local std::vector<b2Contact*> touching;
  size_t p = 0, s = 0;
  // The pairs up to (not including) `key` carry over.
  auto carryUntil = [&](uint64_t key) {
    while (p < contacts_.size() && contacts_[p].key < key) {
      if (s < stayPairs_.size() && stayPairs_[s] == p) {
        QueueStay(contacts_[p]);
        stays.push_back(static_cast<uint32_t>(current.size()));
        ++s;
      }
      current.push_back(std::move(contacts_[p++]));
    }
  };
  for (const TouchChange& ch : touchChanged_) {
    carryUntil(ch.key);
    const bool was = p < contacts_.size() && contacts_[p].key == ch.key;
    if (was && s < stayPairs_.size() && stayPairs_[s] == p) ++s;
    Collider2D* ca = ch.a;
    Collider2D* cb = ch.b;
    touching.clear();
    if (ca->fixtures_.size() == 1 && cb->fixtures_.size() == 1) {
      if (ch.touching) touching.push_back(ch.contact);
    } else {
      ForEachTouch(ca->body_, cb->body_, ca, cb, [](b2Contact* k, bool) { touching.push_back(k); });
    }
    if (touching.empty()) {
      if (was) {
        // Came apart during this step.
        const Pair& gone = contacts_[p++];
        Collider2D* a = gone.a.get();
        Collider2D* b = gone.b.get();
        QueueEvent(Phase::Exit, false, gone, a && b ? VelocityOf(b->body_) - VelocityOf(a->body_) : Vector2());
      }
      continue;
    }
    const uint16_t hooks = HooksOf(ca) | HooksOf(cb);
    const uint16_t wanted = was ? Component::kContactStay2D : Component::kContactEnter2D;
    if (!was || (hooks & wanted)) {
      Vector2 rel = VelocityOf(cb->body_) - VelocityOf(ca->body_);
      if (!was) {
        auto it = std::lower_bound(beginVelocities_.begin(), beginVelocities_.end(), ch.key,
                                   [](const auto& x, uint64_t k) { return x.first < k; });
        if (it != beginVelocities_.end() && it->first == ch.key) rel = it->second;
      }
      Event& e = QueueEvent(was ? Phase::Stay : Phase::Enter, false, Pair{ch.key, ca->selfRef_, cb->selfRef_}, rel);
      if (hooks & wanted)
        for (b2Contact* k : touching) AddContactPoints(k, ColliderOf(k->GetFixtureA()) != ca);
      e.contactCount = static_cast<uint32_t>(queue_.contacts.size()) - e.firstContact;
    }
    if (hooks & Component::kContactStay2D) stays.push_back(static_cast<uint32_t>(current.size()));
    if (was)
      current.push_back(std::move(contacts_[p++]));
    else
      current.push_back(Pair{ch.key, ca->selfRef_, cb->selfRef_});
  }
  carryUntil(std::numeric_limits<uint64_t>::max());
  contacts_.swap(current);
  current.clear();
  stayPairs_.swap(stays);
  stayPairsEpoch_ = epoch;
  touchChanged_.clear();
}

void Physics2DSystem::CollectContacts() {
  if (!rescanContacts_) {
    if (touchChanged_.empty())
      QueueStays();
    else
      UpdateChangedPairs();
    return;
  }
  rescanContacts_ = false;
  touchChanged_.clear();
  stayPairs_.clear();
  stayPairsEpoch_ = 0;
  struct Touch {
    uint64_t key;
    uint32_t order;
    b2Contact* contact;
  };
  static thread_local std::vector<Touch> touches;
  touches.clear();
  uint32_t order = 0;
  for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
    if (!k->IsTouching() || !k->IsEnabled()) continue;
    const Collider2D* a = ColliderOf(k->GetFixtureA());
    const Collider2D* b = ColliderOf(k->GetFixtureB());
    if (!a || !b) continue;
    touches.push_back({PairKey(a->GetInstanceID(), b->GetInstanceID()), order++, k});
  }
  std::sort(touches.begin(), touches.end(),
            [](const Touch& x, const Touch& y) { return x.key < y.key || (x.key == y.key && x.order < y.order); });
  std::sort(beginVelocities_.begin(), beginVelocities_.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });

  std::vector<Pair>& current = pairScratch_;
  current.clear();
  current.reserve(touches.size());
  size_t i = 0, p = 0;
  const uint64_t kNone = std::numeric_limits<uint64_t>::max();
  while (i < touches.size() || p < contacts_.size()) {
    const uint64_t ki = i < touches.size() ? touches[i].key : kNone;
    const uint64_t kp = p < contacts_.size() ? contacts_[p].key : kNone;
    if (kp < ki) {
      // Came apart during this step.
      const Pair& gone = contacts_[p++];
      Collider2D* a = gone.a.get();
      Collider2D* b = gone.b.get();
      QueueEvent(Phase::Exit, false, gone,
                 a && b ? VelocityOf(b->body_) - VelocityOf(a->body_) : Vector2());
      continue;
    }
    size_t j = i;
    while (j < touches.size() && touches[j].key == ki) ++j;
    b2Contact* first = touches[i].contact;
    Collider2D* ca = ColliderOf(first->GetFixtureA());
    Collider2D* cb = ColliderOf(first->GetFixtureB());
    if (ca->GetInstanceID() > cb->GetInstanceID()) std::swap(ca, cb);
    const bool stays = kp == ki;
    // Events and contact points only for pairs someone listens to.
    const uint16_t hooks = HooksOf(ca) | HooksOf(cb);
    const uint16_t wanted = stays ? Component::kContactStay2D : Component::kContactEnter2D;
    if (!stays || (hooks & wanted)) {
      Vector2 rel = VelocityOf(cb->body_) - VelocityOf(ca->body_);
      if (!stays) {
        auto it = std::lower_bound(beginVelocities_.begin(), beginVelocities_.end(), ki,
                                   [](const auto& x, uint64_t k) { return x.first < k; });
        if (it != beginVelocities_.end() && it->first == ki) rel = it->second;
      }
      Event& e = QueueEvent(stays ? Phase::Stay : Phase::Enter, false, Pair{ki, ca->selfRef_, cb->selfRef_}, rel);
      if (hooks & wanted) {
        for (size_t t = i; t < j; ++t) {
          b2Contact* k = touches[t].contact;
          AddContactPoints(k, ColliderOf(k->GetFixtureA()) != ca);
        }
      }
      e.contactCount = static_cast<uint32_t>(queue_.contacts.size()) - e.firstContact;
    }
    if (hooks & Component::kContactStay2D) stayPairs_.push_back(static_cast<uint32_t>(current.size()));
    if (stays)
      current.push_back(std::move(contacts_[p++]));
    else
      current.push_back(Pair{ki, ca->selfRef_, cb->selfRef_});
    i = j;
  }
  contacts_.swap(current);
  current.clear();
  stayPairsEpoch_ = HookEpoch();
}

void Physics2DSystem::CollectTriggers() {
  struct Overlap {
    uint64_t key;
    Collider2D* a;
    Collider2D* b;
  };
  static thread_local std::vector<Overlap> overlaps;
  static thread_local std::vector<b2Fixture*> found;
  overlaps.clear();
  FixtureCollector collector(found);
  if (triggerCollidersDirty_) {
    triggerColliders_.clear();
    for (Collider2D* c : colliders_)
      if (c->isTrigger_) triggerColliders_.push_back(c);
    triggerCollidersDirty_ = false;
  }
  // No trigger, and none overlapping at the last step: nothing begins, stays or ends.
  if (triggerColliders_.empty() && triggers_.empty()) return;
  for (Collider2D* t : triggerColliders_) {
    if (!t->isTrigger_ || t->fixtures_.empty() || !t->body_ || !t->body_->IsEnabled()) continue;
    const int32_t tid = t->GetInstanceID();
    for (b2Fixture* f : t->fixtures_) {
      found.clear();
      world_->QueryAABB(&collector, f->GetAABB(0));
      for (b2Fixture* g : found) {
        Collider2D* o = ColliderOf(g);
        if (!o || o == t || g->GetBody() == f->GetBody()) continue;
        // Two triggers: the one with the lower id tests the pair.
        if (o->isTrigger_ && o->GetInstanceID() < tid) continue;
        if (!LayersCollide(t->layer_, o->layer_)) continue;
        if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                           g->GetBody()->GetTransform()))
          continue;
        Collider2D* a = t;
        Collider2D* b = o;
        if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
        overlaps.push_back({PairKey(tid, o->GetInstanceID()), a, b});
      }
    }
  }
  std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& x, const Overlap& y) { return x.key < y.key; });
  overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                             [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                 overlaps.end());

  std::vector<Pair>& current = pairScratch_;
  current.clear();
  current.reserve(overlaps.size());
  size_t i = 0, p = 0;
  const uint64_t kNone = std::numeric_limits<uint64_t>::max();
  while (i < overlaps.size() || p < triggers_.size()) {
    const uint64_t ki = i < overlaps.size() ? overlaps[i].key : kNone;
    const uint64_t kp = p < triggers_.size() ? triggers_[p].key : kNone;
    if (kp < ki) {
      const Pair& gone = triggers_[p++];
      Collider2D* a = gone.a.get();
      Collider2D* b = gone.b.get();
      QueueEvent(Phase::Exit, true, gone, a && b ? VelocityOf(b->body_) - VelocityOf(a->body_) : Vector2());
      continue;
    }
    const Overlap& o = overlaps[i++];
    Pair pair{ki, o.a->selfRef_, o.b->selfRef_};
    const bool stays = kp == ki;
    if (stays) ++p;
    if (!stays || ((HooksOf(o.a) | HooksOf(o.b)) & Component::kTriggerStay2D))
      QueueEvent(stays ? Phase::Stay : Phase::Enter, true, pair,
                 VelocityOf(o.b->body_) - VelocityOf(o.a->body_));
    current.push_back(std::move(pair));
  }
  triggers_.swap(current);
  current.clear();
}

void Physics2DSystem::EndPairsOf(std::vector<Pair>& pairs, bool trigger) {
  size_t keep = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (removed_.count(KeyLow(pairs[i].key)) || removed_.count(KeyHigh(pairs[i].key))) {
      QueueEvent(Phase::Exit, trigger, pairs[i], Vector2());
      continue;
    }
    if (keep != i) pairs[keep] = std::move(pairs[i]);
    ++keep;
  }
  pairs.resize(keep);
}

void Physics2DSystem::ProcessRemovals() {
  if (removed_.empty()) return;
  rescanContacts_ = true;
  stayPairsEpoch_ = 0;
  EndPairsOf(contacts_, false);
  EndPairsOf(triggers_, true);
  removed_.clear();
}

// ---------------------------------------------------------------- delivery

void Physics2DSystem::DeliverCallbacks() {
  if (delivering_now_ || stepping_) return;
  delivering_now_ = true;
  ProcessRemovals();
  // Hooks may switch colliders off; their exits follow in the next round.
  for (int round = 0; round < 4 && !queue_.events.empty(); ++round) {
    std::swap(queue_, delivering_);
    queue_.clear();
    for (const Event& e : delivering_.events) {
      auto gone = [](const Ref<Collider2D>& c) { return !c || c->IsDestroyPending(); };
      if (e.phase == Phase::Enter && (gone(e.a) || gone(e.b))) {
        // Nobody heard this pair begin, so nobody hears it end either.
        ForgetPair(e.key, e.trigger);
        continue;
      }
      Deliver(e, delivering_.contacts, true);
      Deliver(e, delivering_.contacts, false);
    }
    delivering_.clear();
    ProcessRemovals();
  }
  delivering_now_ = false;
}

void Physics2DSystem::ForgetPair(uint64_t key, bool trigger) {
  std::vector<Pair>& pairs = trigger ? triggers_ : contacts_;
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
  if (it != pairs.end() && it->key == key) pairs.erase(it);
  // The pairs no longer match the world's contacts: the next step looks at them all.
  if (!trigger) {
    rescanContacts_ = true;
    stayPairsEpoch_ = 0;
  }
}

void Physics2DSystem::Deliver(const Event& e, const std::vector<ContactPoint2D>& contacts, bool sideA) {
  Collider2D* self = sideA ? e.a.get() : e.b.get();
  Collider2D* other = sideA ? e.b.get() : e.a.get();
  if (!self || self->IsDestroyPending()) return;
  // Only an exit is told about a partner that is gone (as none).
  if (e.phase != Phase::Exit && (!other || other->IsDestroyPending())) return;
  GameObject* go = self->gameObject();
  if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) return;
  Rigidbody2D* selfBody = (sideA ? e.bodyA : e.bodyB).get();

  // Only the components whose type handles this hook hear it.
  static constexpr uint16_t kBits[2][3] = {
      {Component::kContactEnter2D, Component::kContactStay2D, Component::kContactExit2D},
      {Component::kTriggerEnter2D, Component::kTriggerStay2D, Component::kTriggerExit2D}};
  const uint16_t bit = kBits[e.trigger ? 1 : 0][static_cast<int>(e.phase)];
  receivers_.clear();
  for (const auto& comp : go->components())
    if (comp->contactHooks() & bit) receivers_.push_back(comp.get());
  GameObject* bodyObject = selfBody ? selfBody->gameObject() : nullptr;
  if (bodyObject && bodyObject != go && !bodyObject->IsDestroyPending() && bodyObject->activeInHierarchy())
    for (const auto& comp : bodyObject->components())
      if (comp->contactHooks() & bit) receivers_.push_back(comp.get());
  if (receivers_.empty()) return;

  if (!e.trigger) {
    collision_.collider_ = sideA ? e.b : e.a;
    collision_.otherCollider_ = sideA ? e.a : e.b;
    collision_.rigidbody_ = sideA ? e.bodyB : e.bodyA;
    collision_.otherRigidbody_ = sideA ? e.bodyA : e.bodyB;
    collision_.relativeVelocity_ = sideA ? e.relativeVelocity : -e.relativeVelocity;
    collision_.contacts_.assign(contacts.begin() + e.firstContact,
                                contacts.begin() + e.firstContact + e.contactCount);
    // Stored normals point from a to b; the receiver wants them pointing at itself.
    if (sideA)
      for (ContactPoint2D& cp : collision_.contacts_) cp.normal = -cp.normal;
  }
  const size_t count = receivers_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = receivers_[i];
    if (c->IsDestroyPending() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
    if (!self->gameObject() || self->IsDestroyPending()) break;
    if (e.trigger) {
      switch (e.phase) {
        case Phase::Enter: c->OnTriggerEnter2D(other); break;
        case Phase::Stay: c->OnTriggerStay2D(other); break;
        case Phase::Exit: c->OnTriggerExit2D(other); break;
      }
    } else {
      switch (e.phase) {
        case Phase::Enter: c->OnCollisionEnter2D(collision_); break;
        case Phase::Stay: c->OnCollisionStay2D(collision_); break;
        case Phase::Exit: c->OnCollisionExit2D(collision_); break;
      }
    }
  }
}

}  // namespace platform
