#include "platform/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/util/Random.h"

namespace platform {

Engine* Engine::current_ = nullptr;

namespace {

std::vector<std::pair<std::string, EngineSystems::Factory>>& SystemFactories() {
  static std::vector<std::pair<std::string, EngineSystems::Factory>> list;
  return list;
}

std::filesystem::path DefaultResources() {
  if (const char* env = std::getenv("LUMAFOX_RESOURCES"); env && *env) return env;
#ifdef LUMAFOX_BUILD_RESOURCES
  if (std::filesystem::is_directory(LUMAFOX_BUILD_RESOURCES)) return LUMAFOX_BUILD_RESOURCES;
#endif
#ifdef LUMAFOX_SOURCE_RESOURCES
  return LUMAFOX_SOURCE_RESOURCES;
#else
  return "resources";
#endif
}

std::filesystem::path DefaultDataDir(const std::string& app) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / app;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / app;
  return std::filesystem::temp_directory_path() / app;
}

}  // namespace

void EngineSystems::Add(std::string name, Factory factory) {
  SystemFactories().emplace_back(std::move(name), std::move(factory));
}

const std::vector<std::pair<std::string, EngineSystems::Factory>>& EngineSystems::All() { return SystemFactories(); }

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (current_) Log::Error("A second engine was created while another one is alive; the newest one is current");
  current_ = this;
  clock_ = options_.clock ? options_.clock : std::make_shared<SystemClock>();
  time_.startMonotonic = clock_->MonotonicSeconds();

  std::filesystem::path res = options_.resourcesDir.empty() ? DefaultResources() : options_.resourcesDir;
  options_.resourcesDir = res;
  settings_ = std::make_unique<ProjectSettings>(ProjectSettings::Load(res / "ProjectSettings.json"));
  time_.fixedDeltaTime = settings_->fixedDeltaTime;

  dataDir_ = options_.dataDir.empty() ? DefaultDataDir(options_.appName) : options_.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);

  preferences_ = options_.inMemoryPreferences ? KeyValueStore::InMemory()
                                              : KeyValueStore::OpenFile(dataDir_ / "preferences.sqlite");
  uint64_t seed = options_.randomSeed ? options_.randomSeed : static_cast<uint64_t>(clock_->UtcMilliseconds());
  random_ = std::make_unique<Random>(seed);

  resources_ = std::make_unique<ResourceCache>(res);
  scenes_ = std::make_unique<SceneLoader>(*this);

  if (options_.createDefaultSystems) {
    for (auto& [name, factory] : EngineSystems::All()) {
      if (auto sys = factory(*this)) AddSystem(std::move(sys));
    }
  }
}

Engine::~Engine() {
  current_ = this;
  Shutdown();
  tearingDown_ = true;
  routines_.StopAll();
  scenes_->DestroyAll();
  routines_.StopAll();
  RunDestroyPoint();
  systems_.clear();
  resources_.reset();
  scenes_.reset();
  if (preferences_) preferences_->Flush();
  preferences_.reset();
  if (current_ == this) current_ = nullptr;
}

const std::filesystem::path& Engine::resourcesDir() const { return options_.resourcesDir; }

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  SortSystems();
}

