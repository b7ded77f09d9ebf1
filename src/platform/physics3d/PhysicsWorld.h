#pragma once
// Inside the 3D physics module only (it includes Bullet): the world, the
// simulation state behind bodies and colliders, and the contact bookkeeping.
//
// Layout in Bullet:
// - a rigid body is one btRigidBody whose frame sits at its centre of mass and
//   whose shape is a compound of the solid colliders that belong to it;
// - a static collider, and every trigger, is a collision object of its own;
//   triggers take no part in the dynamics (their broadphase mask is empty),
//   their overlaps come from a pass of our own after each step, which also
//   covers kinematic and static pairs;
// - queries collect candidates from Bullet's broadphase and then test each
//   collider's own shape, so every hit names the exact collider.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/PhysicsTypes.h"
#include "platform/physics3d/Rigidbody.h"

namespace platform {

class Engine;
class WheelCollider;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

// What a Bullet collision object stands for (its user pointer).
struct PhysicsActor {
  enum class Kind { Body, Static, Trigger };
  Kind kind = Kind::Static;
  Rigidbody* body = nullptr;     // Body
  Collider* collider = nullptr;  // Static, Trigger
  int layer = 0;
};

// The inputs a collider's shape was built from; a change rebuilds it.
struct ShapeKey {
  ColliderKind kind = ColliderKind::Box;
  float a = 0, b = 0, c = 0, d = 0;
  Vector3 scale;
  Vector3 center;  // not part of the shape, but a change must move it
  uint64_t meshVersion = 0;
  bool hull = false;
  bool operator==(const ShapeKey& o) const {
    return kind == o.kind && a == o.a && b == o.b && c == o.c && d == o.d && scale.x == o.scale.x &&
           scale.y == o.scale.y && scale.z == o.scale.z && center.x == o.center.x && center.y == o.center.y &&
           center.z == o.center.z && meshVersion == o.meshVersion && hull == o.hull;
  }
};

// A collider's shape in its own frame (centre and rotation of its pose), with
// the transform's scale applied.
struct ColliderGeometry {
  btVector3 halfExtents{0, 0, 0};  // box
  float radius = 0;                // sphere, capsule
  float halfSegment = 0;           // capsule: half the distance between the cap centres
  int axis = 1;                    // capsule
  bool hull = false;               // mesh used as its convex hull
  std::vector<btScalar> vertices;  // mesh, three per vertex
  std::vector<int> indices;        // mesh, three per triangle (front faces kept under mirroring)
  std::vector<Vector2> uvs;        // mesh, per vertex or empty
  float volume = 0;
};

struct ColliderState {
  enum class Placement { None, Child, Own };
  PhysicsActor actor;
  ColliderKind kind = ColliderKind::Box;
  uint64_t sequence = 0;  // order of enabling, for stable results
  bool built = false;
  ShapeKey key;
  ColliderGeometry geom;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionShape> shape;  // none for an empty mesh or a wheel
  Placement placement = Placement::None;
  Rigidbody* attached = nullptr;
  bool trigger = false;
  bool warnedHull = false;
  // Transform versions already taken in, so that an unchanged collider costs
  // little at each sync.
  uint64_t scaleVersion = ~0ull;
  Vector3 scale{1, 1, 1};
  uint64_t objectPoseVersion = ~0ull;                      // Own placement
  uint64_t relativeVersion = ~0ull, relativeBodyVersion = ~0ull;  // Child placement
  // Own placement: the collision object (static collider or trigger).
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  // Child placement: pose relative to the body's transform, and the index in
  // the body's compound.
  btTransform relative = btTransform::getIdentity();
  int childIndex = -1;
};

struct BodyState {
  PhysicsActor actor;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<Collider*> children;      // solid colliders, in compound order
  std::vector<WheelCollider*> wheels;   // wheels of this body, in enabling order
  bool compoundDirty = true;
  bool inWorld = false;
  // Settings as last applied to Bullet.
  bool appliedKinematic = false;
  float appliedMass = -1;
  RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
  float appliedSleep = -1;
  Vector3 appliedCom;
  bool appliedAutoCom = true;
  Vector3 com;  // centre of mass in use, local to the transform
  Vector3 autoCom;
  uint64_t poseVersion = ~0ull;  // transform version last written or read
  bool wasActive = true;          // awake at the last read-back
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  btVector3 preStepVelocity{0, 0, 0};
};

// Contact callbacks found during a step, delivered after it.
struct QueuedContact {
  enum class Kind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };
  Kind kind = Kind::CollisionEnter;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  struct Point {
    Vector3 point, normal;  // normal points towards a
    float separation = 0;
  };
  std::vector<Point> points;
  Vector3 relativeVelocity;  // b's velocity minus a's
  Vector3 impulseOnA;
};

