#pragma once
// The controller of a pin level: it counts the girls reached and plays the
// win camera, plays the zoom camera of a catch, keeps the level's characters
// and pins and tells them when pins move and stop, owns the pooled effects,
// figures and poison bottles, and drives the swipe cutter that cuts ropes.
#include "platform/math/Rect.h"
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/pool/GameObjectPool.h"
#include "games/pullthepin/core/GameItem.h"
#include "minigame/Game.h"
#include "platform/core/Resources.h"
#include "platform/math/Math.h"

class HandTutorialPath;

namespace platform {
class Camera;
class TrailRenderer;
}  // namespace platform

namespace PullThePinGame {

class Character;
class Pin;
class RopeItem;

// What a character is to the level: a girl to reach, a bad boy, or the hero.
enum class ROLE : int32_t { GIRL = 0, BAD_BOY = 1, GUY = 2 };

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  using Base = ::BaseGame::Game<Game, GameItem>;

  static constexpr float WinSize = 2.5f;   // orthographic size at the end of the win camera
  static constexpr float WIN_TIMER = 0.5f; // seconds of a camera move
  static constexpr int32_t MAX_BG = 10;    // background variants drawn from

  // ---- set by the level scene
  std::vector<platform::Ref<platform::Camera>> mainCamera;
  platform::Ref<platform::Transform> cameraTransform;
  // ---- camera rest pose, taken at BeginGame
  platform::Vector3 defaultCamPos;
  platform::Vector3 defaultCamAngle;
  std::vector<float> defaultOthorSize;
  platform::Vector3 camDest;
  platform::Vector3 camOffset{0.0f, 0.5f, 0.0f};
  // ---- set by the level scene
  platform::Ref<platform::Transform> charactersParent;
  platform::Ref<platform::Transform> pinsParent;
  platform::Ref<platform::Prefab> hitFXPrefab, smokeFXPrefab, explosionFXPrefab;
  platform::Ref<platform::Prefab> duckPref, fatGuyPref;
  platform::Ref<platform::Prefab> cutterObj;
  platform::Ref<platform::Prefab> poisonPrefab;
  platform::Ref<HandTutorialPath> tutorial;  // optional
  // ---- pools, made at BeginGame or on first request
  std::unique_ptr<LumaFox::GameObjectPool> duckPool, fatGuyPool, hitFXPool, poisonPool, explosionPool, smokeFXPool;
  // ---- the level, collected at BeginGame
  std::vector<platform::Ref<Character>> characters;
  std::vector<platform::Ref<Pin>> pins;
  int32_t target = 0;
  int32_t maxTarget = 0;
  bool isTriggerWinCamera = false;
  bool isTriggerZoomCamera = false;
  float ticker = 0.0f;  // shared by the win and the zoom camera
  int32_t treasureSpawnerCount = 0;
  int32_t randomizeBGID = 0;
  std::vector<int32_t> badBoyIDArray{0, 1, 2};
  int32_t badBoyArrayIndex = 0;
  bool isTouchDown = false;
  platform::Ref<platform::TrailRenderer> cutter;
  std::vector<platform::Ref<RopeItem>> ropesItem;
  bool shouldLose = false;  // level-wide: a figure stood for a girl or the hero
  int32_t cameraCount = 0;

  // ---- framework overrides
  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;
  void UpdateGame(float dt) override;
  void OnDestroy() override;
  void ProcessPointerDown(platform::PointerEventData* data) override;
  void ProcessPointerUp(platform::PointerEventData* data) override;
  void ProcessDrag(platform::PointerEventData* data) override;

  // ---- called by the items
  void CheckTarget(platform::Vector3 winPos);
  void TriggerZoomCam(platform::Vector3 zoomPos);
  void TriggerPinRunning();
  void TriggerPinAction();
  void TriggerUnlockedPins();
  void TriggerLockedPins();
  // Some pin of the level is sliding towards its target.
  bool AnyPinRunning() const;
  void DismissTutorial();
  void StopMovingAllCharaters();
  void SetCharacterParent(platform::Transform* node);
  // The next shuffled bad-boy variant; wraps round after the third.
  int32_t GetRandomBadBoyID();
  void GenerateHitFXAt(platform::Vector3 pos);
  void GenerateSmokeFXAt(platform::Vector3 pos);
  void GenerateExplosionFXAt(platform::Vector3 pos);
  void GenerateDeadFXAt(platform::Vector3 pos);
  void TriggerLaserAmbience();
  void StopLaserAmbience();
  void InitializeExplosionPool();
  void InitializeDuckPool();
  void InitializePoisonPool();
  void InitializeFatGuyPool();
  void SpawnDuckAt(platform::Vector3 position, platform::Quaternion rotation, bool shouldLose);
  // Makes the fat-guy pool itself when nothing asked for it before.
  void SpawnFatGuyAt(platform::Vector3 position, platform::Quaternion rotation, bool shouldLose);
  void ThrowPoison(platform::Vector3 position, platform::Vector3 direction, platform::GameObject* thrower);
  void AddRopeItem(RopeItem* rope);
  void CheckRopeItemCut(platform::Vector3 from, platform::Vector3 to);
  void CountTreasureSpawner();
  void CountTarget();
  void InitCameras();
  void GenerateCutter();
  void CheckAllTreasureFallen();
  int32_t RandomizeID() const { return randomizeBGID; }

  // ---- pool returns
  void OnHitFXLifeEnd(platform::GameObject* obj);
  void OnSmokeFXLifeEnd(platform::GameObject* obj);
  void OnExplosionFXEnd(platform::GameObject* obj);
  void OnDuckEndAnimation(platform::GameObject* obj);
  void OnFatGuyEndAnimation(platform::GameObject* obj);
  void DeactivePoison(platform::GameObject* obj);
  void OnFXLifeEnd(platform::GameObject* obj);

  void Fields(platform::FieldVisitor& v) override;

 public:
  // The level's frame: what the level camera shows at its rest position (the
  // first of `mainCamera`, as it stood at BeginGame). Empty without a camera.
  platform::Rect LevelFrame() const;
  // Whether a world point lies in the frame; everywhere when there is no frame.
  bool InLevelFrame(platform::Vector2 world) const;
  // A figure stands for a girl or the hero, or a character's loss is under way:
  // the win camera then ends without a win.
  bool LosingUnderWay() const;

 private:
  // One step of the running camera move; true once it has arrived.
  bool CameraStep(float dt);
  void PlayFX(LumaFox::GameObjectPool* pool, platform::Vector3 pos, void (Game::*onEnd)(platform::GameObject*));
  void SpawnFigure(LumaFox::GameObjectPool* pool, platform::Vector3 position, platform::Quaternion rotation,
                   bool shouldLose, void (Game::*onEnd)(platform::GameObject*));
  // The world point under a pointer, on the plane z = 0.
  platform::Vector3 PointerWorld(platform::PointerEventData* data, bool pressPoint) const;
};

}  // namespace PullThePinGame