void Engine::SortSystems() {
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// ---------------------------------------------------------------- lifetime

void Engine::ScheduleDestroy(Object* obj, float delaySeconds) {
  if (!obj || obj->destroyPending_) return;
  if (delaySeconds > 0.0f) {
    DelayedDestroy d;
    d.target.Assign(obj);
    d.at = time_.time + delaySeconds;
    delayed_.push_back(std::move(d));
    return;
  }
  if (auto* t = dynamic_cast<Transform*>(obj); t && t->gameObject() && t->gameObject()->transform() == t) {
    Log::Error("Destroying the transform component is not allowed; destroy the game object instead", obj);
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    // The object and everything below it stop taking part at once. Each marked
    // object is queued on its own, so a child moved out of the tree before the
    // destroy point still goes (a child already marked was queued with its own
    // tree).
    auto mark = [this](auto&& self, GameObject* g) -> void {
      g->destroyPending_ = true;
      for (auto& c : g->components()) c->destroyPending_ = true;
      destroyQueue_.push_back(g);
      for (Transform* child : g->transform()->children())
        if (!child->gameObject()->destroyPending_) self(self, child->gameObject());
    };
    mark(mark, go);
    return;
  }
  obj->destroyPending_ = true;
  destroyQueue_.push_back(obj);
}

void Engine::FollowMarkedParent(GameObject* go) {
  if (!go || go->destroyPending_) return;
  Transform* parent = go->transform_->parent_;
  if (parent && parent->gameObject()->destroyPending_) ScheduleDestroy(go, 0.0f);
}

void Engine::FollowMarkedObject(Component* c) {
  if (c && !c->destroyPending_ && c->gameObject_ && c->gameObject_->destroyPending_) ScheduleDestroy(c, 0.0f);
}

void Engine::TearDown(GameObject* go) {
  // OnDisable while the object is still active, then OnDestroy; children after parents.
  bool wasActive = go->activeInHierarchy_;
  go->activeInHierarchy_ = false;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (wasActive && c->enabledNotified_) {
      c->enabledNotified_ = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    routines_.StopAllFor(c);
    if (c->awakened_ && c->gameObject_ == go) c->OnDestroy();
  }
  auto children = go->transform_->children();
  for (Transform* child : children) TearDown(child->gameObject());
}

void Engine::FreeObject(GameObject* go) {
  auto children = go->transform_->children();
  for (Transform* child : children) FreeObject(child->gameObject());
  for (auto& sys : systems_) {
    for (auto& c : go->components_) sys->OnObjectDestroyed(c.get());
    sys->OnObjectDestroyed(go);
  }
  // Marked again from a hook of this destroy point (placed under a marked
  // parent from its OnDestroy): it goes here, with its tree.
  if (!destroyQueue_.empty())
    std::erase_if(destroyQueue_, [go](Object* o) {
      if (o == go) return true;
      auto* c = dynamic_cast<Component*>(o);
      return c && c->gameObject_ == go;
    });
  Transform* t = go->transform_;
  if (t->parent_) {
    t->parent_->RemoveChild(t);
    t->parent_ = nullptr;
  } else if (go->scene_) {
    std::erase(go->scene_->roots_, go);
  }
  delete go;
}

void Engine::RunDestroyPoint() {
  // Asked for from inside a hook walk (or from a hook run by this destroy
  // point): the walk's raw pointers must stay valid, so the marked objects wait
  // for the next destroy point, which the frame always reaches.
  if (walkDepth_ > 0) return;
  DestroyPointNow();
}

void Engine::DestroyPointNow() {
  HookWalk walk(*this);
  ++destroyPoints_;
  if (!delayed_.empty()) {
    auto due = std::move(delayed_);
    delayed_.clear();
    for (auto& d : due) {
      Object* o = d.target.GetObject();
      if (!o) continue;
      if (time_.time >= d.at || tearingDown_)
        ScheduleDestroy(o, 0.0f);
      else
        delayed_.push_back(std::move(d));
    }
  }
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    // Hooks first, for everything in this batch, then the memory.
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    for (Object* o : queue) {
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        objects.push_back(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        components.push_back(c);
      } else {
        // Plain objects (scenes, resources) are owned elsewhere; their handles die now.
        objects_.Invalidate(o->slot_, o);
      }
    }
    std::unordered_set<GameObject*> batch(objects.begin(), objects.end());
    // A component whose object also goes is handled with its object.
    std::erase_if(components, [&](Component* c) { return c->gameObject_ && batch.count(c->gameObject_) != 0; });
    // Objects whose ancestor is in the batch are torn down and freed with it;
    // the rest (roots of the batch, and marked children moved out of their
    // tree since) on their own.
    std::unordered_set<GameObject*> seen;
    std::erase_if(objects, [&](GameObject* go) {
      if (!seen.insert(go).second) return true;
      for (Transform* p = go->transform_->parent_; p; p = p->parent_)
        if (batch.count(p->gameObject()) != 0) return true;
      return false;
    });
    for (Component* c : components) {
      if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
      }
      routines_.StopAllFor(c);
      if (c->awakened_) c->OnDestroy();
    }
    for (GameObject* go : objects) TearDown(go);
    for (Component* c : components) {
      for (auto& sys : systems_) sys->OnObjectDestroyed(c);
      if (c->gameObject_) c->gameObject_->RemoveComponent(c);
    }
    for (GameObject* go : objects) FreeObject(go);
    // No walk is in progress here; drop the old order so that nothing can
    // read a freed component from it before it is rebuilt.
    ordered_.clear();
    orderDirty_ = true;
  }
  if (scenes_) scenes_->ReleaseUnloadedScenes();
}

// ---------------------------------------------------------------- order

void Engine::RebuildOrder() {
  ordered_.clear();
  auto visit = [&](auto&& self, GameObject* go) -> void {
    for (auto& c : go->components_)
      if (c->hookMask_ != 0) ordered_.push_back(c.get());
    for (Transform* child : go->transform_->children_) self(self, child->gameObject());
  };
  scenes_->ForEachScene([&](Scene* s) {
    for (GameObject* root : s->roots_) visit(visit, root);
  });
  orderDirty_ = false;
}

const std::vector<Component*>& Engine::OrderedComponents() {
  // A walk in progress keeps reading the list it began with (nothing in it is
  // freed until the walk ends); the next walk sees the new order.
  if (orderDirty_ && walkDepth_ == 0) RebuildOrder();
  return ordered_;
}

void Engine::ForEachComponent(const std::function<void(Component*)>& fn, bool activeOnly) {
  HookWalk walk(*this);
  std::vector<Component*> all;
  auto visit = [&](auto&& self, GameObject* go) -> void {
    if (activeOnly && !go->activeInHierarchy_) return;
    for (auto& c : go->components_) all.push_back(c.get());
    for (Transform* child : go->transform_->children_) self(self, child->gameObject());
  };
  scenes_->ForEachScene([&](Scene* s) {
    for (GameObject* root : s->roots_) visit(visit, root);
  });
  for (Component* c : all) {
    if (c->destroyPending_) continue;
    if (activeOnly && !c->isActiveAndEnabled()) continue;
    fn(c);
  }
}

