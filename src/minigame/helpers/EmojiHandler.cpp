#include "minigame/helpers/EmojiHandler.h"

#include "platform/core/Registry.h"

void EmojiHandler::TriggerEmoji(EMOJI emoji) { TriggerEmoji(static_cast<int>(emoji)); }

void EmojiHandler::TriggerEmoji(int index) {
  if (index < 0 || index >= static_cast<int>(sprites.size())) return;
  // A bubble put together without one of its parts still shows what it has.
  if (platform::SpriteRenderer* holder = spriteRenderer.get()) holder->SetSprite(sprites[index].get());
  if (platform::Animator* bubble = animator.get()) bubble->SetTrigger(SHOW_TRIGGER);
}

void EmojiHandler::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("spriteRenderer", spriteRenderer)("animator", animator)("sprites", sprites);
}

// Level scenes and clips may pop a bubble by index.
static auto registerEmojiHandler = platform::Register<EmojiHandler>("EmojiHandler")
                                       .Method("TriggerEmoji", static_cast<void (EmojiHandler::*)(int)>(
                                                                   &EmojiHandler::TriggerEmoji));
