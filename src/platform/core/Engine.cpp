#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unordered_set>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/ResourceOwners.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/util/Random.h"
#include "lumafox_paths.h"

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
  SceneLoaderHooks sceneHooks;
  sceneHooks.hierarchyChanged = [this] { HierarchyChanged(); };
  sceneHooks.destroyPointDue = [this] { RunDestroyPoint(); };
  sceneHooks.objectBuilt = [this](GameObject* go) { FollowMarkedParent(go); };
  sceneHooks.freeReleasedResources = [this] { FreeReleasedResources(*this); };
  sceneHooks.sceneResourcesGo = [this](const Scene* scene) { ReleaseSceneResourcesNotInUse(*this, scene); };
  scenes_ = std::make_unique<SceneLoader>(*resources_, *settings_, std::move(sceneHooks));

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
  systemCache_.clear();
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
  systemCache_.clear();
}

size_t Engine::NextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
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
      for (auto& c : g->components()) {
        c->destroyPending_ = true;
        c->RefreshHooks();
      }
      destroyQueue_.push_back(g);
      for (Transform* child : g->transform()->children())
        if (!child->gameObject()->destroyPending_) self(self, child->gameObject());
    };
    mark(mark, go);
    return;
  }
  obj->destroyPending_ = true;
  if (auto* c = dynamic_cast<Component*>(obj)) c->RefreshHooks();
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

void Engine::NotifyDestroyed(GameObject* go, std::vector<GameObject*>& freed) {
  // Children first, the hierarchy still whole.
  auto children = go->transform_->children();
  for (Transform* child : children) NotifyDestroyed(child->gameObject(), freed);
  for (auto& sys : systems_) {
    for (auto& c : go->components_) sys->OnObjectDestroyed(c.get());
    sys->OnObjectDestroyed(go);
  }
  freed.push_back(go);
}

void Engine::DeleteTree(GameObject* go) {
  // Children before their parent; a parent's list of children goes with it.
  for (Transform* child : go->transform_->children_) DeleteTree(child->gameObject());
  go->transform_->children_.clear();
  delete go;
}

void Engine::FreeObjects(const std::vector<GameObject*>& roots) {
  // Systems hear of every object first, with the hierarchy whole, children
  // before their parents.
  std::vector<GameObject*> freed;
  for (GameObject* go : roots) NotifyDestroyed(go, freed);
  // Marked again from a hook of this destroy point (placed under a marked
  // parent from its OnDestroy): it goes here, with its tree.
  if (!destroyQueue_.empty()) {
    std::unordered_set<const GameObject*> gone(freed.begin(), freed.end());
    std::erase_if(destroyQueue_, [&](Object* o) {
      if (auto* g = dynamic_cast<GameObject*>(o)) return gone.count(g) != 0;
      auto* c = dynamic_cast<Component*>(o);
      return c && gone.count(c->gameObject_) != 0;
    });
  }
  // The roots leave their parents and scenes in one pass per list, so that
  // destroying many siblings costs no more than creating them.
  std::unordered_set<const void*> leaving;
  std::unordered_set<Transform*> parents;
  std::unordered_set<Scene*> scenes;
  leaving.reserve(roots.size() * 2);
  for (GameObject* go : roots) {
    leaving.insert(go);
    leaving.insert(go->transform_);
    if (go->transform_->parent_) parents.insert(go->transform_->parent_);
    else if (go->scene_) scenes.insert(go->scene_);
  }
  for (Transform* p : parents) std::erase_if(p->children_, [&](Transform* t) { return leaving.count(t) != 0; });
  for (Scene* sc : scenes) std::erase_if(sc->roots_, [&](GameObject* g) { return leaving.count(g) != 0; });
  for (GameObject* go : roots) go->transform_->parent_ = nullptr;
  for (GameObject* go : roots) DeleteTree(go);
}

void Engine::DestroyPointNow() {
  ++destroyPoints_;
  if (destroyQueue_.empty() && delayed_.empty()) {
    // Nothing marked, nothing timed: most destroy points of most frames. There
    // is then seldom anything left to free either (nine points a frame).
    if (scenes_ && (scenes_->hasUnloadedScenes() || ReleasedResourcesWaiting())) scenes_->ReleaseUnloadedScenes();
    return;
  }
  HookWalk walk(*this);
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
        // Plain objects (scenes, resources) are owned elsewhere; their handles
        // die now, and the subsystems let go of them (a texture's atlas place).
        for (auto& sys : systems_) sys->OnObjectDestroyed(o);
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
    if (!objects.empty()) FreeObjects(objects);
  }
  if (scenes_) scenes_->ReleaseUnloadedScenes();
}

