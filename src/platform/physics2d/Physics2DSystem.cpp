// The 2D world of one engine: bodies, colliders and joints kept in step with
// their objects, and the fixed step itself.
#include "platform/physics2d/Physics2DSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/physics2d/Box2DGlue.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/ConvexDecomposition.h"
#include "platform/physics2d/Joint2D.h"
#include "platform/physics2d/PhysicsMaterial2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace platform {
namespace {

// The passes over every body or collider before and after a step read objects
// spread over the heap, which the step has pushed out of the cache: each pass
// asks for the objects a few places ahead before it reaches them. Only while
// hundreds of bodies move: a smaller world stays in the cache, and a sleeping
// one is mostly skipped.
constexpr size_t kPrefetchAhead = 8;
constexpr size_t kPrefetchFrom = 256;  // bodies written back at the last step

template <class T>
inline void Prefetch(const T* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  for (size_t offset = 0; offset < sizeof(T); offset += 64) __builtin_prefetch(bytes + offset);
}

const bool kRegisterSystem = (EngineSystems::Add("physics2d",
                                                 [](Engine& e) -> std::unique_ptr<EngineSystem> {
                                                   return std::make_unique<Physics2DSystem>(e);
                                                 }),
                              true);

}  // namespace

using namespace box2d_glue;

// The body `i + kPrefetchAhead` places on, the transform and world body of
// the one half as far, and the first child transform (which a write-back
// marks moved) of the one a quarter as far.
void Physics2DSystem::PrefetchBodies(const std::vector<Rigidbody2D*>& bodies, size_t i) {
  if (i + kPrefetchAhead < bodies.size()) Prefetch(bodies[i + kPrefetchAhead]);
  if (i + kPrefetchAhead / 2 < bodies.size()) {
    const Rigidbody2D* ahead = bodies[i + kPrefetchAhead / 2];
    if (ahead->xf_) Prefetch(ahead->xf_);
    if (ahead->body_) Prefetch(ahead->body_);
  }
  if (i + kPrefetchAhead / 4 < bodies.size()) {
    const Transform* t = bodies[i + kPrefetchAhead / 4]->xf_;
    if (t && !t->children().empty()) Prefetch(t->children().front());
  }
}

void Physics2DSystem::PrefetchColliders(const std::vector<Collider2D*>& colliders, size_t i) {
  if (i + kPrefetchAhead < colliders.size()) Prefetch(colliders[i + kPrefetchAhead]);
  if (i + kPrefetchAhead / 2 < colliders.size()) {
    const Collider2D* ahead = colliders[i + kPrefetchAhead / 2];
    if (ahead->xf_) Prefetch(ahead->xf_);
    if (const GameObject* go = ahead->gameObject()) __builtin_prefetch(&go->layer);
  }
}

// Box2D's callbacks: the layer filter, the start of contacts (to keep the
// impact velocity) and joints that go with a destroyed body.
struct Physics2DSystem::Listener final : b2ContactListener, b2ContactFilter, b2DestructionListener {
  Physics2DSystem* sys = nullptr;

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    // Triggers are found by our own overlap pass, for every pair of body types.
    if (fa->IsSensor() || fb->IsSensor()) return false;
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    return a && b && sys->LayersCollide(a->layer_, b->layer_);
  }

  void BeginContact(b2Contact* contact) override {
    sys->NoteTouch(contact, true);
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    Vector2 rel = FromB2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
    if (a->GetInstanceID() > b->GetInstanceID()) rel = -rel;
    sys->beginVelocities_.emplace_back(PairKey(a->GetInstanceID(), b->GetInstanceID()), rel);
  }

  // Also called for a touching contact that is destroyed (fixtures, bodies, filtering).
  void EndContact(b2Contact* contact) override { sys->NoteTouch(contact, false); }

  void SayGoodbye(b2Joint* joint) override {
    if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) {
      j->joint_ = nullptr;
      j->builtOwn_ = j->builtConnected_ = nullptr;
    }
  }
  void SayGoodbye(b2Fixture*) override {}
};

// ---------------------------------------------------------------- life

Physics2DSystem::Physics2DSystem(Engine& engine) : engine_(engine) {
  matrix_ = engine.settings().collisionMatrix;
  listener_ = std::make_unique<Listener>();
  listener_->sys = this;
  world_ = std::make_unique<b2World>(b2Vec2(0.0f, Physics2D::kDefaultGravityY));
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(listener_.get());
  world_->SetDestructionListener(listener_.get());
  world_->SetAllowSleeping(true);
  world_->SetContinuousPhysics(true);
  world_->SetAutoClearForces(true);
  b2BodyDef groundDef;
  ground_ = world_->CreateBody(&groundDef);
}

