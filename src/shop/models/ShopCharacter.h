#pragma once
// The root of every "guy" and "girl" shop item template. In the home scene
// it walks to its spot, turns, shows a speech bubble and cheers or giggles;
// the levels instantiate the same template, take its animator and rainbow
// colour, and switch this component off.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"

class ShopCharacter : public platform::MonoBehaviour {
 public:
  static constexpr float ANIM_TIMER = 1.5f;   // cheer and giggle length
  static constexpr float BLEND_TIMER = 0.5f;  // giggle fade-out
  static constexpr const char* WALK_FLAG = "IsWalking";
  static constexpr const char* SHOW_FLAG = "show";
  static constexpr int GIGGLE_LAYER = 1;

  platform::Color rainbowFXColor{0.06666667f, 1.0f, 0.0f, 0.5019608f};
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::Animator> dialogAnimator;
  platform::Ref<platform::Text> endContent;
  platform::Ref<platform::Transform> dialogTransform;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Transform> display;
  platform::Vector3 targetPos;
  float lookAtAngle = 0.0f;
  platform::Vector3 pos;
  float angle = 0.0f;
  float targetAngle = 0.0f;
  float speed = 1.5f;
  float rotateSpeed = 540.0f;
  std::vector<platform::Ref<platform::Renderer>> renderers;
  std::string itemName;
  bool shouldShowDialog = false;
  float dialogAngle = 0.0f;
  float ticker = 0.0f;
  platform::RoutineHandle giggleCoroutine;

  void Init(const platform::Vector3& position, float startAngle);
  void SetTarget(const platform::Vector3& position, float lookAt);
  void SetTargetAngle(float lookAt) { lookAtAngle = lookAt; }
  platform::Vector3 GetPosition() const { return pos; }
  const std::string& ItemName() const { return itemName; }
  void SetItemName(const std::string& name) { itemName = name; }
  bool IsWalking() const;
  void Destroy();

  void ShowDialog();
  void HideDialog();
  void UpdateTextOnly();
  void UpdateText();
  void SetEndText(const std::string& text);

  void TriggerGiggle();
  void TriggerCheer();
  void ClearGiggle();
  // Puts every collected renderer (and the worn hat) on `layer`.
  void SetRenderersLayer(int layer);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Routine GiggleRoutine();
  platform::Routine CheerRoutine();
  bool DialogShown() const;
  void SetDialogShown(bool shown);
  int languageToken_ = 0;
  bool subscribed_ = false;
};
