/*
 * Turns taps into marked pairs, flying trails and ticks, then wins the level after a short delay.
 * PickPoint::OnPointerDown marks the tapped point and its pair, and passes the position to
 * Game::CountRightPick, which starts one TrailFly coroutine per counted tap. When a trail lands it
 * advances the HUD's tick row and checks the tap count, and isFinished then lets UpdateGame run
 * the win timer. Game::BeginGame has to come first, since it pairs the points and lays out the
 * ticks that the trails fly to.
 */
#include "games/spotthedifferences/SpotTheDifferences.h"

#include <cmath>

#include "minigame/GroundPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/math/Plane.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "views/GameView.h"

namespace SpotTheDifferences {

namespace {

using platform::Vector3;

void Sound(LumaFox::ExSoundIDs id) {
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(id);
}

// The step a trail moves by when the frame reports no time (a paused or
// first frame): without it the trail would never land.
constexpr float FALLBACK_STEP = 1.0f / 60.0f;

}  // namespace

// ------------------------------------------------------------------ Game

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("mainCamera", mainCamera)("cameraTransform", cameraTransform)("width", width)("height", height)(
      "gameCamera", gameCamera)("hud", hud)("pickPoints", pickPoints)("wrongPickPoint", wrongPickPoint)(
      "rootPairPick", rootPairPick)("trailFXPrefab", trailFXPrefab);
}

// The total is taken from pickPoints, which CreatePairPick leaves unchanged: the clones are not
// added to the list, so a pair counts as one difference and gets one tick.
void Game::BeginGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  maxRightPick = static_cast<int>(pickPoints.size());
  if (maxRightPick == 0)
    platform::Log::Error("Spot the differences: the level has no differences to find; it cannot be won", this);
  CreatePairPick();
  if (HUD* h = hud.get()) h->InitTicks(maxRightPick);
}

void Game::CreatePairPick() {
  if (!rootPairPick && !pickPoints.empty())
    platform::Log::Error("Spot the differences: the level has no second picture (rootPairPick); the copies go to the scene root",
                         this);
  for (auto& ref : pickPoints) {
    PickPoint* pick = ref.get();
    if (!pick) continue;
    PickPoint* copy = platform::Instantiate(pick, rootPairPick.get());
    if (!copy) continue;
    AddObject(copy);
    // Linked both ways, so that a tap on either picture can mark the other.
    pick->pairPick = copy;
    copy->pairPick = pick;
  }
}

void Game::CountRightPick(Vector3 startPos) {
  // The index is read before the count goes up: the first tap flies to tick 0, the third to tick
  // 2. The target position is fixed here, at the tap.
  const int i = rightPickCount;
  rightPickCount += 1;
  if (HUD* h = hud.get()) StartCoroutine(TrailFly(startPos, h->GetCurrentTickPosition(i)));
}

// Flies in equal steps, using the frame time read once at the start. At 1/60 s, TRAIL_TIMER / step
// is 30, so each pass covers a thirtieth of the distance. MoveTowards stops at the target, so a
// pass more from rounding does no harm. Without a trail object the same waits still run, and the
// tick still comes on time.
platform::Routine Game::TrailFly(Vector3 from, Vector3 to) {
  platform::GameObject* trail = nullptr;
  if (trailFXPrefab) trail = platform::Instantiate(trailFXPrefab.get(), from, platform::Quaternion::identity(), transform());
  if (trail) trails.push_back(trail);
  float step = platform::Time::deltaTime();
  // The negated test also catches a NaN. A zero step would leave `elapsed` standing still and the
  // loop would not end.
  if (!(step > 0.0f)) step = FALLBACK_STEP;
  const float perStep = (to - from).magnitude() / (TRAIL_TIMER / step);
  float elapsed = 0;
  Vector3 at = from;
  do {
    elapsed += step;
    at = Vector3::MoveTowards(at, to, perStep);
    if (trail) trail->transform()->SetPosition(at);
    co_await platform::Seconds{step};
  } while (elapsed <= TRAIL_TIMER);
  if (HUD* h = hud.get()) h->IncreaseTick();
  // Compares taps, not landed trails. With 5 differences, if the fifth is tapped while the fourth
  // trail is still flying, the fourth landing already finishes the level and the fifth landing is
  // stopped by the guard in TriggerFinish.
  if (rightPickCount >= maxRightPick) TriggerFinish();
}

// Setting isFinished starts the timer in UpdateGame, and isPicked on the wrong-tap area makes its
// OnPointerDown return early.
void Game::TriggerFinish() {
  if (isFinished) return;
  isFinished = true;
  // Marked directly: the cross is not shown.
  if (PickPoint* wrong = wrongPickPoint.get()) wrong->isPicked = true;
}

void Game::FillProgress(float progress) {
  if (gameView) gameView->FillBar(progress);
}

void Game::UpdateGame(float dt) {
  ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
  // The ticker stands still until TriggerFinish, so WIN_TIMER is measured from the finish and not
  // from the begin of the level.
  if (!isFinished) return;
  ticker += dt;
  if (ticker >= WIN_TIMER) SetWin();
}

// ------------------------------------------------------------------ PickPoint

void PickPoint::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("isRightPick", isRightPick)("pairPick", pairPick)("isPicked", isPicked);
}

