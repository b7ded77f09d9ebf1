#pragma once
// The view over the home scene: the end-of-level reward screen (location
// RESULT, after a won level) and the shop reached from a level through the
// home button (location GAME). The in-game view sets `location` before each
// push and, at RESULT, polls CanGoNext() to move on to the next level.
//
// The reward screen offers the level's cash: take it, multiply it by a
// factor drawn for this screen (x2 or x3) by watching a rewarded video, or
// skip it. The whole reward is added to the cash total at once; a flying
// coin then carries it into the counter in packs, and the screen leaves by
// itself, through an interstitial unless a rewarded video was watched.
//
// It loads the 3D home room over the level (whose objects it deactivates
// while it shows, so the level waits) and unloads it when it goes; the room
// shows through the view and takes its own drags and taps. It fades the
// screen in. The shop part: the category tabs over the
// item grid (ShopCategoryPanel), the cash counter, which counts a purchase
// down, the cash tab's rewarded-video cash and the video unlock of items.
//
// A purchase never changes the reward state: its count-down runs only from
// START. In any other state (the reward's cash flying, the screen about to
// leave) the counter takes the purchase at once and the state stays, so no
// part of a reward is paid twice and the automatic leave still happens.
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplicationViews.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Serialization.h"
#include "platform/math/Vector3.h"
#include "platform/ui/RectTransform.h"
#include "platform/util/Random.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "shop/catalogue/ShopItemData.h"
#include "shop/grid/ShopGridListener.h"
#include "shop/home/HomeScene.h"
#include "ui/views/UIView.h"

class ShopCategoryButton;
class DoubleCashButton;
namespace LumaFox {
class CrossPromoButton;
}
class ShopCategoryPanel;

class ShopView : public LumaFox::UIView, public ForceSkippableView, public ShopGridListener {
 public:
  enum class Location : int32_t { START = 0, RESULT = 1, GAME = 2 };
  enum class State : int32_t {
    START = 0,
    VIEW_VIDEO = 1,
    ADD_CASH = 2,
    FINISH = 3,
    NEXT = 4,
    REDUCE_CASH = 5,
    ADD_EGG = 6,
    REDUCE_EGG = 7,
  };
  // One tab of the shop: the category it shows (none for the cash tab) and its button.
  struct CategoryTab : platform::Serializable {
    std::string name;
    platform::Ref<ShopCategoryButton> button;
    void Fields(platform::FieldVisitor& v) override;
  };

  static constexpr int PIN_TAB = 2;
  static constexpr int CASH_TAB = 4;
  static constexpr const char* CASH_FORMAT_PREFIX = "<sprite=0> ";
  // The largest step of a purchase's count-down, and the time per step.
  static constexpr int32_t REDUCE_STEP = 2000;
  static constexpr float REDUCE_STEP_SECONDS = 0.01f;
  static constexpr const char* GIFT_VIEW = "UI/Views/GiftView";
  static constexpr const char* SETTING_VIEW = "UI/Views/SettingView";
  static constexpr const char* MERGE_VIEW = "UI/Views/MergeView";
  static constexpr const char* MORE_LEVELS_TEXT = "UI_MORE_LEVELS";
  static constexpr const char* GET_X_TEXT = "UI_GET_X";
  // How long the "more levels" toast shows before the game goes on.
  static constexpr float MORE_LEVELS_HOLD_SECONDS = 1.5f;

  // Where the view was opened from; set by the in-game view before each push.
  static inline Location location = Location::START;
  // The tab reopened by OpenPanel, kept for the process.
  static inline int lastActiveTab = 0;
  // A gift just won (set by the gift view): the shop lands on it.
  static inline std::string lastGift;
  // Extra reward cash; nothing sets it above 0 and unloading resets it.
  static inline int32_t bonusGem = 0;

