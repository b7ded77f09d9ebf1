#pragma once
// One tile of the shop's item grid: the item's icon and the panel of its
// status (price, not enough, worn, owned, video progress, egg price, gift).
// A tap buys, equips, unlocks by rewarded video or turns the home scene to
// the item, by status. A tile refreshes only when its panel tells it to
// (a purchase, a switch, earned cash or eggs, a watched video).
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "shop/catalogue/ShopItemData.h"
#include "shop/grid/ShopItemStatusPanel.h"
#include "ui/widgets/ProgressText.h"

class ShopCategoryPanel;

class ShopItemButton : public platform::MonoBehaviour {
 public:
  // The tile's status; also the index of its status panel.
  enum class StatusType : int32_t {
    NONE = -1,
    CASH = 0,
    CASH_NOT_ENOUGH = 1,
    ACTIVE = 2,
    OWNED = 3,
    VIDEO_UNLOCKED = 4,
    EGG = 5,
    EGG_NOT_ENOUGH = 6,
    GIFT = 7,
    COUNT = 8,
  };
  // The preference holding the rewarded videos watched for an item.
  static std::string VideoCountKey(const std::string& itemName) { return itemName + "_video"; }
  static constexpr const char* AVAILABLE_FLAG = "available";

  // ---- set on the template
  platform::Ref<platform::RawImage> icon;
  platform::Ref<platform::Button> button;
  std::vector<platform::Ref<platform::Graphic>> highlightImages;
  platform::Color normalColor = platform::Color::white();
  platform::Color activeColor{0.55f, 0.9f, 0.55f, 1.0f};
  platform::Color disabledColor{0.7f, 0.7f, 0.7f, 1.0f};
  // One panel per status CASH .. GIFT, indexed by StatusType.
  std::vector<platform::Ref<ShopItemStatusPanel>> statusPanels;
  platform::Ref<platform::Image> progressBar;
  platform::Ref<LumaFox::ProgressText> progressText;
  platform::Ref<platform::Animator> videoAnimator;
  float nextProgress = 0.0f;     // kept; nothing reads it
  float currentProgress = 0.0f;  // kept; nothing reads it

  // ---- state
  int32_t videoCount = 0;
  int32_t maxVideoCount = 5;
  StatusType statusType = StatusType::NONE;
  bool canChange = false;
  bool isRewardedVideoReady = false;

  void Init(ShopCategoryPanel* panel, const ShopItemPtr& item);
  // The tap (bound to the tile's button).
  void SelectItem();
  void UpdateStatusPanel();
  StatusType GetStatusType() const;
  void UpdateVideoCount();
  void FillBar(float ratio);
  void SetProgressText(int value, int max);
  void ShowProgressText();
  void HideProgressText();
  void OnRewardedVideoStatusChange(bool ready);
  void Destroy();
  const ShopItemPtr& GetData() const { return data; }
  ShopCategoryPanel* Panel() const { return panel.get(); }
  bool IsInteractable() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void SetInteractable(bool on);
  void Tint(const platform::Color& color);
  void SetPanelActive(StatusType status, bool on);
  void SetAvailableFlag(bool on);
  // The purchase common to cash and eggs: own, save, tell the panel, equip.
  void CompletePurchase(bool byEgg);

  platform::Ref<ShopCategoryPanel> panel;
  ShopItemPtr data;
  int rewardedToken = 0;
  bool subscribed = false;
};