// ---------------------------------------------------------------- order

namespace {
constexpr int ListOf(uint32_t hook) {
  return hook == Component::kHookUpdate ? 0 : hook == Component::kHookFixedUpdate ? 1 : hook == Component::kHookLateUpdate ? 2 : -1;
}

// What an emptied entry of a hook list holds: a component whose frame hooks do
// nothing, so that a walk calls every entry without looking at it first.
class EmptyHookEntry final : public Component {
 public:
  void Update() override {}
  void FixedUpdate() override {}
  void LateUpdate() override {}
};
}  // namespace

Component* Engine::EmptyEntry() {
  // One for the process, belonging to no engine (made with none current, so it
  // takes no handle slot), and never freed: lists of every engine share it.
  static Component* const entry = [] {
    Engine* const was = current_;
    current_ = nullptr;
    Component* made = new EmptyHookEntry;
    current_ = was;
    return made;
  }();
  return entry;
}

void Engine::HooksChanged(Component* c) {
  for (int i = 0; i < kHookLists; ++i) {
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    const bool want = (c->tickMask_ & bit) != 0;
    const bool have = (c->listed_ & bit) != 0;
    if (want == have) continue;
    auto& list = hookLists_[i];
    const uint32_t order = c->hookOrder_;
    const size_t at = static_cast<size_t>(std::lower_bound(list.orders.begin(), list.orders.end(), order) -
                                          list.orders.begin());
    const bool found = at < list.orders.size() && list.orders[at] == order && order != Component::kUnordered;
    if (!want) {
      if (found && list.components[at] == c) {
        list.components[at] = EmptyEntry();
        ++list.holes;
      } else if (auto p = std::find(list.pending.begin(), list.pending.end(), c); p != list.pending.end()) {
        *p = list.pending.back();
        list.pending.pop_back();
      } else if (auto w = std::find(list.walkAdds.begin(), list.walkAdds.end(), c); w != list.walkAdds.end()) {
        list.walkAdds.erase(w);
      } else {
        // Not where its order says (never expected): look for it.
        for (Component*& e : list.components)
          if (e == c) {
            e = EmptyEntry();
            ++list.holes;
          }
      }
      c->listed_ &= static_cast<uint8_t>(~bit);
      continue;
    }
    if (order == Component::kUnordered) {
      // Added since the order was last worked out: it is placed when it is.
      orderDirty_ = true;
      continue;
    }
    if (found) {
      if (list.components[at] == EmptyEntry()) --list.holes;
      list.components[at] = c;
    } else if (walkingList_ == i) {
      // This list is being walked: the walk stops once the hook returns, and
      // places it.
      list.walkAdds.push_back(c);
      list.walkEnd = 0;
    } else {
      list.pending.push_back(c);
    }
    c->listed_ |= bit;
  }
}

void Engine::PlaceWalkAdds(HookListData& list, size_t next) {
  for (Component* c : list.walkAdds) {
    const uint32_t order = c->hookOrder_;
    const size_t at = static_cast<size_t>(std::lower_bound(list.orders.begin(), list.orders.end(), order) -
                                          list.orders.begin());
    if (at >= next) {
      // Ahead of the walk: called in this walk.
      list.components.insert(list.components.begin() + static_cast<std::ptrdiff_t>(at), c);
      list.orders.insert(list.orders.begin() + static_cast<std::ptrdiff_t>(at), order);
    } else {
      list.pending.push_back(c);
    }
  }
  list.walkAdds.clear();
}

void Engine::ForgetHooks(Component* c) {
  for (auto& list : hookLists_) std::erase(list.pending, c);
  for (auto& list : hookLists_) std::erase(list.walkAdds, c);
  for (auto& list : hookLists_)
    for (Component*& e : list.components)
      if (e == c) {
        e = EmptyEntry();
        ++list.holes;
      }
  c->listed_ = 0;
}

