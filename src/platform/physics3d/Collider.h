#pragma once
// 3D colliders. A collider belongs to the nearest rigid body on its own object
// or above it; those of one body form a compound that follows the colliders'
// transforms every step. A collider without a body is static (it may still be
// moved by its transform). Triggers report overlaps instead of colliding.
//
// Shape fields are plain members: change them at any time, the collider is
// rebuilt before the next step or query. Sizes follow the transform's scale.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics3d/PhysicsMesh.h"
#include "platform/physics3d/PhysicsTypes.h"

namespace platform {

class PhysicMaterial;
class PhysicsWorld;
struct ColliderState;

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Wheel };

class Collider : public Behaviour {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Ref<PhysicMaterial> material;  // none: friction 0.6, no bounce

  // The body this collider belongs to, or none for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider, from its current transform.
  Bounds bounds() const;
  // A ray against this collider alone (triggers included).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  virtual ColliderKind kind() const = 0;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  friend class PhysicsWorld;
  std::unique_ptr<ColliderState> state_;
  PhysicsWorld* world_ = nullptr;
};

// A box of `size`, centred at `center` in the object's local space.
class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size{1.0f, 1.0f, 1.0f};

  ColliderKind kind() const override { return ColliderKind::Box; }
  void Fields(FieldVisitor& v) override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  ColliderKind kind() const override { return ColliderKind::Sphere; }
  void Fields(FieldVisitor& v) override;
};

// A capsule along a local axis (`direction` 0 = x, 1 = y, 2 = z); `height`
// is the whole length, caps included.
class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int32_t direction = 1;

  ColliderKind kind() const override { return ColliderKind::Capsule; }
  void Fields(FieldVisitor& v) override;
};

// Triangles from a `PhysicsMesh`, hit by rays with triangle index and texture
// coordinate. Concave meshes suit static and kinematic bodies; on a dynamic
// body the mesh's convex hull is used (and `convex` says so). Queries hit the
// front faces only unless Physics::queriesHitBackfaces is set.
class MeshCollider : public Collider {
 public:
  bool convex = false;

  const PhysicsMesh& sharedMesh() const { return mesh_; }
  // Replaces the triangles; the collider is rebuilt before the next step.
  void SetMesh(PhysicsMesh mesh);
  // Call after changing the mesh in place through mutableMesh().
  PhysicsMesh& mutableMesh() { return mesh_; }
  void MarkMeshChanged() { ++meshVersion_; }
  uint64_t meshVersion() const { return meshVersion_; }

  // Where a collider with an empty mesh takes its triangles from (the render
  // module installs one that reads the object's mesh). Asked when the
  // collider is built; an empty result leaves the collider without shape.
  using MeshSource = std::function<PhysicsMesh(const MeshCollider&)>;
  static void SetDefaultMeshSource(MeshSource source);
  static const MeshSource& DefaultMeshSource();

  ColliderKind kind() const override { return ColliderKind::Mesh; }
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

 private:
  PhysicsMesh mesh_;
  uint64_t meshVersion_ = 1;
};

}  // namespace platform
