#pragma once
// The engine: owns every object, scene, routine and subsystem, and runs one
// frame per `Step(dt)`. Tests create one engine per test and drive it frame by
// frame; the windowed game drives it from the clock.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

class GameObject;
class Component;
class Scene;
class ResourceCache;
class SceneLoader;
class KeyValueStore;
class Random;
class HttpTransport;
struct ProjectSettings;

struct EngineOptions {
  bool headless = true;
  std::filesystem::path resourcesDir;  // empty: LUMAFOX_RESOURCES or the build tree
  std::filesystem::path dataDir;       // empty: $XDG_DATA_HOME/<appName>
  bool inMemoryPreferences = false;    // tests: no preference file
  std::string appName = "lumafox-game";
  std::shared_ptr<Clock> clock;        // empty: the system clock
  uint64_t randomSeed = 0;             // 0: from the clock
  bool createDefaultSystems = true;    // subsystems registered with EngineSystems
  std::shared_ptr<HttpTransport> httpTransport;  // empty: curl
  int systemMemoryMB = 0;               // > 0: reported as the device memory (tests pose as a phone)
};

// A subsystem of the engine (physics, rendering, input, ...). Each hook is one
// slot in the frame; see docs/platform.md for the order.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual const char* SystemName() const = 0;
  virtual void OnPlatformEvents() {}                 // phase 1: window and input events
  virtual void OnPointerEvents() {}                  // phase 1: event system dispatch
  virtual void OnFixedStep(float /*dt*/) {}          // phase 4: physics step
  virtual void OnAfterFixedStep() {}                 // phase 4: queued contact callbacks
  virtual void OnAnimate(float /*dt*/) {}            // phase 7
  virtual void OnRender() {}                         // phase 9
  virtual void OnEndOfFrame() {}                     // phase 10, after end-of-frame routines
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnQuit() {}
  // An object is about to be freed: drop anything that points at it.
  virtual void OnObjectDestroyed(Object* /*obj*/) {}
  // Lower runs first within a phase.
  virtual int order() const { return 0; }
};

// Factories for the subsystems every engine gets. Modules add theirs at
// static-initialisation time.
class EngineSystems {
 public:
  using Factory = std::function<std::unique_ptr<EngineSystem>(class Engine&)>;
  static void Add(std::string name, Factory factory);
  static const std::vector<std::pair<std::string, Factory>>& All();
};

struct TimeState {
  float deltaTime = 0, unscaledDeltaTime = 0;
  double time = 0, unscaledTime = 0;
  float fixedDeltaTime = 0.02f;
  double fixedTime = 0;
  float timeScale = 1.0f;
  int frameCount = 0;
  int maxFixedSteps = 8;
  bool inFixedStep = false;
  double fixedAccumulator = 0;
  double startMonotonic = 0;
};

// Application facts that can change while the game runs.
struct AppState {
  int targetFrameRate = -1;
  int reachability = 2;  // NetworkReachability: reachable by local network
  std::vector<std::string> openedUrls;
  bool openUrlsForReal = false;  // the windowed game hands URLs to the desktop
  int exitCode = 0;              // the process's exit code once the game quits
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current() { return current_; }

  // Runs exactly one frame of `dt` seconds (unscaled).
  void Step(float dt);

  // Application pause, focus and quit. Quitting sends pause first.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  void RequestQuit();
  bool quitRequested() const { return quitRequested_; }
  // Sends the quit hooks (once) and flushes preferences.
  void Shutdown();
  bool paused() const { return paused_; }

