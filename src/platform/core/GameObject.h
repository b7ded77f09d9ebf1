#pragma once
// Game objects: a name, an active flag, a layer and tag, a transform, and the
// components attached to it. They live in a scene, or in the persistent scene.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class Scene;
class Transform;

class GameObject final : public Object {
 public:
  // Creates an object at the root of the active scene with a plain Transform.
  // The engine owns it; it goes away through Destroy or with its scene.
  static GameObject* Create(std::string objectName = "GameObject");
  // `transformType` is a registered transform type name ("RectTransform").
  static GameObject* Create(std::string objectName, const std::string& transformType);
  ~GameObject() override;

  // Game objects have a pool of their own, so that the components made with
  // them sit side by side in theirs.
  static void* operator new(size_t size) { return ObjectPool::GameObjects().Allocate(size); }
  static void operator delete(void* p, size_t size) noexcept { ObjectPool::GameObjects().Free(p, size); }

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  int layer = 0;
  std::string tag = "Untagged";
  bool CompareTag(const std::string& t) const { return tag == t; }

  template <class T>
  T* AddComponent() {
    auto owned = std::make_unique<T>();
    owned->hooks_ = static_cast<uint16_t>(HooksOf<T>());
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds a component by its registered type name; none when unknown.
  Component* AddComponent(const std::string& typeName);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The first active object with this name, or with this path ("A/B/C").
  static GameObject* Find(const std::string& nameOrPath);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneManager;
  friend class SceneLoader;
  friend class SceneBuilder;
  // Without a scene: the caller places the object (scene and template builds).
  GameObject(std::string objectName, const std::string& transformType);
  static GameObject* CreateDetached(std::string objectName, const std::string& transformType);
  void ActivateAfterBuild();
  void Attach(std::unique_ptr<Component> component);
  void RemoveComponent(Component* component);  // at the destroy point
  void SetActiveInHierarchy(bool value);
  void SetSceneRecursive(Scene* scene);

  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool building_ = false;  // inside a scene or template build: hooks wait
};

// Destroys an object (game object or component) at the next destroy point,
// or once `delaySeconds` of scaled time have passed.
void Destroy(Object* obj, float delaySeconds = 0.0f);
// Moves a root object into the persistent scene, which survives scene loads.
void DontDestroyOnLoad(Object* obj);

}  // namespace platform

#include "platform/core/Transform.h"

namespace platform {

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const GameObject*> stack{this};
  // Depth-first, children in order.
  auto visit = [&](auto&& self, const GameObject* go) -> void {
    if (!includeInactive && !go->activeInHierarchy_) return;
    for (auto& c : go->components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
    for (Transform* child : go->transform_->children()) self(self, child->gameObject());
  };
  visit(visit, this);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace platform

namespace platform {

class Prefab;

// Creates an object from a template, under `parent` with the template's local
// pose (or keeping its world pose when `worldPositionStays`).
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Clones a live object; references inside the clone point into the clone.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Clones the object of a component and returns the clone's matching component.
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false);
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);

// The component of `clone` that stands where `original` stands in `source`.
Component* MatchingComponent(GameObject* source, GameObject* clone, Component* original);

template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, Transform* parent, bool worldPositionStays) {
  if (!original) return nullptr;
  GameObject* clone = Instantiate(original->gameObject(), parent, worldPositionStays);
  return dynamic_cast<T*>(MatchingComponent(original->gameObject(), clone, original));
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  if (!original) return nullptr;
  GameObject* clone = Instantiate(original->gameObject(), position, rotation, parent);
  return dynamic_cast<T*>(MatchingComponent(original->gameObject(), clone, original));
}

}  // namespace platform

namespace platform {

// Every component in stable order: loaded scenes in load order, then the
// persistent scene; depth-first hierarchy order within a scene.
void ForEachSceneComponent(const std::function<void(Component*)>& fn, bool activeOnly);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  ForEachSceneComponent(
      [&](Component* c) {
        if (auto* t = ComponentAs<T>(c)) out.push_back(t);
      },
      !includeInactive);
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  ForEachSceneComponent(
      [&](Component* c) {
        if (!found) found = ComponentAs<T>(c);
      },
      !includeInactive);
  return found;
}

}  // namespace platform
