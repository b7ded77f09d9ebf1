#pragma once
// Spot the differences: two pictures are shown and the player taps the places
// where they differ. A right tap marks the difference in both pictures and
// sends a sparkle trail to the next free tick of the HUD's tick row; a wrong
// tap flashes a cross for a second. One second after the last trail has
// landed the level is won. There is no way to lose and no limit on wrong taps.
//
// The differences are placed on the first picture; at the begin each is
// cloned under `rootPairPick` (the second picture) and paired with its copy.
#include <vector>

#include "minigame/Game.h"
#include "platform/core/Routine.h"
#include "platform/events/EventInterfaces.h"
#include "platform/render/Camera.h"

namespace SpotTheDifferences {

class GameItem;
class GameCamera;
class HUD;
class PickPoint;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float WIN_TIMER = 1.0f;
  static constexpr float TRAIL_TIMER = 0.5f;

  std::vector<platform::Ref<platform::Camera>> mainCamera;  // kept for the level data; not used
  platform::Ref<platform::Transform> cameraTransform;       // kept for the level data; not used
  int width = 0, height = 0;                                // not used
  platform::Ref<GameCamera> gameCamera;
  platform::Ref<HUD> hud;
  std::vector<platform::Ref<PickPoint>> pickPoints;
  platform::Ref<PickPoint> wrongPickPoint;
  float ticker = 0;
  int rightPickCount = 0;
  int maxRightPick = 0;
  platform::Ref<platform::Transform> rootPairPick;
  platform::Ref<platform::Prefab> trailFXPrefab;
  bool isFinished = false;

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  // Copies every difference into the second picture and pairs each with its copy.
  void CreatePairPick();
  // Counts a found difference and starts its trail from `startPos`.
  void CountRightPick(platform::Vector3 startPos);
  platform::Routine TrailFly(platform::Vector3 from, platform::Vector3 to);
  // Once: the level is finished and the wrong-tap area stops reacting.
  void TriggerFinish();
  void FillProgress(float progress);

  // The trails started, in the order of the taps (landed ones stay where they landed).
  std::vector<platform::Ref<platform::GameObject>> trails;
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// A difference (or, with `isRightPick` false, the wrong-tap area). The UI
// event system calls OnPointerDown when a touch lands on its collider.
class PickPoint : public GameItem, public platform::IPointerDownHandler {
 public:
  static constexpr float WRONG_FLASH_TIME = 1.0f;

  platform::Ref<platform::GameObject> display;
  bool isRightPick = true;
  platform::Ref<PickPoint> pairPick;
  bool isPicked = false;

  bool IsPicked() const { return isPicked; }
  void Fields(platform::FieldVisitor& v) override;
  void OnPointerDown(platform::PointerEventData* eventData) override;
  // Picked for good: shows the mark.
  void SetPick();
  void SetPairPick(PickPoint* pair) { pairPick = pair; }
  // Shows the cross for a second; overlapping flashes end at their own times.
  platform::Routine WrongPick_Coroutine();
};

class TickItem : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::GameObject> tick;
  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void SetTick(bool isTicked);
  bool IsTicked() const;
};

// The row of ticks, one per difference, laid out centred along x under
// `ticksParent` at `spacing` world units.
class HUD : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> Content;
  platform::Ref<platform::Transform> ticksParent;
  platform::Ref<platform::Prefab> tickPrefab;
  std::vector<platform::Ref<TickItem>> items;
  bool isTicksInit = false;
  int tickID = -1;
  float spacing = 0.6f;

  void Fields(platform::FieldVisitor& v) override;
  void InitTicks(int ticksCount);
  platform::Vector3 GetCurrentTickPosition(int id) const;
  // Ticks the next tick; true while ticks remain. Past the end of the row it
  // answers false and changes nothing.
  bool IncreaseTick();
};

class GameCamera : public GameItem {
 public:
  platform::Ref<platform::Camera> mainCamera;
  void Fields(platform::FieldVisitor& v) override;
  // The point of the ground plane (y = 0) under a screen point.
  platform::Vector3 GetGroundPosition(platform::Vector3 screenPos) const;
};

}  // namespace SpotTheDifferences