Physics2DSystem::~Physics2DSystem() {
  // Objects normally go before the systems; anything left only forgets the world.
  for (Rigidbody2D* rb : bodies_) {
    if (!rb) continue;
    rb->system_ = nullptr;
    rb->body_ = nullptr;
    rb->colliders_.clear();
    rb->childColliders_.clear();
  }
  for (Collider2D* c : colliders_) {
    if (!c) continue;
    c->system_ = nullptr;
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->fixtures_.clear();
    c->ownsBody_ = false;
  }
  for (Joint2D* j : joints_) {
    j->system_ = nullptr;
    j->joint_ = nullptr;
  }
  world_->SetContactListener(nullptr);
  world_->SetContactFilter(nullptr);
  world_->SetDestructionListener(nullptr);
  world_.reset();
}

Physics2DSystem* Physics2DSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<Physics2DSystem>() : nullptr;
}

void Physics2DSystem::OnFixedStep(float dt) {
  if (autoSimulation) Step(dt);
}

void Physics2DSystem::OnAfterFixedStep() { DeliverCallbacks(); }

void Physics2DSystem::OnObjectDestroyed(Object* obj) {
  // A component leaves its object: the hooks found for colliders are looked at again.
  if (dynamic_cast<Component*>(obj)) ++ownerEpoch_;
  if (auto* c = dynamic_cast<Collider2D*>(obj)) {
    if (c->system_ == this) RemoveCollider(c);
  } else if (auto* rb = dynamic_cast<Rigidbody2D*>(obj)) {
    if (rb->system_ == this) RemoveBody(rb);
  } else if (auto* j = dynamic_cast<Joint2D*>(obj)) {
    if (j->system_ == this) RemoveJoint(j);
  }
}

// ---------------------------------------------------------------- settings

Vector2 Physics2DSystem::gravity() const { return FromB2(world_->GetGravity()); }

void Physics2DSystem::SetGravity(Vector2 g) {
  world_->SetGravity(ToB2(g));
  // Sleeping bodies would otherwise ignore the new pull.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

bool Physics2DSystem::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return ((matrix_[a] >> b) & 1u) != 0;
}

void Physics2DSystem::SetLayerMask(int layer, uint32_t mask) {
  if (layer < 0 || layer >= 32) return;
  for (int other = 0; other < 32; ++other) {
    const bool on = ((mask >> other) & 1u) != 0;
    if (on) {
      matrix_[layer] |= 1u << other;
      matrix_[other] |= 1u << layer;
    } else {
      matrix_[layer] &= ~(1u << other);
      matrix_[other] &= ~(1u << layer);
    }
  }
  for (Collider2D* c : colliders_)
    if (c)
      for (b2Fixture* f : c->fixtures_) f->Refilter();
}

void Physics2DSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31");
    return;
  }
  uint32_t mask = matrix_[a];
  if (ignore)
    mask &= ~(1u << b);
  else
    mask |= 1u << b;
  SetLayerMask(a, mask);
}

// ---------------------------------------------------------------- registration

namespace {

constexpr uint32_t kNoSlot = ~0u;

// Lists whose members keep their own index (`slot`): appending, taking out
// (a null left in its place) and closing up the holes in order.
template <class T>
void Append(std::vector<T*>& list, T* item, uint32_t T::*slot) {
  item->*slot = static_cast<uint32_t>(list.size());
  list.push_back(item);
}

template <class T>
bool TakeOut(std::vector<T*>& list, T* item, uint32_t T::*slot) {
  const uint32_t i = item->*slot;
  item->*slot = kNoSlot;
  if (i >= list.size() || list[i] != item) return false;  // not (or no longer) in this list
  list[i] = nullptr;
  return true;
}

template <class T>
void CloseUp(std::vector<T*>& list, uint32_t T::*slot) {
  size_t n = 0;
  for (T* item : list)
    if (item) {
      item->*slot = static_cast<uint32_t>(n);
      list[n++] = item;
    }
  list.resize(n);
}

}  // namespace

void Physics2DSystem::CloseHoles() {
  if (bodyHoles_) CloseUp(bodies_, &Rigidbody2D::bodySlot_);
  if (colliderHoles_) CloseUp(colliders_, &Collider2D::colliderSlot_);
  bodyHoles_ = colliderHoles_ = 0;
  if (pendingHoles_) {
    CloseUp(pendingBodies_, &Rigidbody2D::pendingSlot_);
    CloseUp(pendingColliders_, &Collider2D::pendingSlot_);
    CloseUp(massDirty_, &Rigidbody2D::massSlot_);
    pendingHoles_ = false;
  }
}