  State state = State::START;
  // ---- set on the template
  // The continue button: the look of "next" at RESULT, of "play" elsewhere.
  platform::Ref<platform::GameObject> continueButton;
  platform::Ref<platform::GameObject> iconPlay;
  platform::Ref<platform::GameObject> iconNext;
  platform::Ref<platform::GameObject> backButton;
  // The view's visible root.
  platform::Ref<platform::GameObject> root;
  // The title shown at RESULT and at the other locations.
  platform::Ref<platform::GameObject> resultTitle;
  platform::Ref<platform::GameObject> shopTitle;
  std::vector<CategoryTab> tabs;
  platform::Ref<ShopCategoryPanel> itemPanel;
  platform::Ref<platform::GameObject> itemPanelBackground;
  platform::Ref<platform::GameObject> btnPanel;  // the bottom buttons, hidden while the panel is open
  platform::Ref<platform::Text> cashAmountText;
  platform::Ref<platform::Text> eggAmountText;
  platform::Ref<platform::Button> cashVideoButton;
  platform::Ref<platform::Text> cashVideoText;
  platform::Ref<platform::Animator> videoAnimator;  // flag "available"
  // The two badges shown while a rewarded video is available: on the cash
  // tab's video button and on the plus button beside the counter.
  platform::Ref<platform::GameObject> notificationVideo;
  platform::Ref<platform::GameObject> notificationVideoCash;
  platform::Ref<LumaFox::CrossPromoButton> crossPromoButton;

  // ---- the reward screen (set on the template)
  platform::Ref<platform::Text> cashBaseText;             // the reward
  platform::Ref<platform::Text> cashBonusText;            // the reward times the factor
  platform::Ref<platform::Text> cashBonusMultiplierText;  // "GET x3"
  platform::Ref<platform::Button> doubleCashButton;
  platform::Ref<platform::Button> skipButton;
  platform::Ref<platform::Button> getCashButton;
  platform::Ref<platform::RectTransform> floatingCashIcon;
  platform::Ref<platform::RectTransform> floatingCashIconTarget;
  platform::Ref<platform::GameObject> cashTextObject;  // the reward card
  float floatingTime = 0.3f;  // seconds per pack
  int32_t maxFloatingPackCount = 8;
  int32_t floatingDefaultBaseValue = 50;
  float skipAppearTime = 2.0f;
  std::string valueFormat = "{0}";
  std::vector<int32_t> cashMultipliers{2, 2, 3, 2, 2, 3, 2, 2, 2, 3};

  // ---- the reward's state
  platform::Ref<platform::GameObject> floatingCashIconObject;  // taken when created
  platform::Vector3 floatingStartPos;
  platform::Vector3 floatingEndPos;
  int32_t floatingBaseValue = 0;  // the pack size of this payment
  bool hasSkipButton = false;
  float skipAppearTimer = 0.0f;
  int32_t cashEarned = 0;  // the cash still to be shown flying
  int32_t cashMultiplier = 2;
  platform::Random rand{1};  // reseeded from the engine when the view is created
  bool hasShownRV = false;  // a rewarded video was watched on this screen
  bool hasDoubleCashButton = false;
  // The reward went into the cash total (once per screen, whatever is pressed).
  bool rewardPaid = false;

  // ---- counters
  int32_t cashReduced = 0;  // what a purchase still has to count down
  int32_t cashAmount = 0;   // the counter's shown value while it counts
  int32_t eggReduced = 0;
  int32_t eggAmount = 0;
  int32_t floatingCurValue = 0;
  float floatingTimer = 0.0f;
  bool isFloating = false;
  int32_t videoCash = 0;
  bool isRewardedVideoReady = false;
  int activeTab = -1;
  ShopItemPtr videoData;  // the item whose video unlock is under way

  // The reward screen allows going on.
  bool CanGoNext() const { return state == State::NEXT; }
  // ForceSkip() is set once the reward has been paid
  // (GameApplication::CheckShowATT): the screen then leaves by itself.
  static void SetLocation(Location value) { location = value; }
  static void SetLastGift(const std::string& name) { lastGift = name; }
  static void SetBonusGem(int32_t value) { bonusGem = value; }
  // The transition function of the reward screen and the purchase count-down.
  void SetState(State newState);

