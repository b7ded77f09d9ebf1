#pragma once
// The generic base of a puzzle kind's game (P, the game class itself) and its
// items (C, the kind's item base class). The game keeps the level's items,
// drives their hooks only while it runs, routes pointer input to itself and
// spawns items from templates that it caches by name.
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "minigame/BaseGame.h"
#include "minigame/BaseGameItem.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Serialization.h"

namespace BaseGame {

template <class P, class C>
class GameItem;

template <class P, class C>
class Game : public BaseGame {
 public:
  std::string prefabPath;
  std::map<std::string, platform::Ref<platform::Prefab>> prefabCache;
  std::vector<platform::Ref<C>> gameItems;
  bool autoAddGameObjects = true;
  bool processTouch = false;

  void Fields(platform::FieldVisitor& v) override {
    BaseGame::Fields(v);
    v("prefabPath", prefabPath)("autoAddGameObjects", autoAddGameObjects);
  }

  // ---- creation and destruction hooks
  void Awake() override {
    gameItems.clear();
    prefabCache.clear();
  }
  void OnDestroy() override { gameItems.clear(); }

  // ---- pointer input, bound to the level's touch surface
  virtual void OnPointerDown(platform::BaseEventData* data) {
    if (auto* p = dynamic_cast<platform::PointerEventData*>(data); p && processTouch) ProcessPointerDown(p);
  }
  virtual void OnPointerUp(platform::BaseEventData* data) {
    if (auto* p = dynamic_cast<platform::PointerEventData*>(data); p && processTouch) ProcessPointerUp(p);
  }
  virtual void OnDrag(platform::BaseEventData* data) {
    if (auto* p = dynamic_cast<platform::PointerEventData*>(data); p && processTouch) ProcessDrag(p);
  }
  virtual void ProcessPointerDown(platform::PointerEventData*) {}
  virtual void ProcessPointerUp(platform::PointerEventData*) {}
  virtual void ProcessDrag(platform::PointerEventData*) {}

  void RoutePointer(PointerKind kind, platform::BaseEventData* data) override {
    switch (kind) {
      case PointerKind::Down: OnPointerDown(data); break;
      case PointerKind::Up: OnPointerUp(data); break;
      case PointerKind::Drag: OnDrag(data); break;
    }
  }

  // ---- the level
  void BeginGame(bool /*isRefresh*/) override {
    runState = RunState::RUNNING;
    if (autoAddGameObjects) {
      for (C* item : platform::FindObjectsOfType<C>()) AddObject(item);
    }
    processTouch = true;
  }
  void EndGame(bool) override {}

  // The item pass walks the items listed when it began. An item's update may
  // add items (they first update next frame), remove items (a removed item is
  // neither updated nor written back, wherever it stood), flag or destroy them
  // (an item marked for destruction is not updated; its handle dies at the
  // destroy point and it leaves the list in the next pass).
  void UpdateGame(float dt) override {
    const size_t count = gameItems.size();
    if (count < 1) return;
    const std::vector<platform::Ref<C>> pass(gameItems.begin(), gameItems.begin() + static_cast<std::ptrdiff_t>(count));
    std::unordered_set<const C*> ended;
    std::unordered_set<const C*> removed;
    auto* outer = removedInPass_;
    removedInPass_ = &removed;
    for (const auto& ref : pass) {
      C* item = ref.get();
      if (!item || removed.count(item)) continue;  // destroyed or removed behind the pass's back
      if (item->IsDeleted()) {
        item->SetGame(nullptr);
        item->EndGame();
        item->Destroy();
        ended.insert(item);
        continue;
      }
      // Marked for destruction (the item or its object): it goes at the next
      // destroy point and, like the engine's own hooks, updates no more.
      if (item->IsDestroyPending()) continue;
      item->UpdateGame(dt);
    }
    removedInPass_ = outer;
    if (outer) outer->insert(removed.begin(), removed.end());
    // Ended items and handles of destroyed ones leave; the rest keep their order,
    // items added during the pass behind the survivors.
    std::erase_if(gameItems, [&ended](const platform::Ref<C>& r) {
      const C* item = r.get();
      return !item || ended.count(item) != 0;
    });
  }

  void FixedUpdateGame(float dt) override {
    const size_t count = gameItems.size();
    for (size_t i = 0; i < count && i < gameItems.size(); ++i)
      if (C* item = gameItems[i].get(); item && !item->IsDeleted() && !item->IsDestroyPending())
        item->FixedUpdateGame(dt);
  }

  void LateUpdateGame(float dt) override {
    const size_t count = gameItems.size();
    for (size_t i = 0; i < count && i < gameItems.size(); ++i)
      if (C* item = gameItems[i].get(); item && !item->IsDeleted() && !item->IsDestroyPending())
        item->LateUpdateGame(dt);
  }