void Physics2DSystem::AddBody(Rigidbody2D* rb) {
  if (rb->system_ == this) return;
  rb->system_ = this;
  rb->xf_ = rb->transform();
  rb->checkPose_ = true;
  Append(bodies_, rb, &Rigidbody2D::bodySlot_);
  Append(pendingBodies_, rb, &Rigidbody2D::pendingSlot_);
}

void Physics2DSystem::RemoveBody(Rigidbody2D* rb) {
  if (rb->system_ != this) return;
  DestroyBody(rb);
  if (TakeOut(bodies_, rb, &Rigidbody2D::bodySlot_)) ++bodyHoles_;
  pendingHoles_ |= TakeOut(pendingBodies_, rb, &Rigidbody2D::pendingSlot_);
  pendingHoles_ |= TakeOut(massDirty_, rb, &Rigidbody2D::massSlot_);
  rb->massDirty_ = false;
  rb->system_ = nullptr;
}

void Physics2DSystem::AddCollider(Collider2D* c) {
  if (c->system_ == this) return;
  c->system_ = this;
  c->xf_ = c->transform();
  c->shapeDirty_ = true;
  c->selfRef_ = c;
  Append(colliders_, c, &Collider2D::colliderSlot_);
  triggerCollidersDirty_ = true;
  QueueRefresh(c);
}

void Physics2DSystem::RemoveCollider(Collider2D* c) {
  if (c->system_ != this) return;
  DetachCollider(c);
  if (TakeOut(colliders_, c, &Collider2D::colliderSlot_)) ++colliderHoles_;
  triggerCollidersDirty_ = true;
  pendingHoles_ |= TakeOut(pendingColliders_, c, &Collider2D::pendingSlot_);
  c->queued_ = false;
  c->system_ = nullptr;
  // Its pairs end; the exits are queued before the next delivery.
  removed_.insert(c->GetInstanceID());
}

void Physics2DSystem::QueueRefresh(Collider2D* c) {
  if (c->system_ != this || c->queued_) return;
  c->queued_ = true;
  Append(pendingColliders_, c, &Collider2D::pendingSlot_);
}

void Physics2DSystem::AddJoint(Joint2D* j) {
  if (j->system_ == this) return;
  j->system_ = this;
  j->jointDirty_ = true;
  joints_.push_back(j);
}

void Physics2DSystem::RemoveJoint(Joint2D* j) {
  if (j->system_ != this) return;
  DestroyJoint(j);
  std::erase(joints_, j);
  j->system_ = nullptr;
}

void Physics2DSystem::MarkMassDirty(Rigidbody2D* rb) {
  if (!rb || rb->system_ != this || rb->massDirty_) return;
  rb->massDirty_ = true;
  Append(massDirty_, rb, &Rigidbody2D::massSlot_);
}

void Physics2DSystem::ApplyMass(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // The colliders (at density 1) give the centre and the spread; the body's
  // `mass` gives the amount.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  const float mass = std::max(rb->mass_, 1e-4f);
  if (md.mass > 0.0f) {
    const float arm = b2Dot(md.center, md.center);
    const float centralI = (md.I - md.mass * arm) * (mass / md.mass);
    md.I = centralI + mass * arm;
  } else {
    md.center.SetZero();
    md.I = 0.0f;
  }
  md.mass = mass;
  b->SetMassData(&md);
}

// ---------------------------------------------------------------- bodies

void Physics2DSystem::CreateBody(Rigidbody2D* rb) {
  Transform* t = rb->transform();
  const Vector3 p = t->position();
  const Quaternion q = t->rotation();
  const Vector3 e = q.eulerAngles();
  b2BodyDef def;
  def.type = ToB2(rb->bodyType_);
  def.position.Set(p.x, p.y);
  def.angle = e.z * Mathf::Deg2Rad;
  def.linearVelocity = ToB2(rb->pendingVelocity_);
  def.angularVelocity = rb->pendingAngularVelocity_;
  def.linearDamping = rb->drag_;
  def.angularDamping = rb->angularDrag_;
  def.gravityScale = rb->gravityScale_;
  def.fixedRotation = rb->freezeRotation();
  def.enabled = rb->simulated_;
  def.allowSleep = true;
  def.awake = true;
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->body_ = world_->CreateBody(&def);
  rb->eulerX_ = e.x;
  rb->eulerY_ = e.y;
  rb->readPosition_ = p;
  rb->readRotation_ = q;
  rb->poseVersion_ = t->poseVersion();
  rb->syncedPosition_ = FromB2(rb->body_->GetPosition());
  rb->syncedAngle_ = rb->body_->GetAngle();
  MarkMassDirty(rb);
  if (rb->hasMove_ || rb->hasMoveRotation_) movesQueued_ = true;
  // Colliders on the object and below it join the new body.
  for (Collider2D* c : t->gameObject()->GetComponentsInChildren<Collider2D>(false)) QueueRefresh(c);
}

