#pragma once
// The base of every level's game component. The level loop begins it, polls
// it each frame for its end, and ends it; the first of win or lose counts.
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/events/EventData.h"

class GameView;

namespace BaseGame {

class BaseGame : public platform::MonoBehaviour {
 public:
  enum class RunState : int32_t { IDLE = -2, RUNNING = -1, WIN = 0, LOSE = 1 };

  float deltaTime = 0;
  float fixedDeltaTime = 0;
  platform::Ref<GameView> gameView;
  RunState runState = RunState::WIN;
  std::function<void(const std::string&)> dialogTriggerAction;

  // ---- operations the level loop and the kinds override
  virtual void ToggleInternalHUD(bool isVisible);
  virtual platform::Routine FirstRun();
  virtual void BeginGame(bool isRefresh);
  virtual void EndGame(bool isRefresh);
  virtual void UpdateGame(float dt);
  virtual void FixedUpdateGame(float dt);
  virtual void LateUpdateGame(float dt);
  virtual void Cleanup();

  void SetWin();
  void SetLose();
  bool HasEnd() const { return runState == RunState::WIN || runState == RunState::LOSE; }
  bool HasWon() const { return runState == RunState::WIN; }
  bool HasLost() const { return runState == RunState::LOSE; }
  float GetDeltaTime() const { return deltaTime; }
  float GetFixedDeltaTime() const { return fixedDeltaTime; }
  // Defined with the in-game view, which the level loop brings.
  void SetGameView(GameView* view);
  void SetDialogAction(std::function<void(const std::string&)> action) { dialogTriggerAction = std::move(action); }

  // Content bindings of a level's touch surface reach the game through here.
  enum class PointerKind { Down, Up, Drag };
  virtual void RoutePointer(PointerKind kind, platform::BaseEventData* data);

  // ---- engine hooks: the frame driving
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
};

}  // namespace BaseGame
