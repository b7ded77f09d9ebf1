#pragma once
// The field description that every serialisable type gives once, in
// `Fields(FieldVisitor&)`. The same description loads scene and template
// files, writes them back, clones live objects and lets the content checker
// validate references.
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

class FieldVisitor;

// A plain record with fields of its own (nested in a component or asset).
struct Serializable {
  virtual ~Serializable() = default;
  virtual void Fields(FieldVisitor& v) = 0;
};

// What a reference field accepts, and how an asset path becomes an object.
struct RefType {
  std::type_index type = typeid(Object);
  bool (*accepts)(const Object*) = nullptr;
  Object* (*adapt)(Object*) = nullptr;  // GameObject <-> component of the wanted type
  Object* (*loadAsset)(const std::string& path) = nullptr;
  template <class T>
  static const RefType& Of();
};

// Base of the event data that content-bound methods may receive.
struct EventDataBase {
  virtual ~EventDataBase() = default;
};

// The argument a content-bound method is called with.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Object*, EventDataBase*>;

// One content-bound call: a target object, a method name and an optional
// fixed argument written in the file.
struct EventBinding {
  Ref<Object> target;
  std::string method;
  Json argument;  // null when the caller's argument is passed on
  // Calls the method; false when the target is gone or has no such method.
  bool Invoke(const MethodArg& callerArg = std::monostate{}) const;
};

// A list of bindings, as on a button's click or a trigger's event.
struct EventBindings {
  std::vector<EventBinding> bindings;
  void Invoke(const MethodArg& callerArg = std::monostate{}) const {
    for (auto& b : bindings) b.Invoke(callerArg);
  }
  bool empty() const { return bindings.empty(); }
};

struct ListAccess {
  virtual ~ListAccess() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  virtual void VisitElement(size_t index, FieldVisitor& v) = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Visit(const char* name, bool& value) = 0;
  virtual void Visit(const char* name, int32_t& value) = 0;
  virtual void Visit(const char* name, int64_t& value) = 0;
  virtual void Visit(const char* name, uint64_t& value) = 0;
  virtual void Visit(const char* name, float& value) = 0;
  virtual void Visit(const char* name, double& value) = 0;
  virtual void Visit(const char* name, std::string& value) = 0;
  virtual void Visit(const char* name, Vector2& value) = 0;
  virtual void Visit(const char* name, Vector3& value) = 0;
  virtual void Visit(const char* name, Vector4& value) = 0;
  virtual void Visit(const char* name, Vector2Int& value) = 0;
  virtual void Visit(const char* name, Vector3Int& value) = 0;
  virtual void Visit(const char* name, Quaternion& value) = 0;
  virtual void Visit(const char* name, Color& value) = 0;
  virtual void Visit(const char* name, Rect& value) = 0;
  virtual void Visit(const char* name, Json& value) = 0;
  virtual void VisitRef(const char* name, RefBase& ref, const RefType& type) = 0;
  virtual void Visit(const char* name, EventBinding& binding) = 0;
  virtual void VisitList(const char* name, ListAccess& list) = 0;
  virtual void VisitStruct(const char* name, Serializable& value) = 0;

  template <class E>
    requires std::is_enum_v<E>
  void Visit(const char* name, E& value) {
    auto raw = static_cast<int32_t>(value);
    Visit(name, raw);
    value = static_cast<E>(raw);
  }
  template <class T>
  void Visit(const char* name, Ref<T>& ref) {
    VisitRef(name, ref, RefType::Of<T>());
  }
  template <class S>
    requires std::is_base_of_v<Serializable, S>
  void Visit(const char* name, S& value) {
    VisitStruct(name, value);
  }
  void Visit(const char* name, EventBindings& list);
  template <class T>
  void Visit(const char* name, std::vector<T>& list);

  // Shorthand: v("speed", speed)("size", size);
  template <class T>
  FieldVisitor& operator()(const char* name, T& value) {
    Visit(name, value);
    return *this;
  }
};

template <class T>
struct VectorListAccess final : ListAccess {
  explicit VectorListAccess(std::vector<T>& v) : list(v) {}
  std::vector<T>& list;
  size_t Size() const override { return list.size(); }
  void Resize(size_t n) override { list.resize(n); }
  void VisitElement(size_t index, FieldVisitor& v) override {
    if constexpr (std::is_same_v<T, bool>) {
      bool b = list[index];
      v.Visit("", b);
      list[index] = b;
    } else {
      v.Visit("", list[index]);
    }
  }
};

template <class T>
void FieldVisitor::Visit(const char* name, std::vector<T>& list) {
  VectorListAccess<T> access(list);
  VisitList(name, access);
}

inline void FieldVisitor::Visit(const char* name, EventBindings& list) { Visit(name, list.bindings); }

}  // namespace platform

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"

namespace platform {

template <class T>
const RefType& RefType::Of() {
  static const RefType info = [] {
    RefType r;
    r.type = typeid(T);
    r.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    r.adapt = [](Object* o) -> Object* {
      if (!o) return nullptr;
      if (dynamic_cast<T*>(o)) return o;
      if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject() ? c->gameObject()->GetComponent<T>() : nullptr;
      }
      if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
      }
      return nullptr;
    };
    if constexpr (!std::is_base_of_v<Component, T> && !std::is_same_v<T, GameObject> && !std::is_same_v<T, Object> &&
                  !std::is_abstract_v<T>) {
      r.loadAsset = [](const std::string& path) -> Object* { return Resources::Load<T>(path); };
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
      r.loadAsset = [](const std::string& path) -> Object* { return Resources::Load<T>(path); };
    }
    return r;
  }();
  return info;
}

}  // namespace platform
