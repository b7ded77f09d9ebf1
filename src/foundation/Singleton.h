#pragma once
// The five singleton forms through which managers are found, created and
// kept unique. Component slots are handles, so a destroyed instance reads as
// none.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Logger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace LumaFox::Utilities {

namespace detail {
std::string DemangledSimpleName(const std::type_info& type);

template <class T>
std::string NameOf() {
  if (const platform::TypeInfo* info = platform::Registry::Get().Find(typeid(T))) return info->simpleName;
  return DemangledSimpleName(typeid(T));
}

// Find-or-create, shared by the two auto-create forms.
template <class T>
T* FindOrCreate(bool persistent) {
  const std::string name = NameOf<T>();
  Logger::Info("Don't have " + name + " on Scene", Logger::TAG);
  std::vector<T*> found = platform::FindObjectsOfType<T>();
  T* instance = nullptr;
  if (!found.empty()) {
    instance = found.front();
    if (found.size() >= 2) Logger::Error("There is more than one " + name + " in the scene.", Logger::TAG);
  }
  if (!instance) {
    platform::GameObject* go = platform::GameObject::Create(name);
    instance = go->AddComponent<T>();
  }
  if (persistent) platform::DontDestroyOnLoad(instance->gameObject());
  return instance;
}
}  // namespace detail

// A scene component that records itself when created, detaches to the scene
// root, survives scene changes and destroys any later duplicate.
template <class T>
class SingletonPersistent : public platform::MonoBehaviour {
 public:
  static T* Instance() { return slot_.get(); }
  void Awake() override {
    if (slot_) {
      platform::Destroy(gameObject());
      return;
    }
    slot_ = static_cast<T*>(this);
    transform()->SetParent(nullptr);
    platform::DontDestroyOnLoad(gameObject());
  }

 protected:
  // True when this component is the recorded one (a duplicate is on its way out).
  bool IsInstance() const { return slot_.get() == static_cast<const T*>(this); }

 private:
  static inline platform::Ref<T> slot_;
};

// A persistent singleton found by type, or created on a new object named after
// the type, on first access.
template <class T>
class SingletonPersistentAutoCreate : public platform::MonoBehaviour {
 public:
  static T* Instance() {
    if (!_instance) _instance = detail::FindOrCreate<T>(true);
    return _instance.get();
  }
  static bool HasInstance() { return static_cast<bool>(_instance); }
  void Awake() override {
    if (_instance && _instance.get() != static_cast<T*>(this)) platform::Destroy(gameObject());
  }

 private:
  static inline platform::Ref<T> _instance;
};

// A scene-local singleton that records itself when created and destroys later
// duplicates.
template <class T>
class SingletonMonoBehavior : public platform::MonoBehaviour {
 public:
  static T* Instance() { return slot_.get(); }
  void Awake() override {
    if (slot_) {
      platform::Destroy(gameObject());
      return;
    }
    slot_ = static_cast<T*>(this);
  }

 protected:
  bool IsInstance() const { return slot_.get() == static_cast<const T*>(this); }

 private:
  static inline platform::Ref<T> slot_;
};

// The scene-local find-or-create form.
template <class T>
class SingletonMonoAutoCreate : public platform::MonoBehaviour {
 public:
  static T* Instance() {
    if (!_instance) _instance = detail::FindOrCreate<T>(false);
    return _instance.get();
  }
  void OnDestroy() override { _instance = nullptr; }
  void OnApplicationQuit() override { _instance = nullptr; }

 private:
  static inline platform::Ref<T> _instance;
};

// A plain object created on first access, for the life of the process.
template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (!_instance) _instance = std::make_unique<T>();
    return _instance.get();
  }

 private:
  static inline std::unique_ptr<T> _instance;
};

}  // namespace LumaFox::Utilities
