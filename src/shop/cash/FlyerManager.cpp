/*
 * Splits a cash amount into whole shares and sends each to the HUD on a pooled icon, one per
 * frame. Both SpawnAt overloads lead to Launch, which queues a Burst and starts BurstRoutine; each
 * landing comes back through a callback and, by default, OnReachDestination and ReturnPoolObject.
 * allFlyers and reachFlyer count across overlapping bursts, and when they meet, progress is saved
 * and the queued done actions run. A pause drains the same Burst objects that the coroutines read.
 */
#include "shop/cash/FlyerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/GameApplication.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterFlyerManager = platform::Register<FlyerManager>("FlyerManager");

void PlayCashSound() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::SFX_CASH);
}
}  // namespace

void FlyerManager::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("currencyInfo", currencyInfo)("totalFlyer", totalFlyer)("canvasRect", canvasRect)(
      "HUDIconsTransform", HUDIconsTransform)("prefab", prefab);
}

void FlyerManager::Awake() {
  SingletonMonoBehavior::Awake();
  // A second manager that is not the singleton instance stops here and builds no pool.
  if (!IsInstance()) return;
  if (!currencyInfo) currencyInfo = GameApplication::Instance()->playerData;
  if (prefab) pool.emplace(prefab.get(), POOL_SIZE, transform());
}

// The truncated total caps the icon count: with 5 icons asked for, 3.7 cash gives 3, 100 gives 5,
// and 0.5 or a negative amount gives 0.
int32_t FlyerManager::FlyerCount(double totalCash, int32_t numOfFlyers) {
  // A small amount gets one icon per unit.
  const double count = totalCash <= numOfFlyers ? std::trunc(totalCash) : numOfFlyers;
  return count > 0 ? static_cast<int32_t>(count) : 0;
}

// For 17 cash and 5 icons the base is 3: four shares of 3, then 17 - 12 = 5. Any fraction of the
// total is dropped before the split.
std::vector<double> FlyerManager::Shares(double totalCash, int32_t count) {
  std::vector<double> shares;
  if (count <= 0) return shares;
  const auto whole = static_cast<int64_t>(std::trunc(totalCash));
  const int64_t base = whole / count;
  for (int32_t i = 0; i + 1 < count; ++i) shares.push_back(static_cast<double>(base));
  shares.push_back(static_cast<double>(whole - base * (count - 1)));
  return shares;
}

// Canvas positions are measured from the centre: on a 1000 x 600 canvas, (0.5, 0.5) becomes (0, 0)
// and (1, 1) becomes (500, 300).
platform::Vector2 FlyerManager::ViewportToCanvas(platform::Vector2 viewport, platform::Vector2 size) {
  return {viewport.x * size.x - size.x / 2.0f, viewport.y * size.y - size.y / 2.0f};
}

platform::Vector2 FlyerManager::CanvasSize() const {
  if (!canvasRect) return {};
  const platform::Rect r = canvasRect->rect();
  return {r.width, r.height};
}

// A negative index picks the first icon, while one past the list or an empty slot yields a default
// position instead of failing.
platform::Vector2 FlyerManager::HudTarget(int32_t iconPack) const {
  const size_t index = iconPack < 0 ? 0 : static_cast<size_t>(iconPack);
  if (index >= HUDIconsTransform.size() || !HUDIconsTransform[index]) return {};
  const platform::Vector3 world = HUDIconsTransform[index]->position();
  if (auto* manager = LumaFox::UIManager::Instance(); manager && manager->uiCamera)
    return ViewportToCanvas(manager->WorldToViewportPoint(world), CanvasSize());
  // No UI camera: the icon's place in the canvas's own space.
  if (!canvasRect) return {};
  const platform::Vector3 local = canvasRect->InverseTransformPoint(world);
  return {local.x, local.y};
}

void FlyerManager::SpawnAt(platform::Vector2 viewportPos, double totalCash, int32_t iconPack, int32_t numOfFlyers,
                           std::function<void()> doneAction) {
  const int32_t count = FlyerCount(totalCash, numOfFlyers < 0 ? totalFlyer : numOfFlyers);
  const IconPack pack = iconPack < 0 ? IconPack::CASH : static_cast<IconPack>(iconPack);
  // The callback holds a Ref and tests it, because an icon can land after this manager is gone.
  platform::Ref<FlyerManager> self(this);
  AutoFlyItem::Callback land = [self](double amount, AutoFlyItem* item, IconPack p) {
    if (self) self->OnReachDestination(amount, item, p);
  };
  Launch(ViewportToCanvas(viewportPos, CanvasSize()), HudTarget(iconPack), totalCash, pack, count, std::move(land),
         std::move(doneAction));
}