// Which colliders a query considers.
struct QueryFilter {
  uint32_t layerMask = 0xffffffffu;
  bool triggers = true;
  const Rigidbody* ignoreBody = nullptr;  // its own colliders are skipped
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- settings
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool autoSimulation = true;
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  bool LayersCollide(int a, int b) const;
  uint32_t CollisionMask(int layer) const;  // the layers that `layer` collides with
  void SetLayerCollision(int a, int b, bool collide);

  // ---- membership (from the components' enable hooks)
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ObjectDestroyed(Object* obj);

  // ---- stepping
  // One full step: transforms in, wheels, Bullet, transforms out, contacts queued.
  void Step(float dt);
  void DeliverQueued();
  // Transforms, settings and shapes into Bullet (before a step or a query).
  void Sync(bool forStep);
  bool stepping() const { return stepping_; }

  // ---- bodies
  void ApplyBodySettings(Rigidbody& body);
  void TeleportBody(Rigidbody& body, const Vector3& position, const Quaternion& rotation);
  // Local centre of mass in use (automatic or set).
  Vector3 BodyCenterOfMass(const Rigidbody& body) const;

  // ---- queries (call Sync first; the wheel pass queries mid-step)
  bool RaycastClosest(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& filter,
                      RaycastHit& hit);
  std::vector<RaycastHit> RaycastEvery(const Vector3& origin, const Vector3& dir, float maxDistance,
                                       const QueryFilter& filter);
  bool SphereCastClosest(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                         const QueryFilter& filter, RaycastHit& hit);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter);
  // A ray against one collider's shape (the collider must be built).
  bool RaycastCollider(const Collider& collider, const btVector3& origin, const btVector3& dir, float maxDistance,
                       RaycastHit& hit) const;
  // The collider's shape pose in the world now; false when it has no shape.
  bool ColliderWorldPose(const Collider& collider, btTransform& pose) const;
  // Builds the collider's shape from its current fields now (bounds, queries).
  void EnsureShape(Collider& collider);
  // Pose of a collider's shape computed from its transform alone.
  static btTransform PoseFromTransform(const Collider& collider);

  btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
  const std::vector<Rigidbody*>& bodies() const { return bodies_; }

 private:
  using PairKey = std::pair<int32_t, int32_t>;
  struct ContactPair {
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    std::vector<QueuedContact::Point> points;
    Vector3 impulseOnA;
  };
  struct TriggerPair {
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
  };
  class LayerFilter;
  class MaterialSolver;

  Rigidbody* FindBody(const Collider& collider) const;
  ShapeKey KeyOf(const Collider& collider, const Rigidbody* body);
  void BuildShape(Collider& collider, ColliderState& s, const ShapeKey& key);
  void RefreshCollider(Collider& collider);
  void PlaceCollider(Collider& collider);
  void UnplaceCollider(Collider& collider);
  void RefreshBody(Rigidbody& body, bool forStep);
  void RebuildCompound(Rigidbody& body);
  void ApplyMassProperties(Rigidbody& body);
  void SetBulletPose(BodyState& s, const Vector3& position, const Quaternion& rotation, bool teleport);
  btTransform RelativePose(const Rigidbody& body, const Collider& collider) const;
  void CleanPairs(btCollisionObject* obj);
  void ReadBack();
  void GatherContacts();
  void GatherTriggers();
  void CollectRayCandidates(const btVector3& from, const btVector3& to, std::vector<Collider*>& out,
                            const QueryFilter& filter);
  static void AppendColliders(PhysicsActor* actor, std::vector<Collider*>& out);
  void CollectAabbCandidates(const btVector3& min, const btVector3& max, std::vector<Collider*>& out);
  bool Accepts(const Collider& c, const QueryFilter& filter) const;
  bool Overlaps(const Collider& a, const Collider& b);
  Collider* ColliderOf(const PhysicsActor& actor, int partId, int index) const;
  void FillHit(const Collider& c, RaycastHit& hit) const;
  void FillMeshCoordinates(const Collider& c, int triangle, const btVector3& localPoint, RaycastHit& hit) const;
  Vector3 VelocityBefore(const Rigidbody* body) const;
  void SendCollision(QueuedContact& ev, bool sideA);
  void SendTrigger(QueuedContact& ev, bool sideA);

  std::array<uint32_t, 32> matrix_{};
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<MaterialSolver> solver_;
  std::unique_ptr<LayerFilter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;  // wheels included
  uint64_t nextSequence_ = 1;
  std::map<PairKey, ContactPair> contacts_;
  std::map<PairKey, TriggerPair> triggers_;
  std::vector<QueuedContact> queue_;
  bool stepping_ = false;
  bool delivering_ = false;
};

// The wheel pass of one body (WheelCollider.cpp): suspension, drive, brakes
// and tyre friction become forces on the body before the Bullet step.
void SimulateWheels(PhysicsWorld& world, Rigidbody& body, float dt);

}  // namespace platform
