/*
 * Runs one pin level from start to result. BeginGame records the camera's rest pose, builds the
 * effect pools and gathers the characters and pins; after that the items report events here and
 * the game passes them on. Reaching enough girls starts a camera move that UpdateGame advances,
 * and the win is declared on its arrival unless a loss is under way. A loss comes from the last
 * treasure spawner reporting in, or from the end of a spawned figure. Effects, figures and bottles
 * are taken from pools and go back through end callbacks. Pointer input drags a cutter whose path
 * is tested against the ropes.
 */
#include "games/pullthepin/core/Game.h"

#include <algorithm>

#include "foundation/MathUtils.h"
#include "foundation/pool/ParticleSystemLifeCheck.h"
#include "games/pullthepin/badboys/Bullet.h"
#include "games/pullthepin/badboys/SubChar.h"
#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/Pin.h"
#include "games/pullthepin/core/PointerWorld.h"
#include "games/pullthepin/liquids/LiquidSpawner.h"
#include "games/pullthepin/pieces/RopeItem.h"
#include "minigame/helpers/EmojiHandler.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/util/Random.h"

namespace PullThePinGame {

using platform::GameObject;
using platform::Quaternion;
using platform::Ref;
using platform::Vector3;

namespace {

// Every pool of the level starts with one copy made in advance.
constexpr int32_t kPoolCopies = 1;

// A missing prefab gives a null pool. PlayFX, SpawnFigure and ThrowPoison all return on a null
// pool, so a level without that prefab goes on without the effect.
std::unique_ptr<LumaFox::GameObjectPool> MakePool(platform::Prefab* prefab, platform::Transform* parent) {
  if (!prefab) return nullptr;
  return std::make_unique<LumaFox::GameObjectPool>(prefab, kPoolCopies, parent);
}

// Starts fast and slows towards the end: 0.5 gives 0.75. An input of exactly 1 gives exactly 1,
// which CameraStep relies on to detect arrival.
float EaseOutQuad(float s) { return s * (2.0f - s); }

}  // namespace

// ---------------------------------------------------------------- the level

void Game::BeginGame(bool isRefresh) {
  if (platform::Engine* e = platform::Engine::Current()) randomizeBGID = e->random().Range(0, MAX_BG);
  LumaFox::MathUtils::ShuffleIntegerArray(badBoyIDArray);
  // Items begin here, so they may already ask for pools and the drawn ids.
  Base::BeginGame(isRefresh);
  InitCameras();
  isTriggerWinCamera = false;
  CountTreasureSpawner();
  platform::Transform* self = transform();
  smokeFXPool = MakePool(smokeFXPrefab.get(), self);
  hitFXPool = MakePool(hitFXPrefab.get(), self);
  explosionPool = MakePool(explosionFXPrefab.get(), self);
  // Emptied before collecting, so a second BeginGame does not list the same characters and pins
  // twice.
  characters.clear();
  pins.clear();
  if (charactersParent)
    for (Character* c : charactersParent->GetComponentsInChildren<Character>()) characters.emplace_back(c);
  if (pinsParent)
    for (Pin* p : pinsParent->GetComponentsInChildren<Pin>()) pins.emplace_back(p);
  // Must follow the collecting loops, because it looks for girls in the characters list.
  CountTarget();
  if (tutorial) tutorial->TriggerTutorial();
}

void Game::EndGame(bool isRefresh) { Base::EndGame(isRefresh); }

void Game::OnDestroy() {
  Base::OnDestroy();
  characters.clear();
  pins.clear();
}

void Game::InitCameras() {
  if (cameraTransform) {
    defaultCamPos = cameraTransform->position();
    defaultCamAngle = cameraTransform->localEulerAngles();
  }
  cameraCount = static_cast<int32_t>(mainCamera.size());
  // Sizes share their index with mainCamera; an empty camera slot keeps 0 so that the later ones
  // still line up. A filled list is also what tells LevelFrame that the rest pose has been taken.
  defaultOthorSize.assign(mainCamera.size(), 0.0f);
  for (size_t i = 0; i < mainCamera.size(); ++i)
    if (platform::Camera* cam = mainCamera[i].get()) defaultOthorSize[i] = cam->orthographicSize;
}

void Game::CountTreasureSpawner() {
  treasureSpawnerCount = 0;
  for (auto& ref : gameItems) {
    // The cast gives null for an empty reference as well as for another kind of item, so one test
    // covers both.
    auto* spawner = dynamic_cast<Water2D::LiquidSpawner*>(ref.get());
    if (spawner && spawner->dropType == Water2D::DROP_TYPE::PAPER) ++treasureSpawnerCount;
  }
}

void Game::CountTarget() {
  for (auto& ref : characters)
    if (Character* c = ref.get(); c && c->GetRole() == ROLE::GIRL) ++maxTarget;
}

// Called once per spawner that has run out: with two PAPER spawners counted, the second call loses
// the level.
void Game::CheckAllTreasureFallen() {
  --treasureSpawnerCount;
  if (treasureSpawnerCount <= 0) SetLose();
}

// ---------------------------------------------------------------- cameras

void Game::UpdateGame(float dt) {
  Base::UpdateGame(dt);
  // The win camera is looked at first: it takes over a running zoom.
  if (isTriggerWinCamera) {
    // The step that takes ticker to WIN_TIMER is also the one that returns true, so later frames
    // fail the first test and SetWin is not repeated. CameraStep stands before LosingUnderWay so
    // that the camera still finishes its move during a loss. The loss is checked on arrival, so
    // one that begins during the half second still stops the win.
    if (ticker < WIN_TIMER && CameraStep(dt) && !LosingUnderWay()) SetWin();
  } else if (isTriggerZoomCamera) {
    if (ticker < WIN_TIMER) CameraStep(dt);
  }
}

// Each frame is worked out from the stored rest values, not from the last frame, so the path does
// not depend on the frame rate. At ticker 0.25, s is 0.5 and t is 0.75: a camera of size 5 then
// stands at 5 + (2.5 - 5) * 0.75 = 3.125. Capping s at 1 keeps a long frame from overshooting.
bool Game::CameraStep(float dt) {
  ticker += dt;
  const float s = std::min(2.0f * ticker, 1.0f);
  const float t = EaseOutQuad(s);
  if (cameraTransform) {
    cameraTransform->SetPosition(Vector3::LerpUnclamped(defaultCamPos, camDest, t));
    cameraTransform->SetLocalEulerAngles(Vector3::LerpUnclamped(defaultCamAngle, Vector3::zero(), t));
  }
  const int32_t count = std::min<int32_t>(cameraCount, static_cast<int32_t>(mainCamera.size()));
  for (int32_t i = 0; i < count; ++i) {
    platform::Camera* cam = mainCamera[i].get();
    if (!cam || i >= static_cast<int32_t>(defaultOthorSize.size())) continue;
    cam->orthographicSize = defaultOthorSize[i] + (WinSize - defaultOthorSize[i]) * t;
  }
  return t >= 1.0f;
}

bool Game::LosingUnderWay() const {
  if (shouldLose) return true;
  for (const auto& c : characters)
    if (Character* ch = c.get(); ch && ch->IsLosing()) return true;
  return false;
}

// Counts calls, not distinct girls, so a girl must report once. With maxTarget 2 the first call
// just counts and the second starts the camera; calls after that are ignored, which keeps the
// camera on the girl that completed the count. The depth comes from the rest pose, so the move
// changes x and y alone.
void Game::CheckTarget(Vector3 winPos) {
  if (isTriggerWinCamera) return;
  ++target;
  if (target < maxTarget) return;
  isTriggerWinCamera = true;
  camDest = {winPos.x + camOffset.x, winPos.y + camOffset.y, defaultCamPos.z};
}

// The first catch decides where the zoom goes; later ones are ignored because the flag stays set.
void Game::TriggerZoomCam(Vector3 zoomPos) {
  if (isTriggerZoomCamera) return;
  isTriggerZoomCamera = true;
  camDest = {zoomPos.x + camOffset.x, zoomPos.y + camOffset.y, defaultCamPos.z};
}

// ---------------------------------------------------------------- broadcasts

void Game::TriggerPinRunning() {
  // The size is read again on each round, so a callback that adds to the list leaves no dangling
  // iterator, as a range loop could.
  for (size_t i = 0; i < characters.size(); ++i)
    if (Character* c = characters[i].get()) c->TriggerPinRunning();
}

// A pin calls this when it arrives. Side rays are cast last, after the characters have heard of
// the finish and the pins have judged their paths again. A held tap can start another pin during
// that judging, so TriggerPinRunning may reach the characters before their rays are cast.
void Game::TriggerPinAction() {
  TriggerUnlockedPins();
  for (size_t i = 0; i < characters.size(); ++i)
    if (Character* c = characters[i].get()) c->ForceRayCastBothSide();
}

// Characters come before pins because TriggerUnlocked may set a pin sliding at once. In the other
// order the characters would hear of the new run first and of the old finish after it.
void Game::TriggerUnlockedPins() {
  for (size_t i = 0; i < characters.size(); ++i)
    if (Character* c = characters[i].get()) c->TriggerPinFinish();
  for (size_t i = 0; i < pins.size(); ++i)
    if (Pin* p = pins[i].get()) p->TriggerUnlocked();
}

void Game::TriggerLockedPins() {
  DismissTutorial();
  for (size_t i = 0; i < pins.size(); ++i)
    if (Pin* p = pins[i].get()) {
      p->DropHeldTap();
      // A pin already sliding or springing back keeps its state and completes its move. The lock
      // lasts until the next TriggerUnlockedPins, which makes a pin with a free path ACTIVE again.
      if (p->GetState() == Pin::STATE::ACTIVE) p->SetState(Pin::STATE::LOCKED);
    }
}

// A pin in GO_BACK does not count. Pin::SetState stores the new state before it broadcasts, so an
// arriving pin no longer counts itself here.
bool Game::AnyPinRunning() const {
  for (size_t i = 0; i < pins.size(); ++i)
    if (const Pin* p = pins[i].get(); p && p->GetState() == Pin::STATE::RUNNING) return true;
  return false;
}

void Game::DismissTutorial() {
  if (tutorial) tutorial->Dismiss();
}

void Game::StopMovingAllCharaters() {
  for (auto& ref : characters)
    if (Character* c = ref.get()) c->SetSpeed(0.0f);
}

// Changes the parent alone; the node is not added to the characters list, so the broadcasts do not
// reach it through this call.
void Game::SetCharacterParent(platform::Transform* node) {
  if (!node || !charactersParent || node->parent() == charactersParent.get()) return;
  node->SetParent(charactersParent.get(), true);
}

// The chance lies in the shuffle at BeginGame; this just walks the list. Shuffled to 2, 0, 1, the
// calls give 2, 0, 1, 2. The index is held at 0 or above before the cast, since a negative one
// would turn into a huge size_t.
int32_t Game::GetRandomBadBoyID() {
  if (badBoyIDArray.empty()) return 0;
  // More spawners than variants: the list comes round again.
  const size_t index = static_cast<size_t>(std::max(badBoyArrayIndex, 0)) % badBoyIDArray.size();
  badBoyArrayIndex = static_cast<int32_t>((index + 1) % badBoyIDArray.size());
  return badBoyIDArray[index];
}

// ---------------------------------------------------------------- effects

void Game::PlayFX(LumaFox::GameObjectPool* pool, Vector3 pos, void (Game::*onEnd)(GameObject*)) {
  if (!pool) return;
  auto* fx = pool->Get<LumaFox::ParticleSystemLifeCheck>();
  if (!fx) return;
  // Position and end callback are both set before Play, so the effect starts in the right place
  // and can be returned however short it is.
  fx->transform()->SetPosition(pos);
  fx->gameObject()->SetActive(true);
  // The callback holds a Ref and tests it, so an effect that ends after the game is gone calls
  // nothing. onEnd must belong to the pool the object came from.
  Ref<Game> self(this);
  fx->ItemStoppedCallback = [self, onEnd](GameObject* go) {
    if (Game* g = self.get()) (g->*onEnd)(go);
  };
  fx->Play();
}

void Game::GenerateHitFXAt(Vector3 pos) { PlayFX(hitFXPool.get(), pos, &Game::OnHitFXLifeEnd); }
void Game::GenerateSmokeFXAt(Vector3 pos) { PlayFX(smokeFXPool.get(), pos, &Game::OnSmokeFXLifeEnd); }
void Game::GenerateExplosionFXAt(Vector3 pos) { PlayFX(explosionPool.get(), pos, &Game::OnExplosionFXEnd); }
void Game::GenerateDeadFXAt(Vector3) {}
void Game::TriggerLaserAmbience() {}
void Game::StopLaserAmbience() {}

void Game::OnHitFXLifeEnd(GameObject* obj) {
  if (hitFXPool) hitFXPool->Deactive(obj);
}
void Game::OnSmokeFXLifeEnd(GameObject* obj) {
  if (smokeFXPool) smokeFXPool->Deactive(obj);
}
void Game::OnExplosionFXEnd(GameObject* obj) {
  if (explosionPool) explosionPool->Deactive(obj);
}
void Game::OnFXLifeEnd(GameObject*) {}

// ---------------------------------------------------------------- pools on demand

void Game::InitializeExplosionPool() {
  if (!explosionPool) explosionPool = MakePool(explosionFXPrefab.get(), transform());
}
// SpawnDuckAt does not make this pool, so an item that may spawn a duck has to call this first.
// Without the pool no figure appears and shouldLose is not raised. Repeated calls keep the first
// pool.
void Game::InitializeDuckPool() {
  if (!duckPool) duckPool = MakePool(duckPref.get(), transform());
}
// ThrowPoison does nothing until this has been called, so a thrower must ask for the pool
// beforehand.
void Game::InitializePoisonPool() {
  if (!poisonPool) poisonPool = MakePool(poisonPrefab.get(), transform());
}
void Game::InitializeFatGuyPool() {
  if (!fatGuyPool) fatGuyPool = MakePool(fatGuyPref.get(), transform());
}

// ---------------------------------------------------------------- figures and poison

void Game::SpawnFigure(LumaFox::GameObjectPool* pool, Vector3 position, Quaternion rotation, bool lose,
                       void (Game::*onEnd)(GameObject*)) {
  if (!pool) return;
  SubChar* figure = pool->Get<SubChar>();
  if (!figure) return;
  figure->transform()->SetPosition(position);
  if (figure->display) figure->display->SetRotation(rotation);
  // From here on the win camera can no longer win, though SetLose waits for the figure's end
  // callback. A later figure with lose false leaves the flag raised.
  if (lose) shouldLose = true;
  Ref<Game> self(this);
  figure->subCharDisableEvent = [self, onEnd](GameObject* go) {
    if (Game* g = self.get()) (g->*onEnd)(go);
  };
  AddObject(figure);
  figure->gameObject()->SetActive(true);
  if (figure->emoji) figure->emoji->TriggerEmoji(EmojiHandler::EMOJI::SAD);
}

void Game::SpawnDuckAt(Vector3 position, Quaternion rotation, bool lose) {
  SpawnFigure(duckPool.get(), position, rotation, lose, &Game::OnDuckEndAnimation);
}

void Game::SpawnFatGuyAt(Vector3 position, Quaternion rotation, bool lose) {
  // Nothing asks for this pool ahead of time, so the first figure makes it.
  InitializeFatGuyPool();
  SpawnFigure(fatGuyPool.get(), position, rotation, lose, &Game::OnFatGuyEndAnimation);
}

void Game::OnDuckEndAnimation(GameObject* obj) {
  if (duckPool) duckPool->Deactive(obj);
  // The flag is level-wide: once one figure has raised it, the end of any duck or fat guy brings
  // the loss.
  if (shouldLose) SetLose();
}

void Game::OnFatGuyEndAnimation(GameObject* obj) {
  if (fatGuyPool) fatGuyPool->Deactive(obj);
  if (shouldLose) SetLose();
}

void Game::ThrowPoison(Vector3 position, Vector3 direction, GameObject* thrower) {
  if (!poisonPool) return;
  PoisonBottle* bottle = poisonPool->Get<PoisonBottle>();
  if (!bottle) return;
  // A pooled bottle may still carry the values of its last throw, so position, direction, owner
  // and callback are all written again before it becomes active.
  bottle->transform()->SetPosition(position);
  bottle->SetDirection(direction);
  bottle->SetOwner(thrower);
  bottle->StartFlying();
  Ref<Game> self(this);
  bottle->deactiveObj = [self](GameObject* go) {
    if (Game* g = self.get()) g->DeactivePoison(go);
  };
  AddObject(bottle);
  bottle->gameObject()->SetActive(true);
}

void Game::DeactivePoison(GameObject* obj) {
  if (poisonPool) poisonPool->Deactive(obj);
}

// ---------------------------------------------------------------- rope cutter

void Game::AddRopeItem(RopeItem* rope) {
  if (!rope) return;
  // A rope listed twice would be tested twice for every stretch of a swipe.
  if (std::none_of(ropesItem.begin(), ropesItem.end(), [rope](const Ref<RopeItem>& r) { return r.get() == rope; }))
    ropesItem.emplace_back(rope);
  GenerateCutter();
}

// Runs on each AddRopeItem but builds a single cutter. Without ropes or a template the cutter
// stays null, and the pointer handlers then ignore all input.
void Game::GenerateCutter() {
  if (cutter) return;
  if (!cutterObj) {
    platform::Log::Error("Level data is faulty: the level has ropes but no cutter template", this);
    return;
  }
  GameObject* go = platform::Instantiate(cutterObj.get(), transform());
  if (!go) return;
  cutter = go->GetComponentInChildren<platform::TrailRenderer>(true);
  if (cutter) cutter->gameObject()->SetActive(false);
}

void Game::CheckRopeItemCut(Vector3 from, Vector3 to) {
  for (size_t i = 0; i < ropesItem.size(); ++i)
    if (RopeItem* rope = ropesItem[i].get()) rope->CheckCut(from, to);
}

// Built from the rest pose, so a camera move in progress does not shrink the area that accepts
// touches. A size of 5 with aspect 0.5 around (0, 1) gives x from -2.5 to 2.5 and y from -4 to 6.
platform::Rect Game::LevelFrame() const {
  platform::Camera* cam = mainCamera.empty() ? nullptr : mainCamera.front().get();
  if (!cam) return {};
  // Before BeginGame the camera stands where the scene put it.
  const bool begun = !defaultOthorSize.empty();
  const float halfHeight = begun ? defaultOthorSize.front() : cam->orthographicSize;
  const Vector3 centre = begun ? defaultCamPos : (cameraTransform ? cameraTransform->position() : cam->transform()->position());
  const float halfWidth = halfHeight * cam->aspect();
  return platform::Rect::MinMaxRect(centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight);
}

bool Game::InLevelFrame(platform::Vector2 world) const {
  const platform::Rect frame = LevelFrame();
  if (frame.width <= 0.0f || frame.height <= 0.0f) return true;
  // Points on the border count as inside.
  return world.x >= frame.x && world.x <= frame.x + frame.width && world.y >= frame.y && world.y <= frame.y + frame.height;
}

// Dereferences data without a test, so callers must rule out null first.
Vector3 Game::PointerWorld(platform::PointerEventData* data, bool pressPoint) const {
  return PointerWorldPoint(*data, pressPoint, 0.0f);
}

void Game::ProcessPointerDown(platform::PointerEventData* data) {
  // Only the first finger (0) and the mouse (-1) cut.
  if (!cutter || !data || data->pointerId > 0) return;
  isTouchDown = true;
  cutter->transform()->SetPosition(PointerWorld(data, true));
  // Cleared after the jump to the new press point; otherwise the trail would draw a line from the
  // end of the last swipe.
  cutter->Clear();
  if (!cutter->gameObject()->activeSelf()) cutter->gameObject()->SetActive(true);
}

void Game::ProcessDrag(platform::PointerEventData* data) {
  // The isTouchDown test matters when the cutter is created while a finger is already down: its
  // position is then not a point of this swipe.
  if (!cutter || !data || data->pointerId > 0 || !isTouchDown) return;
  const Vector3 to = PointerWorld(data, false);
  // The cutter still stands at the previous point, so the cut has to be tested before it moves.
  // Testing the whole stretch catches ropes between two events: a drag from x = 0 to x = 2 crosses
  // one at x = 1.
  CheckRopeItemCut(cutter->transform()->position(), to);
  cutter->transform()->SetPosition(to);
}

void Game::ProcessPointerUp(platform::PointerEventData* data) {
  // The trail is left to fade by itself; the next press clears it.
  if (!cutter || !data || data->pointerId > 0) return;
  isTouchDown = false;
}

// ---------------------------------------------------------------- fields

void Game::Fields(platform::FieldVisitor& v) {
  Base::Fields(v);
  // The strings name the values independently of the members, so renaming a member should leave
  // its string alone.
  v("mainCamera", mainCamera)("cameraTransform", cameraTransform)("camOffset", camOffset);
  v("charactersParent", charactersParent)("pinsParent", pinsParent);
  v("hitFXPrefab", hitFXPrefab)("smokeFXPrefab", smokeFXPrefab)("explosionFXPrefab", explosionFXPrefab);
  v("duckPref", duckPref)("fatGuyPref", fatGuyPref)("cutterObj", cutterObj)("poisonPrefab", poisonPrefab);
  v("tutorial", tutorial);
}

// These methods can be looked up by string, which the compiler does not check when one is renamed.
static auto registerGame = platform::Register<Game>("PullThePinGame.Game")
                               .Method("CheckAllTreasureFallen", &Game::CheckAllTreasureFallen)
                               .Method("TriggerPinAction", &Game::TriggerPinAction)
                               .Method("TriggerLockedPins", &Game::TriggerLockedPins)
                               .Method("DismissTutorial", &Game::DismissTutorial);

}  // namespace PullThePinGame
