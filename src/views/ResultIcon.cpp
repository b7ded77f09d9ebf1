/*
 * Picks a random win or lose picture, plays the matching animation and reports its end through
 * OnFinishPlaying. Awake must run before RandomizeIcon, since it computes the count that bounds
 * the random index.
 */
#include "views/ResultIcon.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/util/Random.h"
#include "ui/localization/Localization.h"

namespace {
const auto kRegisterResultIcon =
    platform::Register<ResultIcon>("ResultIcon").Method("FinishPlayAnimation", &ResultIcon::FinishPlayAnimation);
}  // namespace

void ResultIcon::Awake() {
  // With 5 win and 3 lose pictures the count is 3, so indices 0 to 2 are drawn and the last two
  // win pictures never appear.
  iconCount = static_cast<int>(std::min(winIcons.size(), loseIcons.size()));
  if (!animator) animator = GetComponent<platform::Animator>();
}

void ResultIcon::SetActive(bool active) {
  if (gameObject()) gameObject()->SetActive(active);
}

void ResultIcon::RandomizeIcon(bool isWin) {
  // An empty list on either side makes the count 0, and the icon keeps its present picture.
  if (!icon || iconCount <= 0) return;
  platform::Engine* engine = platform::Engine::Current();
  int index = engine ? engine->random().Range(0, iconCount) : 0;
  const auto& pictures = isWin ? winIcons : loseIcons;
  icon->SetSprite(pictures[static_cast<size_t>(index)].get());
}

void ResultIcon::PlayAnimation(bool isWin) {
  if (caption) caption->SetText(LumaFox::Localization::GetTextWithID(isWin ? "UI_LEVEL_COMPLETE" : "UI_TRY_AGAIN"));
  if (animator) animator->SetTrigger(isWin ? "Win" : "Lose");
}

void ResultIcon::FinishPlayAnimation() { OnFinishPlaying.Invoke(); }

void ResultIcon::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("winIcons", winIcons)("loseIcons", loseIcons)("animator", animator)("icon", icon)("caption", caption);
}
