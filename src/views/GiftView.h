#pragma once
// The gift view, pushed by the reward screen after a level in which the
// player found an egg: the gift bar fills by a fixed step per egg (shown as
// "n/20"); once it is full, a random shop item of currency "gift" is offered
// for a rewarded video. A won gift is owned the moment the video's reward
// arrives; the bar's "Run" animation only shows it being unwrapped, and the
// view goes on by itself should that animation never report its end.
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shop/catalogue/ShopItemData.h"
#include "ui/views/UIView.h"
#include "views/GiftProgress.h"

class GiftView : public LumaFox::UIView {
 public:
  enum class State : int32_t { IDLE = 0, INCREASE_PROGRESS = 1, CHECK = 2, EARN = 3, END = 4, CLOSE = 5 };

  static constexpr int32_t MAX_PROGRESS = 100;
  // The bar's text: progress / PROGRESS_PER_EGG, then "/20".
  static constexpr int32_t PROGRESS_PER_EGG = 5;
  static constexpr const char* PROGRESS_SUFFIX = "/20";
  // What a found egg adds to the egg total, the price of the shop's egg items.
  static constexpr int32_t EGGS_PER_FOUND_EGG = 3;
  // The longest the unwrapping may take before the view goes on by itself.
  static constexpr float RUN_FALLBACK_SECONDS = 3.0f;

  State state = State::IDLE;
  // ---- set on the template
  platform::Ref<GiftProgress> giftProgressUI;
  platform::Ref<platform::Text> progressText;
  platform::Ref<platform::GameObject> baseImage;     // the closed box, hidden once the gift shows
  platform::Ref<platform::GameObject> overlayImage;  // the gift's frame
  platform::Ref<platform::Image> fillImage;          // the bar
  platform::Ref<platform::RawImage> itemImage;       // the gift's icon
  platform::Ref<platform::GameObject> earnButton;
  platform::Ref<platform::GameObject> cancelButton;
  platform::Ref<platform::GameObject> hintText;   // shown while the bar fills
  platform::Ref<platform::GameObject> readyText;  // shown while the gift is offered
  platform::Ref<platform::Animator> videoAnimator;  // flag "available"
  float increaseSpeed = 10.0f;  // progress points per second
  float endTime = 1.5f;         // seconds before the view closes

  // ---- state
  int32_t giftProgress = 0;  // the progress when the view opened
  int32_t targetGiftProgress = 0;
  float increaseTimer = 0.0f;
  float increaseTime = 0.0f;
  float endTimer = 0.0f;
  float earnTimer = 0.0f;
  ShopItemPtr giftItemData;  // the offered item
  bool giftHandedOver = false;

  // ---- bound to the template's buttons
  // A rewarded video for the offered gift.
  void Earn();
  void Cancel();

  void OnFinishEarning(bool success);
  // The end of the unwrapping ("Run" animation): the view goes on to close.
  void EndEarn();
  void SetProgressText(int32_t value);
  void SetState(State newState);
  bool HasRewardedVideo() const;

  void OnLoaded() override;
  void OnUnloaded() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // The egg that opened the view joins the egg total (the shop's counter too, when it shows).
  void CountFoundEgg();
  // Owns the gift, remembers it for the shop and empties the bar (once).
  void HandOverGift();
  void ApplyVideoAvailability(bool available);

  int videoStatusToken = 0;
  bool videoStatusSubscribed = false;
};