  const EngineOptions& options() const { return options_; }
  ObjectTable& objects() { return objects_; }
  TimeState& time() { return time_; }
  Clock& clock() { return *clock_; }
  RoutineScheduler& routines() { return routines_; }
  ResourceCache& resources() { return *resources_; }
  SceneLoader& scenes() { return *scenes_; }
  KeyValueStore& preferences() { return *preferences_; }
  Random& random() { return *random_; }
  const ProjectSettings& settings() const { return *settings_; }
  AppState& app() { return app_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& resourcesDir() const;

  void AddSystem(std::unique_ptr<EngineSystem> system);
  // The first system of type T, or none. Asked many times a frame (every
  // `RenderSystem::Get()`), so the answer is kept per type until a system is
  // added; while the engine is torn down it is looked for afresh each time.
  template <class T>
  T* GetSystem() const {
    const size_t slot = SystemSlot<T>();
    if (!tearingDown_ && slot < systemCache_.size() && systemCache_[slot].known)
      return static_cast<T*>(systemCache_[slot].system);
    T* found = nullptr;
    for (auto& s : systems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    if (!tearingDown_) {
      if (slot >= systemCache_.size()) systemCache_.resize(slot + 1);
      systemCache_[slot] = {true, found};
    }
    return found;
  }

  // ---- object lifetime (used by GameObject, Component and Destroy)
  int32_t NextInstanceId() { return nextInstanceId_++; }
  void ScheduleDestroy(Object* obj, float delaySeconds);
  // An object placed under a parent that is already marked for destruction
  // (created, instantiated or moved there), or a component added to a marked
  // object, is marked too and goes the same way: no further hooks, then
  // OnDisable and OnDestroy at the destroy point, then freed.
  void FollowMarkedParent(GameObject* go);
  void FollowMarkedObject(Component* c);
  void HierarchyChanged() {
    orderDirty_ = true;
    ++hierarchyVersion_;
  }
  // Counts changes to the order of objects and components in the scenes
  // (objects made, components added, parents or siblings changed, scenes
  // loaded): equal values mean the same order.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void QueueStart(Component* c);
  // Runs a destroy point: everything scheduled is torn down and freed. Asked
  // for while hooks are being walked (a scene load from an `Update`, a pause
  // sent from a hook) it does nothing: the objects stay marked, take no part in
  // hooks, and are freed at the next destroy point of the frame.
  void RunDestroyPoint() {
    if (walkDepth_ == 0) DestroyPointNow();
  }
  // True while a phase, a pause, focus or quit broadcast, a scene build or a
  // destroy point is calling hooks; destroy points wait until it ends.
  bool walkingHooks() const { return walkDepth_ > 0; }
  // Marks a stretch of code that calls hooks over objects it holds as raw
  // pointers: no destroy point frees anything inside it.
  class HookWalk {
   public:
    explicit HookWalk(Engine& e) : e_(e) { ++e_.walkDepth_; }
    ~HookWalk() { --e_.walkDepth_; }
    HookWalk(const HookWalk&) = delete;
    HookWalk& operator=(const HookWalk&) = delete;

   private:
    Engine& e_;
  };
  // Calls `fn` for every component in stable order, active or not.
  void ForEachComponent(const std::function<void(Component*)>& fn, bool activeOnly);

  // ---- frame-hook lists
  // For each frame hook (Update, FixedUpdate, LateUpdate) the engine keeps the
  // components that take part in it now, in stable order. A component is
  // entered or dropped at once when it starts, is enabled or disabled, its
  // object is activated or deactivated, or it is marked for destruction; the
  // order is worked out again from the hierarchy after objects are created,
  // moved or reordered. A component that starts taking part while its list is
  // being walked is called in that walk when its place is still ahead.
  void HooksChanged(Component* c);
  void ForgetHooks(Component* c);
  // The components in the list of one frame hook (Component::kHookUpdate, ...), in call order.
  std::vector<Component*> HookList(uint32_t hook);
  // Compares the lists with the objects: empty when they agree, else the first difference.
  std::string CheckHookLists();

  int destroyPointCount() const { return destroyPoints_; }

 private:
  void DestroyPointNow();
  void RunPhaseStart();
  void RunFixedSteps();
  void SyncHookLists();
  void RebuildHookLists();
  template <void (Component::*Hook)()>
  void WalkHookList(int list);
  void NotifyDestroyed(GameObject* go, std::vector<GameObject*>& freed);
  void DeleteTree(GameObject* go);
  void FreeObjects(const std::vector<GameObject*>& roots);
  void TearDown(GameObject* go);
  void SortSystems();

  static Engine* current_;
  EngineOptions options_;
  std::filesystem::path dataDir_;
  ObjectTable objects_;
  TimeState time_;
  std::shared_ptr<Clock> clock_;
  RoutineScheduler routines_;
  std::unique_ptr<ProjectSettings> settings_;
  AppState app_;
  std::unique_ptr<ResourceCache> resources_;
  std::unique_ptr<SceneLoader> scenes_;
  std::unique_ptr<KeyValueStore> preferences_;
  std::unique_ptr<Random> random_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  // GetSystem's answers by type slot (see SystemSlot), emptied when a system is added.
  struct CachedSystem {
    bool known = false;
    void* system = nullptr;
  };
  mutable std::vector<CachedSystem> systemCache_;
  // A small number per system type, given on first use (the same type may get
  // another one in another library: that only costs a second cache entry).
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }

  struct DelayedDestroy {
    RefBase target;
    double at;
  };
  std::vector<Object*> destroyQueue_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<RefBase> pendingStart_;
  struct HookListData {
    // The walk reads `components` straight through; `orders` beside it holds
    // each entry's place in the hierarchy order when the list was built (sorted).
    // An entry whose component stopped taking part holds EmptyEntry() (a hole)
    // until the next compaction.
    std::vector<Component*> components;
    std::vector<uint32_t> orders;
    size_t holes = 0;
    // Entered since the last walk, not yet in place: merged in one pass when
    // the next walk begins, so that activating many objects at once costs one
    // pass over the list.
    std::vector<Component*> pending;
    // Entered while this list is being walked: placed by the walk after the
    // hook that entered them returns (ahead of it: in the list, called in this
    // walk; behind it: pending).
    std::vector<Component*> walkAdds;
    // While the list is walked, the index the walk stops before: the size of
    // the array it holds, dropped to 0 when the walk has something to look at
    // (walk adds, or the array moved). The walk's one test per call is its
    // loop bound.
    size_t walkEnd = 0;
  };
  static constexpr int kHookLists = 3;  // bit i of the frame hooks is list i
  HookListData hookLists_[kHookLists];
  int walkingList_ = -1;  // the list a frame phase is walking, if any
  // Places the walk adds; `next` is the first entry the walk has not called.
  void PlaceWalkAdds(HookListData& list, size_t next);
  // The entry left in a list for a component that stopped taking part.
  static Component* EmptyEntry();
  bool orderDirty_ = true;
  uint64_t hierarchyVersion_ = 0;
  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  int destroyPoints_ = 0;
  int32_t nextInstanceId_ = 1;
  bool tearingDown_ = false;
  int walkDepth_ = 0;
};

}  // namespace platform
