#pragma once
// The gift bar's widget: its animations ("Run" unwraps the gift, "Full"
// shows the bar full), the glow of its frame, and the calls that the "Run"
// animation makes (Glow, PlayExplodePS, End). The bar knows nothing of the
// view that holds it: the view hears the end of the unwrapping through
// `onRunEnd`.
#include <functional>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"

class GiftProgress : public platform::MonoBehaviour {
 public:
  static constexpr float GLOW_SPEED = 4.0f;
  static constexpr const char* ADDED_COLOR = "_AddedColor";

  // ---- set by the view that holds the bar
  std::function<void()> onRunEnd;

  // ---- set on the template
  platform::Ref<platform::GameObject> explodePS;
  platform::Ref<platform::Image> overlayImage;
  platform::Ref<platform::Animator> animator;

  // ---- state
  platform::Ref<platform::Material> overlayMaterial;  // the frame's own copy of its material
  bool isGlowing = false;
  float glowAlpha = 0.0f;

  void Run();
  void Full();
  void Glow();
  void PlayExplodePS();
  // The end of the "Run" animation.
  void End();

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};