  void Cleanup() override {
    for (auto& ref : gameItems)
      if (C* item = ref.get(); item && item->IsDeleted()) platform::Destroy(item->gameObject());
  }

  // ---- items
  void AddObject(C* item) {
    if (!item) return;
    item->SetGame(static_cast<P*>(this));
    item->BeginGame();
    for (auto& r : gameItems)
      if (r.get() == item) return;
    gameItems.push_back(item);
  }

  void RemoveObject(C* item) {
    if (!item) return;
    if (removedInPass_) removedInPass_->insert(item);
    item->SetGame(nullptr);
    std::erase_if(gameItems, [item](const platform::Ref<C>& r) { return r.get() == item; });
  }

  void SetPrefabPath(const std::string& path) { prefabPath = path; }

  platform::Prefab* GetPrefab(const std::string& name) {
    if (auto it = prefabCache.find(name); it != prefabCache.end()) return it->second.get();
    std::string path = prefabPath.empty() ? name : prefabPath + "/" + name;
    platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(path);
    prefabCache[name] = prefab;  // an absence is remembered too
    return prefab;
  }

  platform::GameObject* SpawnGameObject(const std::string& name, platform::Transform* parent) {
    return SpawnGameObject(GetPrefab(name), parent);
  }
  platform::GameObject* SpawnGameObject(const std::string& name, const platform::Vector3& position,
                                        const platform::Quaternion& rotation, platform::Transform* parent) {
    return SpawnGameObject(GetPrefab(name), position, rotation, parent);
  }
  platform::GameObject* SpawnGameObject(platform::Prefab* prefab, platform::Transform* parent) {
    if (!Faulty(prefab)) return platform::Instantiate(prefab, parent);
    return nullptr;
  }
  platform::GameObject* SpawnGameObject(platform::Prefab* prefab, const platform::Vector3& position,
                                        const platform::Quaternion& rotation, platform::Transform* parent) {
    if (!Faulty(prefab)) return platform::Instantiate(prefab, position, rotation, parent);
    return nullptr;
  }

  template <class T>
  T* SpawnItem(const std::string& name, platform::Transform* parent) {
    return AsItem<T>(SpawnGameObject(name, parent));
  }
  template <class T>
  T* SpawnItem(const std::string& name, const platform::Vector3& position, const platform::Quaternion& rotation,
               platform::Transform* parent) {
    return AsItem<T>(SpawnGameObject(name, position, rotation, parent));
  }
  template <class T>
  T* SpawnItem(platform::Prefab* prefab, platform::Transform* parent) {
    return AsItem<T>(SpawnGameObject(prefab, parent));
  }
  template <class T>
  T* SpawnItem(platform::Prefab* prefab, const platform::Vector3& position, const platform::Quaternion& rotation,
               platform::Transform* parent) {
    return AsItem<T>(SpawnGameObject(prefab, position, rotation, parent));
  }

 private:
  std::unordered_set<const C*>* removedInPass_ = nullptr;  // while the item pass runs

  // No shipped level relies on a missing template or component: it is a
  // fault of the level's data, reported as such.
  bool Faulty(platform::Prefab* prefab) {
    if (prefab) return false;
    platform::Log::Error("Level data is faulty: a template to spawn is missing", this);
    return true;
  }
  template <class T>
  T* AsItem(platform::GameObject* go) {
    if (!go) return nullptr;
    T* t = go->GetComponent<T>();
    if (!t) {
      platform::Log::Error("Level data is faulty: a spawned template has no item of the expected type", go);
      return nullptr;
    }
    AddObject(static_cast<C*>(t));
    return t;
  }
};

template <class P, class C>
class GameItem : public BaseGameItem {
 public:
  platform::Ref<P> game;
  bool isDeleted = false;

  virtual void BeginGame() { isDeleted = false; }
  virtual void EndGame() {}
  virtual void UpdateGame(float) {}
  virtual void FixedUpdateGame(float) {}
  virtual void LateUpdateGame(float) {}

  void SetGame(P* g) { game = g; }
  void SetWin() {
    if (P* g = game.get()) g->SetWin();
  }
  void SetLose() {
    if (P* g = game.get()) g->SetLose();
  }
  bool HasEnd() const {
    P* g = game.get();
    return g ? g->HasEnd() : true;
  }
  void Delete() { isDeleted = true; }
  bool IsDeleted() const { return isDeleted; }
  // Destroys the item's object, but only once it asked to leave.
  void Destroy() {
    if (isDeleted) platform::Destroy(gameObject());
  }
};

}  // namespace BaseGame