void Physics2DSystem::DestroyBody(Rigidbody2D* rb) {
  auto attached = rb->colliders_;
  for (Collider2D* c : attached) {
    const bool mayHavePairs = MayHavePairs(c);
    DestroyFixtures(c);
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->attachedRef_ = nullptr;
    WatchMaterial(c);
    HooksMoved(c, mayHavePairs);
    QueueRefresh(c);  // to the next body up, or static
  }
  rb->colliders_.clear();
  rb->childColliders_.clear();
  if (rb->body_) {
    world_->DestroyBody(rb->body_);  // joints on it go too (SayGoodbye)
    rb->body_ = nullptr;
  }
  rb->pendingVelocity_ = Vector2();
  rb->pendingAngularVelocity_ = 0.0f;
  rb->hasMove_ = rb->hasMoveRotation_ = rb->moving_ = false;
}

void Physics2DSystem::SyncBodyFromTransform(Rigidbody2D* rb) {
  Transform* t = rb->xf_;
  const uint64_t version = t->poseVersion();
  if (version == rb->poseVersion_) return;
  b2Body* b = rb->body_;
  const Vector3 p = t->position();
  const Quaternion q = t->rotation();
  // A coordinate the object still has from our last write keeps the body's
  // exact value: round trips through a parent's matrix must not nudge it.
  const b2Vec2 bp = b->GetPosition();
  const float x = p.x == rb->readPosition_.x ? bp.x : p.x;
  const float y = p.y == rb->readPosition_.y ? bp.y : p.y;
  float angle = b->GetAngle();
  if (!SameBits(q, rb->readRotation_)) {
    const Vector3 e = q.eulerAngles();
    angle = e.z * Mathf::Deg2Rad;
    rb->eulerX_ = e.x;
    rb->eulerY_ = e.y;
  }
  if (x != bp.x || y != bp.y || angle != b->GetAngle()) {
    b->SetTransform(b2Vec2(x, y), angle);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
  }
  rb->syncedPosition_ = FromB2(b->GetPosition());
  rb->syncedAngle_ = b->GetAngle();
  rb->readPosition_ = p;
  rb->readRotation_ = q;
  rb->poseVersion_ = version;
}

const Physics2DSystem::ParentPose& Physics2DSystem::PoseOf(const Transform* parent) {
  ParentPose* slot = nullptr;
  for (ParentPose& p : parentPoses_) {
    if (p.parent != parent) continue;
    if (p.version == parent->poseVersion()) return p;
    slot = &p;
    break;
  }
  if (!slot) {
    slot = &parentPoses_[nextParentPose_];
    nextParentPose_ = (nextParentPose_ + 1) % parentPoses_.size();
  }
  slot->parent = parent;
  slot->version = parent->poseVersion();
  slot->toLocal = parent->worldToLocalMatrix();
  slot->inverseRotation = Quaternion::Inverse(parent->rotation());
  return *slot;
}

void Physics2DSystem::WriteBodyToTransform(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  const Vector2 bp = FromB2(b->GetPosition());
  const float angle = b->GetAngle();
  const bool moved = bp.x != rb->syncedPosition_.x || bp.y != rb->syncedPosition_.y;
  const bool turned = angle != rb->syncedAngle_;
  if (!moved && !turned) return;
  Transform* t = rb->xf_;
  const Vector3 position(bp.x, bp.y, rb->readPosition_.z);
  // The world pose goes in through the parent's inverse, as Transform's own
  // world setters do (rotation first), but the inverse is made once for all
  // the bodies under the same parent.
  const Transform* parent = t->parent();
  const ParentPose* parentPose = parent ? &PoseOf(parent) : nullptr;
  if (turned) {
    // Flat objects (the usual case) turn about z only: one sine and cosine.
    const Quaternion rotation =
        rb->eulerX_ == 0.0f && rb->eulerY_ == 0.0f
            ? Quaternion(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f))
            : Quaternion::Euler(rb->eulerX_, rb->eulerY_, angle * Mathf::Rad2Deg);
    t->SetLocalRotation(parentPose ? parentPose->inverseRotation * rotation : rotation);
  }
  if (moved) t->SetLocalPosition(parentPose ? parentPose->toLocal.MultiplyPoint3x4(position) : position);
  rb->syncedPosition_ = bp;
  rb->syncedAngle_ = angle;
  rb->readPosition_ = t->position();
  rb->readRotation_ = t->rotation();
  rb->poseVersion_ = rb->writtenVersion_ = t->poseVersion();
  // Its colliders moved with it; their pose relative to the body did not.
  // (Those on this object are checked against writtenVersion_.)
  for (Collider2D* c : rb->childColliders_) c->poseVersion_ = c->xf_->poseVersion();
  // Objects below it that are not its colliders moved too.
  if (t->childCount() != 0) writesMovedOthers_ = true;
}