  // ---- bound to the template's buttons
  // The double-cash button: a rewarded video multiplies the reward.
  void DoubleCash();
  // The take-the-cash button: the reward as it is.
  void Get();
  // Continue: at RESULT takes the reward as it is; elsewhere back to the level.
  void NextLevel();
  // Leaves the reward screen (through an interstitial unless a rewarded video
  // was watched); pressed before the reward was taken, it pays nothing.
  void Skip();
  // Back: at RESULT the same as Skip; elsewhere the view closes itself.
  void Close();
  // The shop button: reopens the last tab.
  void OpenPanel();
  // A tab button with its index; -1 closes the panel.
  void SelectTab(int id);
  // The plus button beside the cash counter: the cash tab.
  void OnPlusCashButtonPressed();
  // The cash tab's rewarded-video button.
  void GetVideoCash();
  // The arrows beside the room: each press turns it for half a second.
  void OnLeftBtnPressed();
  void OnRightBtnPressed();
  void OnSettingPressed();
  void OnRestoreButtonPressed();

  void Show();
  void Hide();
  int FindTab(const std::string& name) const;
  void SetTabHightlight(int id, bool on);
  void OpenShop();
  void HideShop();
  // Lands on the gift named by `lastGift` (its tab, its tile), then forgets it.
  void SetUseLastGift();

  // ---- cash and eggs of the shop
  void UpdateCashAmountDisplay();
  void UpdateEggAmountDisplay();
  void EarnCash(int32_t value);
  void EarnEgg(int32_t value);
  void OnFinishGettingVideoCash(bool success);
  void OnFinishDoubleCash(bool success);
  void UpdateRewardedVideoStatus();
  void OnRewardedVideoLoaded();
  void OnRewardedvideoReady(bool available);
  void UpdateCashEarnedDisplay(bool updatePlusText);
  void UpdateCashMultiplierText();
  void BeginFloating();
  void BeginReducingCash();
  void End();
  void UpdateFloatingIconPosition();

  // ---- told by the item grid
  void NotifyBuyItem(const ShopItemPtr& item) override;
  void NotifyBuyItemByEgg(const ShopItemPtr& item) override;
  void NotifySwitchItem(const ShopItemPtr& item) override;
  void NotifySelectItem(const ShopItemPtr& item) override;
  void NotifyNotEnoughCash() override;
  // A rewarded video toward the item's unlock.
  void GetVideoUnlockQuib(const ShopItemPtr& item) override;
  void OnFinishGettingVideoUnlockQuib(bool success);
  // One more video watched for `videoData`, never above its cost.
  void EarnUnlockVideo();

  // ---- the home scene (the room shows the item; nothing while no room is loaded)
  void SetGuy(const ShopItemPtr& item);
  void SetGirl(const ShopItemPtr& item);
  void AddItem(const ShopItemPtr& item);
  void SelectItem(const ShopItemPtr& item);
  void InitCharacter(const ShopItemPtr& item);
  // The Button of the continue button (none without one).
  platform::Ref<platform::Button> ContinueButtonControl() const;
  void SetPet(const ShopItemPtr& item);
  void OpenATTView(bool show);
  // The room loaded with the view, or none (before it has loaded, after it has gone).
  ShopScene* GetShopScene();
  // How long one press of an arrow turns the room.
  static constexpr float ARROW_TURN_SECONDS = 0.5f;

  // ---- view hooks
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

  // Whether the item panel is open over the room.
  bool IsPanelShown() const;

 private:
  static platform::Routine ShowRoutine(platform::Ref<ShopView> view);
  static platform::Routine HideRoutine(platform::Ref<ShopView> view);
  static platform::Routine TurnRoom(platform::Ref<ShopView> view, int direction);
  static platform::Routine HoldThenGoOn(platform::Ref<ShopView> view);
  void RefreshVideoAvailability();
  void SetRewardButtonsInteractable(bool on);
  void ShowCrossPromo(bool shown);
  void StepReward(float dt);
  void StepReducingCash(float dt);

  // A skip is under way (an interstitial or the end-of-list toast shows):
  // further presses of skip or back do nothing.
  bool isLeaving = false;
  // The home scene loaded under the view, with the objects of the level
  // hidden while the view shows.
  std::shared_ptr<ShopHome::Session> homeSession = std::make_shared<ShopHome::Session>();
  platform::Ref<ShopScene> shopScene;
  int cashChangedToken = 0;
  bool cashSubscribed = false;
  int videoStatusToken = 0;
  bool videoStatusSubscribed = false;
  int languageToken = 0;
  bool languageSubscribed = false;
  int rewardedLoadedToken = 0;
  bool rewardedLoadedRegistered = false;
};
