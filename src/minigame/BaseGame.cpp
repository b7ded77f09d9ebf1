/*
 * Gates a game's frame hooks by its run state and passes touch events on as typed pointer calls.
 * Start launches a coroutine that sets IDLE, and the hooks stay silent until runState becomes
 * RUNNING; a win or loss silences them again. Pointer events skip this gate and reach RoutePointer
 * in whatever state the game is.
 */
#include "minigame/BaseGame.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace BaseGame {

void BaseGame::ToggleInternalHUD(bool) {}

platform::Routine BaseGame::FirstRun() {
  runState = RunState::IDLE;
  co_await platform::NextFrame{};
}

void BaseGame::BeginGame(bool) { deltaTime = platform::Time::deltaTime(); }
void BaseGame::EndGame(bool) {}
void BaseGame::UpdateGame(float) {}
void BaseGame::FixedUpdateGame(float) {}
void BaseGame::LateUpdateGame(float) {}
void BaseGame::Cleanup() {}
void BaseGame::RoutePointer(PointerKind, platform::BaseEventData*) {}

void BaseGame::SetWin() {
  // The first result stands: a SetLose after a win, or a second SetWin, returns here, so Cleanup
  // is not repeated.
  if (runState != RunState::RUNNING) return;
  runState = RunState::WIN;
  Cleanup();
  platform::Log::Info("WIN!", this);
}

void BaseGame::SetLose() {
  if (runState != RunState::RUNNING) return;
  // Set before Cleanup, so a SetWin or SetLose called from inside an override of it does nothing.
  runState = RunState::LOSE;
  Cleanup();
}

void BaseGame::Start() { StartCoroutine(FirstRun()); }

void BaseGame::Update() {
  // Refreshed even while the game is not running.
  deltaTime = platform::Time::deltaTime();
  if (runState == RunState::RUNNING) UpdateGame(deltaTime);
}

void BaseGame::FixedUpdate() {
  fixedDeltaTime = platform::Time::fixedDeltaTime();
  if (runState == RunState::RUNNING) FixedUpdateGame(fixedDeltaTime);
}

void BaseGame::LateUpdate() {
  float dt = platform::Time::deltaTime();
  // The state is read anew, so a win set during UpdateGame stops this hook too.
  if (runState == RunState::RUNNING) LateUpdateGame(dt);
}

namespace {
void Route(BaseGame& game, BaseGame::PointerKind kind, const platform::MethodArg& arg) {
  platform::BaseEventData* data = nullptr;
  // An argument of another type leaves data null and is still routed, so RoutePointer overrides
  // must accept null.
  if (auto* e = std::get_if<platform::EventDataBase*>(&arg)) data = dynamic_cast<platform::BaseEventData*>(*e);
  game.RoutePointer(kind, data);
}
}  // namespace

// Every kind's game takes the touch surface's bindings by these names.
static auto registerBaseGame =
    platform::Register<BaseGame>("BaseGame.BaseGame")
        .MethodFn("OnPointerDown", [](BaseGame& g, const platform::MethodArg& a) { Route(g, BaseGame::PointerKind::Down, a); })
        .MethodFn("OnPointerUp", [](BaseGame& g, const platform::MethodArg& a) { Route(g, BaseGame::PointerKind::Up, a); })
        .MethodFn("OnDrag", [](BaseGame& g, const platform::MethodArg& a) { Route(g, BaseGame::PointerKind::Drag, a); })
        .Method("SetWin", &BaseGame::SetWin)
        .Method("SetLose", &BaseGame::SetLose);

}  // namespace BaseGame
