#pragma once
// The speech-bubble emoji above a character: puts the chosen picture in the
// bubble and fires the bubble's "show" animation, which pops it up and away.
#include <cstdint>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

class EmojiHandler : public platform::MonoBehaviour {
 public:
  enum class EMOJI : int32_t { IN_LOVE = 0, HAPPY = 1, SAD = 2, ANGRY = 3, AWWW = 4 };

  // The picture holder inside the bubble.
  platform::Ref<platform::SpriteRenderer> spriteRenderer;
  // The bubble's state machine; its trigger "show" plays the pop-up.
  platform::Ref<platform::Animator> animator;
  // One picture per EMOJI value, in that order.
  std::vector<platform::Ref<platform::Sprite>> sprites;

  static constexpr const char* SHOW_TRIGGER = "show";

  // Shows sprites[emoji] and fires "show"; a value outside the list does nothing.
  void TriggerEmoji(EMOJI emoji);
  void TriggerEmoji(int index);

  void Fields(platform::FieldVisitor& v) override;
};
