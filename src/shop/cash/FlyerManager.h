#pragma once
// Flying cash: a burst of icons leaves the place where cash was earned,
// scatters briefly and flies into the HUD's cash icon; each icon adds its
// share to the cash total when it lands. Shares are whole amounts, the last
// icon carrying the remainder, so a burst pays exactly its total. The
// progress is saved when a burst has landed, and when the application
// pauses with a burst under way (every share still in the air or not yet
// launched is paid first), so earned cash survives the app being killed.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/PlayerData.h"
#include "foundation/Singleton.h"
#include "foundation/pool/GameObjectPool.h"
#include "platform/core/Action.h"
#include "platform/core/Routine.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RectTransform.h"
#include "shop/cash/AutoFlyItem.h"

class FlyerManager : public LumaFox::Utilities::SingletonMonoBehavior<FlyerManager> {
 public:
  static constexpr int32_t POOL_SIZE = 8;

  // ---- set on the template
  platform::Ref<PlayerData> currencyInfo;
  int32_t totalFlyer = 5;
  platform::Ref<platform::RectTransform> canvasRect;
  std::vector<platform::Ref<platform::RectTransform>> HUDIconsTransform;  // by IconPack
  platform::Ref<platform::Prefab> prefab;

  // ---- state of the current burst
  int32_t allFlyers = 0;
  int32_t reachFlyer = 0;
  std::vector<std::function<void()>> doneFlyingEvent;

  // A burst from a viewport point (0..1 each axis) into the HUD icon of
  // `iconPack` (the first for -1). -1 icons means `totalFlyer`.
  void SpawnAt(platform::Vector2 viewportPos, double totalCash, int32_t iconPack = -1, int32_t numOfFlyers = -1,
               std::function<void()> doneAction = {});
  // The same toward an explicit viewport point, with the caller's landing action.
  void SpawnAt(platform::Vector2 viewportStartPos, platform::Vector2 viewportDestPos, double totalCash, int32_t iconPack,
               AutoFlyItem::Callback callback, std::function<void()> doneAction = {});
  // The default landing: the share (truncated) into the cash total, a sound and a cue.
  void OnReachDestination(double amount, AutoFlyItem* item, IconPack iconPack);
  void ReturnPoolObject(AutoFlyItem* item);
  // Cash, sound and cue of a landing, without an icon.
  void AddCash(double amount);

  // The shares of a burst: `count` whole parts, the last with the remainder.
  static std::vector<double> Shares(double totalCash, int32_t count);
  // How many icons a burst of `totalCash` uses when `numOfFlyers` are asked for.
  static int32_t FlyerCount(double totalCash, int32_t numOfFlyers);
  // A viewport point as a position on a canvas of `size`, centred.
  static platform::Vector2 ViewportToCanvas(platform::Vector2 viewport, platform::Vector2 size);
  // Icons launched and not landed, and shares not launched yet.
  bool IsBurstUnderway() const;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  struct Burst {
    std::vector<double> shares;
    size_t next = 0;
    platform::Vector2 from, to;
    IconPack pack = IconPack::CASH;
    AutoFlyItem::Callback callback;
  };
  void Launch(platform::Vector2 from, platform::Vector2 to, double totalCash, IconPack pack, int32_t count,
              AutoFlyItem::Callback callback, std::function<void()> doneAction);
  static platform::Routine BurstRoutine(platform::Ref<FlyerManager> self, std::shared_ptr<Burst> burst);
  platform::Vector2 CanvasSize() const;
  platform::Vector2 HudTarget(int32_t iconPack) const;
  void SaveProgress();

  std::optional<LumaFox::GameObjectPool> pool;
  std::vector<std::shared_ptr<Burst>> bursts;
  std::vector<platform::Ref<AutoFlyItem>> flying;
};