// ---------------------------------------------------------------- colliders

Rigidbody2D* Physics2DSystem::FindBodyFor(Collider2D* c) const {
  for (Transform* t = c->transform(); t; t = t->parent()) {
    Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>();
    if (rb && rb->system_ == this) return rb;
  }
  return nullptr;
}

inline bool Physics2DSystem::NeedsRefresh(Collider2D* c, bool posesMoved) const {
  if (c->shapeDirty_ || c->gameObject()->layer != c->layer_) return true;
  if (posesMoved) {
    const uint64_t version = c->xf_->poseVersion();
    if (version != c->poseVersion_) {
      // Written back with its body since it was built: it moved with the body.
      const Rigidbody2D* rb = c->attached_;
      if (!rb || rb->xf_ != c->xf_ || rb->writtenVersion_ != version) return true;
    }
  }
  if (c->watchMaterial_)
    return c->friction() != c->appliedFriction_ || c->bounciness() != c->appliedBounciness_;
  return false;
}

void Physics2DSystem::RefreshCollider(Collider2D* c) {
  Rigidbody2D* rb = FindBodyFor(c);
  if (rb) {
    if (!rb->body_)
      CreateBody(rb);
    else
      SyncBodyFromTransform(rb);
  }
  if (rb != c->attached_ || (!rb && !c->ownsBody_)) {
    const bool mayHavePairs = MayHavePairs(c);
    DetachCollider(c);
    c->attached_ = rb;
    c->attachedRef_ = rb;
    WatchMaterial(c);
    HooksMoved(c, mayHavePairs);
    if (rb) {
      rb->colliders_.push_back(c);
      if (c->xf_ != rb->xf_) rb->childColliders_.push_back(c);
    }
    c->shapeDirty_ = true;
  }
  Transform* t = c->transform();
  b2Body* body = nullptr;
  if (rb) {
    body = rb->body_;
  } else {
    // A static collider has a static body of its own that follows its transform.
    const Vector3 p = t->position();
    const float angle = t->rotation().eulerAngles().z * Mathf::Deg2Rad;
    if (!c->body_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position.Set(p.x, p.y);
      def.angle = angle;
      c->body_ = world_->CreateBody(&def);
      c->ownsBody_ = true;
      c->shapeDirty_ = true;
    } else if (c->body_->GetPosition().x != p.x || c->body_->GetPosition().y != p.y ||
               c->body_->GetAngle() != angle) {
      c->body_->SetTransform(b2Vec2(p.x, p.y), angle);
    }
    body = c->body_;
  }
  const Affine2D toBody = RelativeTo(body->GetTransform(), AffineOf(t->localToWorldMatrix()));
  const int layer = c->gameObject()->layer;
  const bool layerChanged = layer != c->layer_;
  c->layer_ = layer;
  if (c->shapeDirty_ || c->body_ != body || !toBody.Near(c->toBody_)) {
    c->body_ = body;
    BuildFixtures(c, toBody);
  } else if (layerChanged) {
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
  ApplyMaterial(c);
  WatchMaterial(c);
  c->poseVersion_ = t->poseVersion();
}

void Physics2DSystem::NoteBodyMaterial(Rigidbody2D* rb) {
  for (Collider2D* c : rb->colliders_) WatchMaterial(c);
}

void Physics2DSystem::WatchMaterial(Collider2D* c) {
  c->watchMaterial_ = c->material_.WasAssigned() || (c->attached_ && c->attached_->material_.WasAssigned());
}

void Physics2DSystem::DestroyFixtures(Collider2D* c) {
  triggerCollidersDirty_ = true;
  if (c->body_)
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
  c->fixtures_.clear();
  if (c->attached_) MarkMassDirty(c->attached_);
}

bool Physics2DSystem::MayHavePairs(const Collider2D* c) { return c->body_ || !c->fixtures_.empty(); }

void Physics2DSystem::HooksMoved(Collider2D* c, bool mayHavePairs) {
  c->hooksEpoch_ = 0;
  if (mayHavePairs) ++hookEpoch_;
}

void Physics2DSystem::DetachCollider(Collider2D* c) {
  const bool mayHavePairs = MayHavePairs(c);
  DestroyFixtures(c);
  if (c->ownsBody_ && c->body_) world_->DestroyBody(c->body_);
  c->ownsBody_ = false;
  c->body_ = nullptr;
  if (c->attached_) {
    HooksMoved(c, mayHavePairs);
    std::erase(c->attached_->colliders_, c);
    std::erase(c->attached_->childColliders_, c);
    MarkMassDirty(c->attached_);
    c->attached_ = nullptr;
    c->attachedRef_ = nullptr;
    WatchMaterial(c);
  }
}

void Physics2DSystem::BuildFixtures(Collider2D* c, const Affine2D& toBody) {
  DestroyFixtures(c);  // marks the trigger list for remaking
  pieces_.clear();
  c->AddPieces(toBody, pieces_);
  const float friction = c->friction(), bounciness = c->bounciness();
  bool degenerate = false;
  for (const ShapePiece2D& piece : pieces_) {
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2Shape* shape = nullptr;
    switch (piece.kind) {
      case ShapePiece2D::Kind::Circle:
        if (piece.radius > 1e-5f && std::isfinite(piece.radius)) {
          circle.m_p = ToB2(piece.center);
          circle.m_radius = piece.radius;
          shape = &circle;
        }
        break;
      case ShapePiece2D::Kind::Polygon: {
        std::array<Vector2, 8> hull{};
        const int n = ConvexHull8(piece.points.data(), piece.count, hull, 0.5f * b2_linearSlop);
        if (n >= 3) {
          b2Vec2 pts[8];
          for (int i = 0; i < n; ++i) pts[i] = ToB2(hull[i]);
          polygon.Set(pts, n);
          polygon.m_radius = b2_polygonRadius + piece.radius;
          shape = &polygon;
        }
        break;
      }
      case ShapePiece2D::Kind::Edge:
        if ((piece.points[1] - piece.points[0]).sqrMagnitude() > b2_linearSlop * b2_linearSlop) {
          edge.SetTwoSided(ToB2(piece.points[0]), ToB2(piece.points[1]));
          edge.m_radius = b2_polygonRadius + piece.radius;
          shape = &edge;
        }
        break;
    }
    if (!shape) {
      degenerate = true;
      continue;
    }
    b2FixtureDef fd;
    fd.shape = shape;
    // Triggers sense only: they add nothing to the body's mass.
    fd.density = c->isTrigger_ ? 0.0f : 1.0f;
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.isSensor = c->isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->fixtures_.push_back(c->body_->CreateFixture(&fd));
  }
  if (degenerate && !c->warnedDegenerate_) {
    c->warnedDegenerate_ = true;
    Log::Warning("Collider2D on '" + c->gameObject()->name + "' has a shape too small or flat to simulate; that part is left out", c);
  }
  c->toBody_ = toBody;
  c->shapeDirty_ = false;
  c->appliedFriction_ = friction;
  c->appliedBounciness_ = bounciness;
  if (c->attached_) MarkMassDirty(c->attached_);
}

void Physics2DSystem::ApplyMaterial(Collider2D* c) {
  const float friction = c->friction(), bounciness = c->bounciness();
  if (friction == c->appliedFriction_ && bounciness == c->appliedBounciness_) return;
  for (b2Fixture* f : c->fixtures_) {
    f->SetFriction(friction);
    f->SetRestitution(bounciness);
  }
  if (c->body_)
    for (b2ContactEdge* ce = c->body_->GetContactList(); ce; ce = ce->next) {
      b2Contact* k = ce->contact;
      if (ColliderOf(k->GetFixtureA()) == c || ColliderOf(k->GetFixtureB()) == c) {
        k->ResetFriction();
        k->ResetRestitution();
      }
    }
  c->appliedFriction_ = friction;
  c->appliedBounciness_ = bounciness;
}

// ---------------------------------------------------------------- joints

void Physics2DSystem::DestroyJoint(Joint2D* j) {
  if (j->joint_) world_->DestroyJoint(j->joint_);
  j->joint_ = nullptr;
  j->builtOwn_ = j->builtConnected_ = nullptr;
}

void Physics2DSystem::SyncJoint(Joint2D* j) {
  Rigidbody2D* own = j->GetComponent<Rigidbody2D>();
  b2Body* ownBody = own && own->system_ == this ? own->body_ : nullptr;
  // No connected body: the world holds it. A connected body that is gone or
  // out of the world: the joint lets go until it is back.
  b2Body* other = ground_;
  if (j->connected_.WasAssigned()) {
    Rigidbody2D* connected = j->connected_.get();
    other = connected && connected->system_ == this ? connected->body_ : nullptr;
  }
  if (!ownBody || !other || ownBody == other) {
    if (j->joint_) DestroyJoint(j);
    if (!ownBody && !own && !j->warnedNoBody_) {
      j->warnedNoBody_ = true;
      Log::Warning("Joint2D on '" + j->gameObject()->name + "' needs a Rigidbody2D on the same object", j);
    }
    return;
  }
  if (j->joint_ && !j->jointDirty_ && j->builtOwn_ == ownBody && j->builtConnected_ == other) return;
  DestroyJoint(j);
  b2Joint* joint = j->CreateJoint(*world_, ownBody, other);
  if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
  j->joint_ = joint;
  j->builtOwn_ = ownBody;
  j->builtConnected_ = other;
  j->jointDirty_ = false;
}

// ---------------------------------------------------------------- stepping

void Physics2DSystem::Prepare() {
  CloseHoles();
  std::vector<Rigidbody2D*> created;
  if (!pendingBodies_.empty()) {
    auto list = std::move(pendingBodies_);
    pendingBodies_.clear();
    std::erase(list, nullptr);  // went while the list was walked
    for (Rigidbody2D* rb : list) rb->pendingSlot_ = kNoSlot;
    for (Rigidbody2D* rb : list)
      if (rb->system_ == this && !rb->body_) {
        CreateBody(rb);
        created.push_back(rb);
      }
  }
  while (!pendingColliders_.empty()) {
    auto list = std::move(pendingColliders_);
    pendingColliders_.clear();
    std::erase(list, nullptr);
    for (Collider2D* c : list) {
      c->queued_ = false;
      c->pendingSlot_ = kNoSlot;
    }
    for (Collider2D* c : list)
      if (c->system_ == this && !c->queued_) RefreshCollider(c);
  }
  if (!massDirty_.empty()) {
    auto list = std::move(massDirty_);
    massDirty_.clear();
    std::erase(list, nullptr);  // went since they were marked
    for (Rigidbody2D* rb : list) rb->massSlot_ = kNoSlot;
    for (Rigidbody2D* rb : list) {
      rb->massDirty_ = false;
      ApplyMass(rb);
    }
  }
  // Forces given before the body existed.
  for (Rigidbody2D* rb : created) {
    b2Body* b = rb->body_;
    if (!b || rb->system_ != this) continue;
    if (rb->pendingForce_.sqrMagnitude() > 0) b->ApplyForceToCenter(ToB2(rb->pendingForce_), true);
    if (rb->pendingImpulse_.sqrMagnitude() > 0) b->ApplyLinearImpulseToCenter(ToB2(rb->pendingImpulse_), true);
    if (rb->pendingTorque_ != 0) b->ApplyTorque(rb->pendingTorque_, true);
    if (rb->pendingAngularImpulse_ != 0) b->ApplyAngularImpulse(rb->pendingAngularImpulse_, true);
    rb->pendingForce_ = rb->pendingImpulse_ = Vector2();
    rb->pendingTorque_ = rb->pendingAngularImpulse_ = 0.0f;
  }
}

bool Physics2DSystem::SyncFromObjects() {
  Prepare();
  // Only transforms changed since the system last read or wrote them cost more
  // than a look, and none is looked at when no transform changed at all.
  const uint64_t changes = Transform::poseChanges();
  const bool posesMoved = changes != seenPoseChanges_;
  bool moves = movesQueued_;
  const bool prefetch = posesMoved && writtenLastStep_ >= kPrefetchFrom;
  if (posesMoved)
    for (size_t i = 0; i < bodies_.size(); ++i) {
      if (prefetch) PrefetchBodies(bodies_, i);
      Rigidbody2D* rb = bodies_[i];
      if (!rb->body_) continue;
      moves |= rb->hasMove_ | rb->hasMoveRotation_;
      if (rb->xf_->poseVersion() != rb->poseVersion_) SyncBodyFromTransform(rb);
    }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (prefetch) PrefetchColliders(colliders_, i);
    Collider2D* c = colliders_[i];
    if (NeedsRefresh(c, posesMoved)) RefreshCollider(c);
  }
  // Reading poses moves none: anything that did makes the next sync look again.
  seenPoseChanges_ = changes;
  if (!massDirty_.empty()) {
    auto list = std::move(massDirty_);
    massDirty_.clear();
    std::erase(list, nullptr);  // went since they were marked
    for (Rigidbody2D* rb : list) rb->massSlot_ = kNoSlot;
    for (Rigidbody2D* rb : list) {
      rb->massDirty_ = false;
      ApplyMass(rb);
    }
  }
  return moves;
}

