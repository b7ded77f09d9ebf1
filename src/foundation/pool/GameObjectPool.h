#pragma once
// Reusable copies of one object template under one parent. Copies are handed
// out inactive (the caller places and activates them) and taken back with
// `Deactive`. The pool never refuses: when no inactive copy is left it makes
// a new one. It belongs to the component that made it and never destroys
// copies on its own during play; they go with the parent's scene.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"

namespace LumaFox {

class GameObjectPool {
 public:
  // Makes `size` inactive copies at once (none when size <= 0).
  GameObjectPool(const platform::Prefab* prefab, int32_t size, platform::Transform* parent);
  // The same with a live object as the template (it is cloned).
  GameObjectPool(platform::GameObject* original, int32_t size, platform::Transform* parent);

  // Inactive copies ready to hand out; the back is the top of the stack, so
  // the copy returned last goes out first.
  std::vector<platform::Ref<platform::GameObject>> deactiveGroup;
  // Copies handed out and not yet returned, in the order handed out.
  std::vector<platform::Ref<platform::GameObject>> activeGroup;
  // The copies made at construction, and the cap of the inactive stack when cleaning up.
  int32_t max_size = 20;
  platform::Ref<platform::Prefab> savePrefab;
  platform::Ref<platform::Transform> saveParent;

  // A copy, still inactive. A copy destroyed elsewhere while it waited on top
  // of the stack is dropped and a new copy is made instead.
  platform::GameObject* Get();
  // Get(), then the copy's T component; a copy without one goes straight back
  // and the result is none.
  template <class T>
  T* Get() {
    platform::GameObject* go = Get();
    if (!go) return nullptr;
    T* component = go->GetComponent<T>();
    if (!component) Deactive(go);
    return component;
  }

  // Takes a copy back: it leaves the active list, is deactivated and goes on
  // top of the stack, also when it was never handed out. An object already on
  // the stack is not pushed a second time (it would be handed out twice).
  void Deactive(platform::GameObject* go);

  // Bulk returns, kept for owners that want them: every active copy goes back
  // (last first) while the stack holds fewer than `max_size`, the rest and any
  // surplus on the stack are destroyed.
  void CleanUpObjects();
  // Destroys every copy, active ones (last first) and then inactive ones.
  void ClearAll();

 private:
  void Fill(int32_t size);
  platform::GameObject* MakeCopy();
  bool OnStack(const platform::GameObject* go) const;
  platform::Ref<platform::GameObject> saveOriginal_;
};

}  // namespace LumaFox
