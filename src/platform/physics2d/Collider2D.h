#pragma once
// The base of the 2D colliders: a shape on a game object that belongs to the
// nearest Rigidbody2D on the object or above it, or is static when there is
// none. Shape fields, offset, scale and the pose relative to the body may
// change at any time; the shape is rebuilt before the next step.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Shape2D.h"

class b2Body;
class b2Fixture;

namespace platform {

class PhysicsMaterial2D;
class Physics2DSystem;
class Rigidbody2D;

class Collider2D : public Behaviour {
 public:
  Collider2D();
  ~Collider2D() override;

  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 value);
  // A trigger reports overlaps (OnTrigger*2D) and never pushes anything.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);
  PhysicsMaterial2D* sharedMaterial() const;
  void SetSharedMaterial(PhysicsMaterial2D* material);
  // Effective surface values: own material, else the body's, else the defaults.
  float friction() const;
  float bounciness() const;

  // The body this collider belongs to; none for static colliders.
  Rigidbody2D* attachedRigidbody() const;
  // World box around the shape as placed in the world (z: the object's z, no depth).
  Bounds bounds() const;
  bool OverlapPoint(Vector2 point) const;
  // Touching (or, for triggers, overlapping) at the end of the last step.
  bool IsTouching(const Collider2D* other) const;
  bool IsTouchingLayers(uint32_t layerMask = Physics2D::AllLayers) const;
  // Convex pieces in the world (0 while disabled or degenerate).
  int shapeCount() const { return static_cast<int>(fixtures_.size()); }

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Fields that shape the collider call this; the shape is rebuilt before the next step.
  void MarkShapeDirty();
  // Appends the collider's convex pieces, mapping local points through `toBody`.
  virtual void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const = 0;

 private:
  friend class Physics2DSystem;

  // Read by the system for every collider before each step, so kept first
  // (next to the object pointer): the layer the fixtures were filtered with,
  // a shape edit waiting, and whether a material (own or the body's) may have
  // changed the surface since it was applied.
  int layer_ = 0;
  bool shapeDirty_ = true;
  bool watchMaterial_ = false;

  Vector2 offset_;
  bool isTrigger_ = false;
  Ref<PhysicsMaterial2D> material_;

  // ---- world state, owned by the system
  Physics2DSystem* system_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  // Handles made once, copied into every pair and queued hook.
  Ref<Collider2D> selfRef_;
  Ref<Rigidbody2D> attachedRef_;
  b2Body* body_ = nullptr;  // the attached body's, or a static one of its own
  Transform* xf_ = nullptr;  // this object's transform, kept while in a world
  bool ownsBody_ = false;
  std::vector<b2Fixture*> fixtures_;
  Affine2D toBody_;  // the map the fixtures were built with
  uint64_t poseVersion_ = ~0ull;
  bool queued_ = false;  // in the system's list of colliders to refresh
  // Places in the system's lists of colliders and of colliders to refresh.
  uint32_t colliderSlot_ = ~0u, pendingSlot_ = ~0u;
  float appliedFriction_ = -1.0f, appliedBounciness_ = -1.0f;
  bool warnedDegenerate_ = false;
  // The contact hooks handled on this collider's object and its body's object,
  // as found at the system's hook epoch `hooksEpoch_` (Component::kContact* bits).
  uint16_t pairHooks_ = 0;
  uint64_t hooksEpoch_ = 0;  // the system's owner epoch
  uint32_t hooksOwnCount_ = 0, hooksBodyCount_ = 0;  // components of the two objects then
};

}  // namespace platform