void Physics2DSystem::SyncTransforms() { SyncFromObjects(); }

void Physics2DSystem::PreStep(float dt) {
  const bool moves = SyncFromObjects();
  for (Joint2D* j : joints_)
    if (j->isActiveAndEnabled()) SyncJoint(j);
  if (!moves) return;
  movesQueued_ = false;
  // MovePosition and MoveRotation: the velocity that arrives in one step.
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    if (!b || (!rb->hasMove_ && !rb->hasMoveRotation_)) continue;
    if (b->GetType() == b2_staticBody) {
      b->SetTransform(rb->hasMove_ ? ToB2(rb->moveTarget_) : b->GetPosition(),
                      rb->hasMoveRotation_ ? rb->moveAngle_ : b->GetAngle());
      rb->hasMove_ = rb->hasMoveRotation_ = false;
      rb->checkPose_ = true;
      continue;
    }
    rb->velocityBeforeMove_ = FromB2(b->GetLinearVelocity());
    rb->angularVelocityBeforeMove_ = b->GetAngularVelocity();
    if (rb->hasMove_) b->SetLinearVelocity(ToB2((rb->moveTarget_ - FromB2(b->GetPosition())) / dt));
    if (rb->hasMoveRotation_) b->SetAngularVelocity((rb->moveAngle_ - b->GetAngle()) / dt);
    b->SetAwake(true);
    rb->moving_ = true;
    rb->checkPose_ = true;
  }
}