void Engine::RebuildHookLists() {
  for (auto& list : hookLists_) {
    list.components.clear();
    list.orders.clear();
    list.pending.clear();
    list.walkAdds.clear();
    list.holes = 0;
  }
  uint32_t next = 0;
  auto visit = [&](auto&& self, GameObject* go) -> void {
    for (auto& owned : go->components_) {
      Component* c = owned.get();
      c->hookOrder_ = next++;
      c->listed_ = 0;
      if (c->tickMask_ == 0) continue;
      for (int i = 0; i < kHookLists; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if ((c->tickMask_ & bit) == 0) continue;
        hookLists_[i].components.push_back(c);
        hookLists_[i].orders.push_back(c->hookOrder_);
        c->listed_ |= bit;
      }
    }
    for (Transform* child : go->transform_->children_) self(self, child->gameObject());
  };
  scenes_->ForEachScene([&](Scene* s) {
    for (GameObject* root : s->roots_) visit(visit, root);
  });
  orderDirty_ = false;
}

void Engine::SyncHookLists() {
  // A walk in progress keeps the lists it began with (nothing in them is freed
  // until the walk ends); the next walk sees the new order.
  if (walkDepth_ > 0) return;
  if (orderDirty_) {
    RebuildHookLists();
  } else {
    for (auto& list : hookLists_) {
      if (!list.pending.empty()) {
        // One pass: each newcomer's place by binary search, the runs between copied.
        auto& in = list.pending;
        std::sort(in.begin(), in.end(), [](Component* a, Component* b) { return a->hookOrder_ < b->hookOrder_; });
        const size_t total = list.components.size() + in.size();
        std::vector<Component*> components;
        std::vector<uint32_t> orders;
        components.reserve(total);
        orders.reserve(total);
        size_t from = 0;
        for (Component* c : in) {
          const size_t at = static_cast<size_t>(
              std::lower_bound(list.orders.begin() + static_cast<std::ptrdiff_t>(from), list.orders.end(), c->hookOrder_) -
              list.orders.begin());
          components.insert(components.end(), list.components.begin() + static_cast<std::ptrdiff_t>(from),
                            list.components.begin() + static_cast<std::ptrdiff_t>(at));
          orders.insert(orders.end(), list.orders.begin() + static_cast<std::ptrdiff_t>(from),
                        list.orders.begin() + static_cast<std::ptrdiff_t>(at));
          components.push_back(c);
          orders.push_back(c->hookOrder_);
          from = at;
        }
        components.insert(components.end(), list.components.begin() + static_cast<std::ptrdiff_t>(from),
                          list.components.end());
        orders.insert(orders.end(), list.orders.begin() + static_cast<std::ptrdiff_t>(from), list.orders.end());
        list.components.swap(components);
        list.orders.swap(orders);
        in.clear();
      }
      // Holes cost a test per walk; squeeze them out once they add up.
      if (list.holes == 0 || list.holes * 4 < list.components.size()) continue;
      size_t kept = 0;
      for (size_t k = 0; k < list.components.size(); ++k) {
        if (list.components[k] == EmptyEntry()) continue;
        list.components[kept] = list.components[k];
        list.orders[kept] = list.orders[k];
        ++kept;
      }
      list.components.resize(kept);
      list.orders.resize(kept);
      list.holes = 0;
    }
  }
#ifndef NDEBUG
  if (std::string problem = CheckHookLists(); !problem.empty()) {
    Log::Error("The engine's hook lists went out of step: " + problem);
    std::abort();
  }
#endif
}

std::vector<Component*> Engine::HookList(uint32_t hook) {
  std::vector<Component*> out;
  const int i = ListOf(hook);
  if (i < 0) return out;
  SyncHookLists();
  for (Component* c : hookLists_[i].components)
    if (c != EmptyEntry()) out.push_back(c);
  return out;
}

