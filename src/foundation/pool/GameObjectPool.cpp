/*
 * Moves copies of a template between a stack of inactive ones and a list of those handed out.
 * Construction fills the stack; Get takes from its top or clones the template, and Deactive puts a
 * copy back. The lists hold Ref handles that can turn up empty, so a handle is tested before its
 * object is used.
 */
#include "foundation/pool/GameObjectPool.h"

#include <algorithm>

#include "foundation/Logger.h"

namespace LumaFox {

using platform::GameObject;
using platform::Ref;

GameObjectPool::GameObjectPool(const platform::Prefab* prefab, int32_t size, platform::Transform* parent)
    : max_size(size), savePrefab(prefab), saveParent(parent) {
  // Runs once the template and parent are stored, because MakeCopy reads both.
  Fill(size);
}

GameObjectPool::GameObjectPool(GameObject* original, int32_t size, platform::Transform* parent)
    : max_size(size), saveParent(parent), saveOriginal_(original) {
  Fill(size);
}

void GameObjectPool::Fill(int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    // A failed copy is skipped, so the stack can end up shorter than `size`.
    if (GameObject* go = MakeCopy()) deactiveGroup.emplace_back(go);
  }
}

GameObject* GameObjectPool::MakeCopy() {
  const platform::Vector3 origin = platform::Vector3::zero();
  const platform::Quaternion none = platform::Quaternion::identity();
  GameObject* go = nullptr;
  if (savePrefab) {
    go = platform::Instantiate(savePrefab.get(), origin, none);
  } else if (saveOriginal_) {
    go = platform::Instantiate(saveOriginal_.get(), origin, none);
  }
  if (!go) {
    Logger::Error("GameObjectPool: the template is none");
    return nullptr;
  }
  // The template's local placement is kept under the pool's parent.
  if (saveParent) go->transform()->SetParent(saveParent.get(), false);
  go->SetActive(false);
  return go;
}

bool GameObjectPool::OnStack(const GameObject* go) const {
  return std::any_of(deactiveGroup.begin(), deactiveGroup.end(),
                     [go](const Ref<GameObject>& r) { return r.get() == go; });
}

GameObject* GameObjectPool::Get() {
  if (!deactiveGroup.empty()) {
    // The handle is copied first, since pop_back destroys the element.
    Ref<GameObject> top = deactiveGroup.back();
    deactiveGroup.pop_back();
    if (GameObject* go = top.get()) {
      activeGroup.emplace_back(go);
      return go;
    }
  }
  GameObject* go = MakeCopy();
  if (go) activeGroup.emplace_back(go);
  return go;
}

void GameObjectPool::Deactive(GameObject* go) {
  if (!go) return;
  auto it = std::find_if(activeGroup.begin(), activeGroup.end(), [go](const Ref<GameObject>& r) { return r.get() == go; });
  if (it != activeGroup.end()) activeGroup.erase(it);
  go->SetActive(false);
  if (!OnStack(go)) deactiveGroup.emplace_back(go);
}

void GameObjectPool::CleanUpObjects() {
  while (!activeGroup.empty()) {
    Ref<GameObject> last = activeGroup.back();
    activeGroup.pop_back();
    GameObject* go = last.get();
    if (!go) continue;
    // With max_size 20, 18 waiting and 5 live active copies, the last two handed out go back and
    // the other three are destroyed.
    if (static_cast<int32_t>(deactiveGroup.size()) < max_size) {
      if (!OnStack(go)) deactiveGroup.emplace_back(go);
      go->SetActive(false);
    } else {
      platform::Destroy(go);
    }
  }
  // A negative cap counts as 0; otherwise the loop would go on with an empty stack.
  while (static_cast<int32_t>(deactiveGroup.size()) > std::max<int32_t>(max_size, 0)) {
    Ref<GameObject> top = deactiveGroup.back();
    deactiveGroup.pop_back();
    if (top) platform::Destroy(top.get());
  }
}

void GameObjectPool::ClearAll() {
  while (!activeGroup.empty()) {
    Ref<GameObject> last = activeGroup.back();
    activeGroup.pop_back();
    if (last) platform::Destroy(last.get());
  }
  while (!deactiveGroup.empty()) {
    Ref<GameObject> top = deactiveGroup.back();
    deactiveGroup.pop_back();
    if (top) platform::Destroy(top.get());
  }
}

}  // namespace LumaFox
