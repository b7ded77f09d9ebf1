#pragma once
// The 2D physics facade: world settings, manual stepping, ray casts and
// overlap queries over the colliders of the current engine. One world unit is
// one metre; the x-y plane is the physics plane. See README.md in this folder
// for the rules (sync, contacts, triggers, determinism).
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

class Collider2D;
class Rigidbody2D;
class Transform;

enum class RigidbodyType2D : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

// Force: a force for the next step (newtons). Impulse: an instant change of momentum.
enum class ForceMode2D : int32_t { Force = 0, Impulse = 1 };

// Bit flags; FreezeRotation is the same switch as Rigidbody2D::freezeRotation.
enum class RigidbodyConstraints2D : int32_t {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

// One hit of a 2D query. Reads as false when nothing was hit. The handles read
// as none once their objects are destroyed.
struct RaycastHit2D {
  Vector2 point;
  Vector2 normal;
  float distance = 0.0f;  // from the query's origin, in world units
  float fraction = 0.0f;  // distance / the query's distance
  Ref<Collider2D> collider;
  Ref<Rigidbody2D> rigidbody;  // none for colliders without a body
  Ref<Transform> transform;    // the collider's object

  explicit operator bool() const { return !collider.IsNone(); }
};

class Physics2D {
 public:
  static constexpr uint32_t AllLayers = 0xffffffffu;
  // Every layer but "Ignore Raycast" (layer 2).
  static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);
  static constexpr float kDefaultGravityY = -9.81f;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  // ---- world settings (per engine; a new engine starts from the defaults)
  static Vector2 gravity();  // (0, -9.81) by default
  static void SetGravity(Vector2 g);
  // Report colliders that contain a query's origin, at distance 0. On by default.
  static bool queriesStartInColliders();
  static void SetQueriesStartInColliders(bool value);
  // Queries see trigger colliders. On by default.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool value);
  // The engine steps the world once per fixed step. Off: bodies keep still
  // (FixedUpdate and queued contact hooks still run) until Simulate is called.
  static bool autoSimulation();
  static void SetAutoSimulation(bool value);
  // Queries first write every moved transform into the world (costs a pass
  // over all bodies and colliders per query). Off by default.
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool value);

  // Steps the world by hand: sync, one step of dt, then the queued contact
  // hooks of that step. False when there is no world or dt is not positive.
  static bool Simulate(float dt);
  // Writes moved transforms, new and edited colliders into the world now.
  static void SyncTransforms();

  // ---- layers: the matrix starts from the project settings of the engine
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static uint32_t GetLayerCollisionMask(int layer);
  static void SetLayerCollisionMask(int layer, uint32_t mask);

  // ---- ray casts; the direction is normalised here. An infinite distance is
  // capped at kMaxRayDistance.
  static constexpr float kMaxRayDistance = 100000.0f;
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                              uint32_t layerMask = DefaultRaycastLayers);
  // Every collider the ray crosses, once each, nearest first (ties: older collider first).
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                              uint32_t layerMask = DefaultRaycastLayers);

  // ---- overlap queries; the lists are ordered by the colliders' world z, then age.
  static Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = AllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask = AllLayers);
  static Collider2D* OverlapCircle(Vector2 point, float radius, uint32_t layerMask = AllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask = AllLayers);
  // `angle` in degrees, counter-clockwise.
  static Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle, uint32_t layerMask = AllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                                uint32_t layerMask = AllLayers);

  // ---- picking: a 3D ray against the 2D colliders, each in the plane
  // z = its object's world z. Sorted by distance along the ray (ties: older
  // collider first). The hit's normal is zero; the point is the plane point.
  static std::vector<RaycastHit2D> GetRayIntersectionAll(const Ray& ray, float distance = Mathf::Infinity,
                                                         uint32_t layerMask = DefaultRaycastLayers);
  static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = Mathf::Infinity,
                                         uint32_t layerMask = DefaultRaycastLayers);
};

}  // namespace platform