// Pointer ids above 0 (further fingers) are ignored; 0 and negative ids pass. The wrong-tap area
// does not set isPicked here, so it can be tapped again at once.
void PickPoint::OnPointerDown(platform::PointerEventData* eventData) {
  if (!eventData || eventData->pointerId > 0) return;
  if (isPicked) return;
  if (!isRightPick) {
    // The cross shows where the finger landed (the area covers both pictures).
    if (display && eventData->pointerCurrentRaycast.gameObject) {
      const Vector3 hit = eventData->pointerCurrentRaycast.worldPosition;
      const Vector3 at = display->transform()->position();
      // Only x and y follow the finger. The cross keeps its own z, and so its depth relative to
      // the pictures.
      display->transform()->SetPosition({hit.x, hit.y, at.z});
    }
    StartCoroutine(WrongPick_Coroutine());
    return;
  }
  SetPick();
  // SetPick is called on the pair directly and not through its OnPointerDown, so the difference is
  // counted once. Both now have isPicked set, so a later tap on either one does nothing.
  if (PickPoint* pair = pairPick.get()) pair->SetPick();
  Sound(LumaFox::ExSoundIDs::SFX_PICKUP);
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Selection);
  if (Game* g = game.get()) g->CountRightPick(transform()->position());
}

void PickPoint::SetPick() {
  isPicked = true;
  if (display) display->SetActive(true);
}

platform::Routine PickPoint::WrongPick_Coroutine() {
  if (display) display->SetActive(true);
  Sound(LumaFox::ExSoundIDs::SFX_CLANK);
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Error);
  co_await platform::Seconds{WRONG_FLASH_TIME};
  if (display) display->SetActive(false);
}

// ------------------------------------------------------------------ HUD

void TickItem::Fields(platform::FieldVisitor& v) { v("tick", tick); }

void TickItem::Awake() { SetTick(false); }

// The state lives in the tick object's active flag, which IsTicked reads back; without a tick
// object, IsTicked answers false.
void TickItem::SetTick(bool isTicked) {
  if (tick) tick->SetActive(isTicked);
}

bool TickItem::IsTicked() const { return tick && tick->activeSelf(); }

void HUD::Fields(platform::FieldVisitor& v) {
  v("Content", Content)("ticksParent", ticksParent)("tickPrefab", tickPrefab)("spacing", spacing);
}

// The row is built once; a later call only sets tickID back to 0. The flag is set before the
// template check, so a missing template is logged a single time.
void HUD::InitTicks(int ticksCount) {
  tickID = 0;
  if (isTicksInit) return;
  isTicksInit = true;
  items.clear();
  if (!tickPrefab || !ticksParent) {
    platform::Log::Error("Spot the differences: the HUD has no tick template or tick row", this);
    return;
  }
  for (int i = 0; i < ticksCount; ++i) {
    platform::GameObject* go = platform::Instantiate(tickPrefab.get(), ticksParent.get());
    if (!go) continue;
    // Centres the row on the parent: 4 ticks at 0.6 spacing stand at -0.9, -0.3, 0.3 and 0.9.
    const float x = (static_cast<float>(i) - static_cast<float>(ticksCount - 1) * 0.5f) * spacing;
    go->transform()->SetLocalPosition({x, 0, 0});
    if (TickItem* t = go->GetComponent<TickItem>()) items.push_back(t);
  }
}

// An index outside the row, or an empty entry, falls back to the row's parent and then to the HUD
// itself, so a trail still has somewhere to fly.
Vector3 HUD::GetCurrentTickPosition(int id) const {
  if (id < 0 || id >= static_cast<int>(items.size()) || !items[static_cast<size_t>(id)])
    return ticksParent ? ticksParent->position() : transform()->position();
  return items[static_cast<size_t>(id)]->transform()->position();
}

// Ticks fill in the order trails land, whichever index each one flew to. A row of 3 answers true,
// true, false. Before InitTicks tickID is -1, and the call answers true without ticking anything.
bool HUD::IncreaseTick() {
  if (tickID < 0) return true;
  const int count = static_cast<int>(items.size());
  if (tickID >= count) return false;
  if (TickItem* t = items[static_cast<size_t>(tickID)].get()) t->SetTick(true);
  tickID += 1;
  return tickID < count;
}

// ------------------------------------------------------------------ GameCamera

void GameCamera::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("mainCamera", mainCamera);
}

Vector3 GameCamera::GetGroundPosition(Vector3 screenPos) const {
  // The camera set on this item comes first, the scene's main camera second. The z of the screen
  // point is dropped.
  platform::Camera* cam = mainCamera ? mainCamera.get() : platform::Camera::main();
  return ::BaseGame::GroundPointUnder(cam, {screenPos.x, screenPos.y});
}

static auto registerGame = platform::Register<Game>("SpotTheDifferences.Game");
static auto registerPick = platform::Register<PickPoint>("SpotTheDifferences.PickPoint");
static auto registerHud = platform::Register<HUD>("SpotTheDifferences.HUD");
static auto registerTick = platform::Register<TickItem>("SpotTheDifferences.TickItem");
static auto registerCamera = platform::Register<GameCamera>("SpotTheDifferences.GameCamera");

}  // namespace SpotTheDifferences
