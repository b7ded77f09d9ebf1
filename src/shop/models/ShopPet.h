#pragma once
// A pet that circles its owner at `walkDistance`; the home scene has a slot
// for one, though nothing creates it yet.
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

class ShopPet : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Animator> animator;
  float speed = 1.0f;
  float walkDistance = 1.0f;  // orbit radius
  platform::Vector3 centerPos;
  platform::Vector3 pos;
  float angle = 0.0f;
  float targetAngle = 0.0f;
  float rotateSpeed = 360.0f;

  void InitNew(const platform::Vector3& center, float startAngle);
  void Init(const platform::Vector3& position, float startAngle);
  void SetTarget(const platform::Vector3& center) { centerPos = center; }
  platform::Vector3 GetPosition() const { return pos; }
  float GetAngle() const { return angle; }
  void UpdateTransform();
  void Destroy();

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};