std::string Engine::CheckHookLists() {
  std::string problem;
  std::vector<Component*> expected[kHookLists];
  auto visit = [&](auto&& self, GameObject* go) -> void {
    for (auto& owned : go->components_) {
      Component* c = owned.get();
      uint8_t truth = 0;
      if (c->started_ && !c->destroyPending_ && go->activeInHierarchy_ && c->enabledSelf())
        truth = static_cast<uint8_t>(c->hooks_ & Component::kFrameHooks);
      if (truth != c->tickMask_ && problem.empty())
        problem = "component " + c->TypeName() + " on '" + go->name + "' takes part in hooks " +
                  std::to_string(c->tickMask_) + " but should in " + std::to_string(truth);
      for (int i = 0; i < kHookLists; ++i)
        if (truth & (1u << i)) expected[i].push_back(c);
    }
    for (Transform* child : go->transform_->children_) self(self, child->gameObject());
  };
  scenes_->ForEachScene([&](Scene* s) {
    for (GameObject* root : s->roots_) visit(visit, root);
  });
  if (!problem.empty() || orderDirty_) return problem;
  for (int i = 0; i < kHookLists; ++i) {
    const auto& list = hookLists_[i];
    if (list.components.size() != list.orders.size()) return "list " + std::to_string(i) + " lost its places";
    size_t holes = 0;
    std::vector<std::pair<uint32_t, Component*>> all;
    for (size_t k = 0; k < list.components.size(); ++k) {
      if (k > 0 && list.orders[k] <= list.orders[k - 1]) return "list " + std::to_string(i) + " is out of order";
      Component* c = list.components[k];
      if (!c) return "list " + std::to_string(i) + " holds a null entry";
      if (c == EmptyEntry()) {
        ++holes;
        continue;
      }
      if (c->hookOrder_ != list.orders[k]) return "list " + std::to_string(i) + " has a stale place";
      all.emplace_back(list.orders[k], c);
    }
    if (holes != list.holes) return "list " + std::to_string(i) + " miscounts its holes";
    for (Component* c : list.pending) all.emplace_back(c->hookOrder_, c);
    for (Component* c : list.walkAdds) all.emplace_back(c->hookOrder_, c);
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Component*> actual;
    for (auto& e : all) actual.push_back(e.second);
    if (actual != expected[i])
      return "list " + std::to_string(i) + " holds " + std::to_string(actual.size()) + " components, the objects say " +
             std::to_string(expected[i].size());
  }
  return problem;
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

// Long lists (their components far more than the processor's nearer caches
// hold) fetch the component they will call this many calls ahead: both of
// its lines have then arrived from the outer caches when its turn comes.
// Shorter lists are left to the processor's own prefetching, which follows
// components of a type made in a row (side by side in their pool, in list
// order): fetching by hand there cost more than it saved.
constexpr size_t kWalkPrefetch = 16;
constexpr size_t kPrefetchingWalk = 16384;

template <void (Component::*Hook)()>
void Engine::WalkHookList(int list) {
  SyncHookLists();
  HookWalk walk(*this);
  const int outerList = walkingList_;
  walkingList_ = list;
  // The walk calls every entry of the array it holds, up to the list's walk
  // end, which it reads again after each call. Hooks may empty entries (in
  // place) or enter components; entering one ends the walk early (the walk end
  // drops to 0), and so does a walk of this list nested inside a hook, which
  // may have moved the array. The walk then places what was entered, takes
  // the array again and goes on after the entry it called last.
  HookListData& data = hookLists_[list];
  size_t i = 0;
  for (;;) {
    Component* const* components = data.components.data();
    data.walkEnd = data.components.size();
    // Each loop's one test per call is its bound.
    if (data.walkEnd >= kPrefetchingWalk) {
      for (; i + kWalkPrefetch < data.walkEnd; ++i) {
        const char* ahead = reinterpret_cast<const char*>(components[i + kWalkPrefetch]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
        (components[i]->*Hook)();
      }
    }
    for (; i < data.walkEnd; ++i) (components[i]->*Hook)();
    if (!data.walkAdds.empty()) PlaceWalkAdds(data, i);
    if (i >= data.components.size()) break;
  }
  data.walkEnd = 0;  // a walk of this list that this one is nested in looks again
  walkingList_ = outerList;
}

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
    c->RefreshHooks();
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
      WalkHookList<&Component::FixedUpdate>(ListOf(Component::kHookFixedUpdate));
      HookWalk walk(*this);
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
  WalkHookList<&Component::Update>(ListOf(Component::kHookUpdate));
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
  WalkHookList<&Component::LateUpdate>(ListOf(Component::kHookLateUpdate));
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
