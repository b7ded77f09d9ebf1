#pragma once
// The engine subsystem behind Physics2D: owns the Box2D world of one engine,
// keeps bodies, colliders and joints in step with their objects, steps the
// world in the fixed step, finds contacts and trigger overlaps, and delivers
// the contact hooks from a queue after the step.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Shape2D.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace platform {

class Collider2D;
class Joint2D;
class Rigidbody2D;

class Physics2DSystem final : public EngineSystem {
 public:
  explicit Physics2DSystem(Engine& engine);
  ~Physics2DSystem() override;

  // The system of the current engine; none without an engine.
  static Physics2DSystem* Current();

  const char* SystemName() const override { return "physics2d"; }
  void OnFixedStep(float dt) override;
  void OnAfterFixedStep() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 10; }

  // ---- settings
  Vector2 gravity() const;
  void SetGravity(Vector2 g);
  bool queriesStartInColliders = true;
  bool queriesHitTriggers = true;
  bool autoSimulation = true;
  bool autoSyncTransforms = false;
  bool LayersCollide(int a, int b) const;
  uint32_t LayerMask(int layer) const { return layer >= 0 && layer < 32 ? matrix_[layer] : 0; }
  void SetLayerMask(int layer, uint32_t mask);
  void IgnoreLayerCollision(int a, int b, bool ignore);

  // ---- stepping
  // Sync, one world step, contact and trigger detection; the hooks are queued.
  void Step(float dt);
  // Delivers the queued hooks (and the exits of colliders that went away).
  void DeliverCallbacks();
  // Creates what was added or edited since the last step (queries call this).
  void Prepare();
  // Prepare, then writes every moved transform into the world.
  void SyncTransforms();

  // ---- queries (see Physics2D)
  void RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t mask, bool firstOnly,
                  std::vector<RaycastHit2D>& out);
  void OverlapPoint(Vector2 point, uint32_t mask, bool firstOnly, std::vector<Collider2D*>& out);
  void OverlapCircle(Vector2 center, float radius, uint32_t mask, bool firstOnly, std::vector<Collider2D*>& out);
  void OverlapBox(Vector2 center, Vector2 size, float angleDegrees, uint32_t mask, bool firstOnly,
                  std::vector<Collider2D*>& out);
  void RayIntersectionAll(const Ray& ray, float distance, uint32_t mask, std::vector<RaycastHit2D>& out);
  bool IsTouching(const Collider2D* a, const Collider2D* b) const;
  bool IsTouchingLayers(const Collider2D* c, uint32_t mask) const;

  // ---- registration (components call these from their hooks)
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void QueueRefresh(Collider2D* c);
  void AddJoint(Joint2D* j);
  void RemoveJoint(Joint2D* j);
  // A body's mass settings or shape changed: its mass is set again before the next step.
  void MarkMassDirty(Rigidbody2D* rb);
  // A body was given a MovePosition or MoveRotation for the next step.
  void NoteMove() { movesQueued_ = true; }
  // A body's material was set: its colliders look at it before each step.
  void NoteBodyMaterial(Rigidbody2D* rb);
  void ApplyMass(Rigidbody2D* rb);

  b2World& world() { return *world_; }
  size_t bodyCount() const { return bodies_.size() - bodyHoles_; }
  size_t colliderCount() const { return colliders_.size() - colliderHoles_; }

  // Glue between Box2D's callbacks and this system (defined in the .cpp).
  struct Listener;

 private:
  // One pair of colliders touching or overlapping at the end of a step.
  struct Pair {
    uint64_t key = 0;  // lower instance id in the high half
    Ref<Collider2D> a, b;  // a has the lower instance id
  };
  enum class Phase : uint8_t { Enter, Stay, Exit };
  // A queued hook call for both sides of a pair.
  struct Event {
    uint64_t key = 0;
    Phase phase = Phase::Enter;
    bool trigger = false;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> bodyA, bodyB;
    Vector2 relativeVelocity;  // of b relative to a
    uint32_t firstContact = 0, contactCount = 0;  // into the contact store; normals from a to b
  };
  struct EventQueue {
    std::vector<Event> events;
    std::vector<ContactPoint2D> contacts;
    void clear() {
      events.clear();
      contacts.clear();
    }
  };

  // Prepare, then brings bodies and colliders to their objects' poses; true
  // when some body has a move queued for the next step.
  bool SyncFromObjects();
  void PreStep(float dt);
  void PostStep();
  void CreateBody(Rigidbody2D* rb);
  void DestroyBody(Rigidbody2D* rb);
  void SyncBodyFromTransform(Rigidbody2D* rb);
  void WriteBodyToTransform(Rigidbody2D* rb);
  // `posesMoved`: some transform changed since every collider last matched its own.
  bool NeedsRefresh(Collider2D* c, bool posesMoved) const;
  void RefreshCollider(Collider2D* c);
  void BuildFixtures(Collider2D* c, const Affine2D& toBody);
  void DestroyFixtures(Collider2D* c);
  void DetachCollider(Collider2D* c);
  void ApplyMaterial(Collider2D* c);
  // Notes whether a material, the collider's or its body's, is to be looked at before each step.
  void WatchMaterial(Collider2D* c);
  Rigidbody2D* FindBodyFor(Collider2D* c) const;
  void SyncJoint(Joint2D* j);
  void DestroyJoint(Joint2D* j);
  void CollectContacts();
  void CollectTriggers();
  void EndPairsOf(std::vector<Pair>& pairs, bool trigger);
  void ProcessRemovals();
  Event& QueueEvent(Phase phase, bool trigger, const Pair& pair, Vector2 relVel);
  void Deliver(const Event& e, const std::vector<ContactPoint2D>& contacts, bool sideA);
  void ForgetPair(uint64_t key, bool trigger);
  bool Accepts(const Collider2D* c, uint32_t mask) const;
  // The contact hooks that the receivers of `c`'s events handle (once per step).
  uint16_t HooksOf(Collider2D* c);
  void AddContactPoints(const b2Contact* k, bool flipped);
  void QueueStay(const Pair& pair);
  void RefreshStayPairs(uint64_t epoch);
  void QueueStays();
  void UpdateChangedPairs();
  void NoteTouch(b2Contact* contact, bool touching);
  static void PrefetchBodies(const std::vector<Rigidbody2D*>& bodies, size_t i);
  static void PrefetchColliders(const std::vector<Collider2D*>& colliders, size_t i);

  Engine& engine_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;  // joints without a connected body hold on to this
  std::array<uint32_t, 32> matrix_{};

  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<Joint2D*> joints_;
  // The colliders that were triggers when their shapes were last built (in
  // the order of colliders_); remade when any collider is added, removed or rebuilt.
  std::vector<Collider2D*> triggerColliders_;
  bool triggerCollidersDirty_ = true;
  std::vector<Rigidbody2D*> pendingBodies_;
  std::vector<Collider2D*> pendingColliders_;
  std::vector<Rigidbody2D*> massDirty_;
  // Each member of the lists above knows its place in them: one that goes
  // leaves a hole (null) there, and the holes are closed up, in order, before
  // the lists are next walked (CloseHoles, from Prepare), so that destroying
  // many bodies in one frame costs each the same and the order stays that of
  // registration.
  size_t bodyHoles_ = 0, colliderHoles_ = 0;
  bool pendingHoles_ = false;
  void CloseHoles();
  // Transform::poseChanges() when every body and collider last matched its
  // transform: while it holds, the sync before a step has no pose to compare.
  uint64_t seenPoseChanges_ = ~0ull;
  // Some body may have a MovePosition or MoveRotation waiting.
  bool movesQueued_ = false;
  // A pose written back after the step moved other transforms with it.
  bool writesMovedOthers_ = false;
  // Bodies looked at after the last step (awake, or with a pose to check).
  size_t writtenLastStep_ = 0;
  // The parents of the transforms last written back (spawners pour drops in
  // turn), each with its world-to-local matrix and inverse rotation while its
  // poseVersion holds (forgotten each step).
  struct ParentPose {
    const Transform* parent = nullptr;
    uint64_t version = 0;
    Matrix4x4 toLocal;
    Quaternion inverseRotation;
  };
  std::array<ParentPose, 8> parentPoses_;
  size_t nextParentPose_ = 0;
  const ParentPose& PoseOf(const Transform* parent);
  std::vector<ShapePiece2D> pieces_;  // scratch

  // Pairs at the end of the last step, sorted by key.
  std::vector<Pair> contacts_, triggers_;
  std::vector<Pair> pairScratch_;  // the next step's pairs while they are found
  std::unordered_set<int32_t> removed_;  // colliders that went away since pairs were last updated
  // Relative velocities of pairs that began touching during the running step.
  std::vector<std::pair<uint64_t, Vector2>> beginVelocities_;

  EventQueue queue_, delivering_;
  Collision2D collision_;  // reused for every collision hook
  std::vector<Component*> receivers_;
  // Changes when an object in play gains a component or a collider that may
  // have pairs changes body: the list of pairs below is then stale. Objects
  // built from a template (drops poured every frame) do not count: their
  // colliders have no pairs yet.
  uint64_t HookEpoch() {
    if (Component::attachedToLiveCount() != seenAttached_) {
      seenAttached_ = Component::attachedToLiveCount();
      ++hookEpoch_;
    }
    return hookEpoch_;
  }
  uint64_t hookEpoch_ = 1, seenAttached_ = 0;
  // Changes when a component goes: with the component counts of its objects,
  // tells whether a collider's cached hooks still hold (a component made
  // elsewhere does not touch them).
  uint64_t ownerEpoch_ = 1;
  // `c` changes body: its own cached hooks are stale, and so is the list
  // below if it may have had pairs. A collider taking its first body (a drop
  // just poured) has none, and leaves every other collider's hooks as found.
  static bool MayHavePairs(const Collider2D* c);
  void HooksMoved(Collider2D* c, bool mayHavePairs);
  // Indices into contacts_ of the pairs whose receivers handle Stay, valid
  // while contacts_ is unchanged and the hook epoch is `stayPairsEpoch_`.
  std::vector<uint32_t> stayPairs_;
  uint64_t stayPairsEpoch_ = 0;
  // The pairs no longer follow from the last step's and the touches noted
  // since: the next collection looks at every contact of the world.
  bool rescanContacts_ = true;
  // Pairs of which some contact began or stopped touching during the world
  // step (lower id first), to be looked at again after it, in the order
  // noted. A pair of colliders of one fixture each has one contact, so its
  // last change tells whether it touches at the end of the step (and a
  // contact last seen beginning is still there: it would have ended first).
  struct TouchChange {
    uint64_t key;
    Collider2D* a;
    Collider2D* b;
    b2Contact* contact;
    uint32_t order;
    bool touching;
  };
  std::vector<TouchChange> touchChanged_;
  std::vector<uint32_t> stayScratch_;
  bool worldStepping_ = false;
  bool stepping_ = false;
  bool delivering_now_ = false;

  friend struct Listener;
};

}  // namespace platform