void FlyerManager::SpawnAt(platform::Vector2 viewportStartPos, platform::Vector2 viewportDestPos, double totalCash,
                           int32_t iconPack, AutoFlyItem::Callback callback, std::function<void()> doneAction) {
  const int32_t count = FlyerCount(totalCash, totalFlyer);
  const IconPack pack = iconPack < 0 ? IconPack::CASH : static_cast<IconPack>(iconPack);
  // A caller's callback replaces the default landing entirely: it has to add the cash itself and
  // call ReturnPoolObject, or the landing is not counted and the done actions stay queued.
  if (!callback) {
    platform::Ref<FlyerManager> self(this);
    callback = [self](double amount, AutoFlyItem* item, IconPack p) {
      if (self) self->OnReachDestination(amount, item, p);
    };
  }
  const platform::Vector2 size = CanvasSize();
  Launch(ViewportToCanvas(viewportStartPos, size), ViewportToCanvas(viewportDestPos, size), totalCash, pack, count,
         std::move(callback), std::move(doneAction));
}

void FlyerManager::Launch(platform::Vector2 from, platform::Vector2 to, double totalCash, IconPack pack, int32_t count,
                          AutoFlyItem::Callback callback, std::function<void()> doneAction) {
  if (count <= 0) return;  // nothing to pay: no icon, and the done action is not called
  PlayCashSound();
  // Icons still in the air from an earlier burst stay counted, so the done
  // actions and the save wait for every landing.
  const int32_t outstanding = std::max(0, allFlyers - reachFlyer);
  allFlyers = outstanding + count;
  reachFlyer = 0;
  if (doneAction) doneFlyingEvent.push_back(std::move(doneAction));
  auto burst = std::make_shared<Burst>();
  burst->shares = Shares(totalCash, count);
  burst->from = from;
  burst->to = to;
  burst->pack = pack;
  burst->callback = std::move(callback);
  // The list and the coroutine share one Burst, so shares that OnApplicationPause pays are already
  // consumed when the coroutine resumes.
  bursts.push_back(burst);
  StartCoroutine(BurstRoutine(platform::Ref<FlyerManager>(this), burst));
}

platform::Routine FlyerManager::BurstRoutine(platform::Ref<FlyerManager> self, std::shared_ptr<Burst> burst) {
  while (self && burst->next < burst->shares.size()) {
    // The index moves on before the share is handed over, so nothing that runs during the callback
    // can take the same share again.
    const double share = burst->shares[burst->next++];
    AutoFlyItem* icon = self->pool ? self->pool->Get<AutoFlyItem>() : nullptr;
    // Without a pool or a free icon the share is paid on the spot with a null item, which
    // ReturnPoolObject still counts as a landing.
    if (!icon) {
      burst->callback(share, nullptr, burst->pack);
    } else {
      // Fly precedes SetActive because the icon's OnEnable starts a flight only when a callback is
      // already stored.
      icon->Fly(burst->from, burst->to, share, burst->callback);
      icon->SetIconPack(burst->pack);
      self->flying.emplace_back(icon);
      icon->gameObject()->SetActive(true);
    }
    co_await platform::EndOfFrame{};
  }
  if (!self) co_return;
  std::erase(self->bursts, burst);
}

void FlyerManager::OnReachDestination(double amount, AutoFlyItem* item, IconPack) {
  if (currencyInfo) currencyInfo->AddCash(static_cast<int32_t>(amount));
  PlayCashSound();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  ReturnPoolObject(item);
}

void FlyerManager::AddCash(double amount) {
  if (currencyInfo) currencyInfo->AddCash(static_cast<int32_t>(amount));
  PlayCashSound();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
}

void FlyerManager::ReturnPoolObject(AutoFlyItem* item) {
  if (item) {
    // Entries whose icon no longer exists are swept out along with the landed one.
    std::erase_if(flying, [item](const platform::Ref<AutoFlyItem>& f) { return !f || f.get() == item; });
    if (pool)
      pool->Deactive(item->gameObject());
    else
      item->gameObject()->SetActive(false);
  }
  // Call this once per landing, null items included; a missed or repeated call keeps the two
  // counters from meeting at the right landing.
  ++reachFlyer;
  if (reachFlyer != allFlyers) return;
  SaveProgress();
  std::vector<std::function<void()>> done;
  // The queue is emptied before the actions run, so an action may start a new burst and queue its
  // own done action without disturbing this loop.
  done.swap(doneFlyingEvent);
  for (auto& action : done)
    if (action) action();
}

bool FlyerManager::IsBurstUnderway() const {
  if (reachFlyer < allFlyers) return true;
  return std::any_of(bursts.begin(), bursts.end(), [](const auto& b) { return b->next < b->shares.size(); });
}

void FlyerManager::OnApplicationPause(bool paused) {
  // Both loops below walk copies: a landing erases from flying, and a done action may add a burst.
  // Icons that already landed through their own pause handler have no callback left, so Land does
  // nothing for them.
  if (!paused || !IsBurstUnderway()) return;
  // Everything of the burst is paid now: the shares not launched yet, then
  // the icons in the air.
  for (const auto& burst : std::vector<std::shared_ptr<Burst>>(bursts)) {
    while (burst->next < burst->shares.size()) burst->callback(burst->shares[burst->next++], nullptr, burst->pack);
  }
  for (const auto& icon : std::vector<platform::Ref<AutoFlyItem>>(flying))
    if (icon) icon->Land();
  // A landing action of a caller may not count its icon; the cash is saved all the same.
  if (reachFlyer != allFlyers) SaveProgress();
}

void FlyerManager::SaveProgress() { GameApplication::Instance()->SaveData(); }