// ---------------------------------------------------------------- frame

namespace {
inline bool CanTick(const Component* c, uint8_t bit) {
  return (c->hookMask() & bit) && c->started() && !c->IsDestroyPending() && c->gameObject()->activeInHierarchy() &&
         c->enabledSelf();
}
}  // namespace

void Engine::QueueStart(Component* c) { pendingStart_.emplace_back(c); }

void Engine::RunPhaseStart() {
  if (pendingStart_.empty()) return;
  // Components whose Start is due, in the order they became ready.
  auto refs = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& r : refs) {
    auto* c = static_cast<Component*>(r.GetObject());
    if (!c || c->started_ || c->destroyPending_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
    c->started_ = true;
    c->Start();
  }
}

void Engine::RunFixedSteps() {
  time_.fixedAccumulator += time_.deltaTime;
  int steps = 0;
  const double fdt = time_.fixedDeltaTime;
  while (time_.fixedAccumulator + 1e-9 >= fdt && steps < time_.maxFixedSteps) {
    time_.inFixedStep = true;
    routines_.currentTime = time_.time;
    {
      const auto& list = OrderedComponents();
      HookWalk walk(*this);
      for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (CanTick(c, Component::kHookFixedUpdate)) c->FixedUpdate();
      }
      for (auto& sys : systems_) sys->OnFixedStep(time_.fixedDeltaTime);
      for (auto& sys : systems_) sys->OnAfterFixedStep();
    }
    time_.inFixedStep = false;
    time_.fixedTime += fdt;
    time_.fixedAccumulator -= fdt;
    ++steps;
    RunDestroyPoint();
  }
  if (steps == time_.maxFixedSteps && time_.fixedAccumulator > fdt) time_.fixedAccumulator = 0;
}

void Engine::Step(float dt) {
  current_ = this;
  if (dt < 0) dt = 0;
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  routines_.currentFrame = time_.frameCount;
  routines_.currentTime = time_.time;
  routines_.currentUnscaledTime = time_.unscaledTime;

  // Every phase walks its hooks inside a HookWalk: a destroy point asked for
  // from a hook (a scene load, a pause) waits for the one after the phase.

  // 1. Platform events, input, pointer events.
  {
    HookWalk walk(*this);
    for (auto& sys : systems_) sys->OnPlatformEvents();
    for (auto& sys : systems_) sys->OnPointerEvents();
  }
  RunDestroyPoint();

  // 2. Scene activation (unloads free their objects at once; builds walk their
  // own hooks).
  scenes_->ActivatePending();
  RunDestroyPoint();

  // 3. First run.
  {
    HookWalk walk(*this);
    RunPhaseStart();
  }
  RunDestroyPoint();

  // 4. Fixed steps (each followed by its own destroy point).
  RunFixedSteps();

  // 5. Update.
  {
    const auto& list = OrderedComponents();
    HookWalk walk(*this);
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (CanTick(c, Component::kHookUpdate)) c->Update();
    }
  }
  RunDestroyPoint();

  // 6. Routines.
  {
    HookWalk walk(*this);
    routines_.TickFrame(time_.frameCount, time_.time, time_.unscaledTime);
  }
  RunDestroyPoint();

  // 7. Animation.
  {
    HookWalk walk(*this);
    for (auto& sys : systems_) sys->OnAnimate(time_.deltaTime);
  }
  RunDestroyPoint();

  // 8. LateUpdate.
  {
    const auto& list = OrderedComponents();
    HookWalk walk(*this);
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (CanTick(c, Component::kHookLateUpdate)) c->LateUpdate();
    }
  }
  RunDestroyPoint();

  // 9. Rendering.
  {
    HookWalk walk(*this);
    for (auto& sys : systems_) sys->OnRender();
  }
  RunDestroyPoint();

  // 10. End of frame.
  {
    HookWalk walk(*this);
    routines_.TickEndOfFrame(time_.frameCount);
    for (auto& sys : systems_) sys->OnEndOfFrame();
  }
  RunDestroyPoint();
}

// ---------------------------------------------------------------- application events

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  {
    HookWalk walk(*this);
    for (auto& sys : systems_) sys->OnPause(paused);
  }
  ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); }, true);
  if (paused && preferences_) preferences_->Flush();
  RunDestroyPoint();
}

void Engine::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  ForEachComponent([focused](Component* c) { c->OnApplicationFocus(focused); }, true);
  RunDestroyPoint();
}

void Engine::RequestQuit() { quitRequested_ = true; }

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  SetPaused(true);
  ForEachComponent([](Component* c) { c->OnApplicationQuit(); }, true);
  {
    HookWalk walk(*this);
    for (auto& sys : systems_) sys->OnQuit();
  }
  RunDestroyPoint();
  if (preferences_) preferences_->Flush();
}

}  // namespace platform
