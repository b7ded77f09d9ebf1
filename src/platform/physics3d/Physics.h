#pragma once
// The 3D physics facade: world settings, manual stepping and scene queries.
// There is one world per engine, shared by every loaded scene. Without an
// engine (or without the physics subsystem) queries find nothing.
//
// Layer masks: bit n selects layer n. Queries skip the layer "Ignore Raycast"
// (2) unless a mask asks for it.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics3d/PhysicsTypes.h"

namespace platform {

class Physics {
 public:
  static constexpr uint32_t IgnoreRaycastLayer = 1u << 2;
  static constexpr uint32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr uint32_t AllLayers = 0xffffffffu;

  // ---- world settings
  static Vector3 gravity();  // (0, -9.81, 0) unless changed
  static void SetGravity(const Vector3& value);
  // Off: the fixed steps leave bodies where they are (FixedUpdate still runs)
  // until Simulate is called.
  static bool autoSimulation();
  static void SetAutoSimulation(bool value);
  static bool queriesHitTriggers();  // default true
  static void SetQueriesHitTriggers(bool value);
  static bool queriesHitBackfaces();  // default false (mesh colliders)
  static void SetQueriesHitBackfaces(bool value);

  // Runs one step of `step` seconds now and delivers its contact callbacks.
  static void Simulate(float step);
  // Brings the world up to date with every transform (queries do it themselves).
  static void SyncTransforms();

  // The layer collision matrix starts from the project settings.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // ---- queries
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray, nearest first (one hit per collider).
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                            uint32_t layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere swept along the ray; colliders it overlaps at the start are not
  // reported.
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                         uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in the order they were enabled.
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, uint32_t layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace platform