void Physics2DSystem::PostStep() {
  constexpr auto kFreezePosition = static_cast<int32_t>(RigidbodyConstraints2D::FreezePositionX) |
                                   static_cast<int32_t>(RigidbodyConstraints2D::FreezePositionY);
  // The writes below move only the bodies' own transforms (and their
  // colliders'), which are read back at once; other changes since the sync
  // make the next one look at every pose.
  const bool posesSeen = Transform::poseChanges() == seenPoseChanges_;
  writesMovedOthers_ = false;
  for (ParentPose& p : parentPoses_) p.parent = nullptr;
  const bool prefetch = writtenLastStep_ >= kPrefetchFrom;
  size_t written = 0;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    if (prefetch) PrefetchBodies(bodies_, i);
    Rigidbody2D* rb = bodies_[i];
    b2Body* b = rb->body_;
    if (!b) continue;
    // Slept through the step where it was last written back: nothing moved it.
    // (Moved, placed, put to sleep or with a frozen coordinate: checkPose_ is set.)
    if (!rb->checkPose_ && !b->IsAwake()) continue;
    if (rb->moving_) {
      // Kinematic moves end exactly on target; the body's own velocity comes back.
      if (b->GetType() == b2_kinematicBody)
        b->SetTransform(rb->hasMove_ ? ToB2(rb->moveTarget_) : b->GetPosition(),
                        rb->hasMoveRotation_ ? rb->moveAngle_ : b->GetAngle());
      if (rb->hasMove_) b->SetLinearVelocity(ToB2(rb->velocityBeforeMove_));
      if (rb->hasMoveRotation_) b->SetAngularVelocity(rb->angularVelocityBeforeMove_);
      rb->moving_ = rb->hasMove_ = rb->hasMoveRotation_ = false;
    }
    const bool freezeX = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
    const bool freezeY = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
    if ((freezeX || freezeY) && b->GetType() == b2_dynamicBody) {
      b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
      if (freezeX) {
        p.x = rb->syncedPosition_.x;
        v.x = 0.0f;
      }
      if (freezeY) {
        p.y = rb->syncedPosition_.y;
        v.y = 0.0f;
      }
      b->SetTransform(p, b->GetAngle());
      b->SetLinearVelocity(v);
    }
    WriteBodyToTransform(rb);
    ++written;
    rb->checkPose_ = b->IsAwake() || (static_cast<int32_t>(rb->constraints_) & kFreezePosition) != 0;
  }
  writtenLastStep_ = written;
  if (posesSeen && !writesMovedOthers_) seenPoseChanges_ = Transform::poseChanges();
}

void Physics2DSystem::Step(float dt) {
  if (stepping_ || !(dt > 0.0f)) return;
  stepping_ = true;
  ProcessRemovals();
  PreStep(dt);
  beginVelocities_.clear();
  worldStepping_ = true;
  world_->Step(dt, Physics2D::kVelocityIterations, Physics2D::kPositionIterations);
  worldStepping_ = false;
  PostStep();
  CollectContacts();
  CollectTriggers();
  stepping_ = false;
}

}  // namespace platform
