#pragma once
// The win or lose picture that pops up when a level ends. Its animator plays
// "Win" or "Lose"; the last event of either clip calls FinishPlayAnimation,
// which tells whoever listens (the in-game view) that the icon is done.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Action.h"
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ResultIcon : public platform::MonoBehaviour {
 public:
  std::vector<platform::Ref<platform::Sprite>> winIcons;
  std::vector<platform::Ref<platform::Sprite>> loseIcons;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::ui::Image> icon;
  // Optional words under the picture: "UI_LEVEL_COMPLETE" or "UI_TRY_AGAIN".
  platform::Ref<platform::Text> caption;
  platform::Action<> OnFinishPlaying;
  // The smaller of the two picture counts, so one random index fits both lists.
  int iconCount = 0;

  void SetActive(bool active);
  // A random picture of index 0 to iconCount - 1 of the win or lose pictures.
  void RandomizeIcon(bool isWin);
  void PlayAnimation(bool isWin);
  // Bound to the end of both clips.
  void FinishPlayAnimation();

  void Awake() override;
  void Fields(platform::FieldVisitor& v) override;
};
