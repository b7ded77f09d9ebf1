// The scene operations of the game's code (the SceneManager and Instantiate)
// over the current engine's scene loader.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

namespace platform {

// Hands the game's scene and instantiation calls to the scene loader owned by the current engine,
// so nothing here keeps state of its own. The Instantiate overloads split by source: a Prefab goes
// to the loader's Instantiate, a live GameObject to its Clone. They yield null when no engine is
// current, while the SceneManager calls that reach the loader need one to exist already.
GameObject* Instantiate(const Prefab* prefab, Transform* parent, bool worldPositionStays) {
  Engine* e = Engine::Current();
  return e ? e->scenes().Instantiate(prefab, parent, nullptr, nullptr, worldPositionStays) : nullptr;
}

// The loader takes optional placement as pointers, where null means none was given; these point at
// the caller's arguments, so they hold only for the duration of the call.
GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  Engine* e = Engine::Current();
  return e ? e->scenes().Instantiate(prefab, parent, &position, &rotation, false) : nullptr;
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
  Engine* e = Engine::Current();
  return e ? e->scenes().Clone(original, parent, nullptr, nullptr, worldPositionStays) : nullptr;
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  Engine* e = Engine::Current();
  return e ? e->scenes().Clone(original, parent, &position, &rotation, false) : nullptr;
}

// ---------------------------------------------------------------- SceneManager

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  // Only queues the load; the loader completes it later, in ActivatePending.
  return Engine::Current()->scenes().RequestLoad(name, mode);
}
Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  return Engine::Current()->scenes().LoadNow(name, mode);
}
std::shared_ptr<SceneUnloadOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  return Engine::Current()->scenes().RequestUnload(scene);
}
int SceneManager::sceneCount() { return static_cast<int>(Engine::Current()->scenes().loaded().size()); }
Scene* SceneManager::GetSceneAt(int index) {
  auto& l = Engine::Current()->scenes().loaded();
  // The sign test comes first and the size is cast to int, so -1 is not compared as a huge
  // unsigned number. With two scenes loaded, 0 and 1 are valid and 2 gives null.
  return index >= 0 && index < static_cast<int>(l.size()) ? l[index] : nullptr;
}
Scene* SceneManager::GetSceneByName(const std::string& name) {
  // Scenes are searched in load order, so of two with the same name the earlier loaded one is
  // returned.
  for (Scene* s : Engine::Current()->scenes().loaded())
    if (s->name == name) return s;
  return nullptr;
}
Scene* SceneManager::GetActiveScene() { return Engine::Current()->scenes().Active(); }
bool SceneManager::SetActiveScene(Scene* scene) { return Engine::Current()->scenes().SetActive(scene); }
Scene* SceneManager::PersistentScene() { return Engine::Current()->scenes().Persistent(); }
const std::vector<std::string>& SceneManager::BuildSceneList() { return Engine::Current()->scenes().buildList(); }
bool SceneManager::HasScene(const std::string& name) { return Engine::Current()->scenes().SceneFile(name).has_value(); }
int SceneManager::GetBuildIndex(const std::string& name) {
  auto& l = BuildSceneList();
  auto it = std::find(l.begin(), l.end(), name);
  // The index is the distance from the list's start: the third name gives 2, an unlisted one -1.
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  // Completed before it is returned, so a caller never sees it pending.
  op->Complete();
  return op;
}

}  // namespace platform
