/*
 * Turns a C++ type into a registry entry by recording its identity, a factory and type-erased
 * wrappers for its methods. Constructing a TypeRegistrar adds the type at once, and each chained
 * call adds one method. When a binding fires, the wrapper casts the object back to the registered
 * type and MethodArgAdapter converts the argument to the parameter's type.
 */
#pragma once
// The component and asset type registry: each type registers once, with its
// name, a factory and the methods that content may bind to.
//
//   static auto reg = platform::Register<MyGame::Spinner>("MyGame.Spinner")
//                         .Method("Spin", &MyGame::Spinner::Spin);
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Serialization.h"

namespace platform {

class Component;
class GameObject;

// One registered type. The name is the lookup key, while type links a live object's dynamic type
// back to this entry.
struct TypeInfo {
  std::string name;        // "PullThePinGame.Game"
  std::string simpleName;  // "Game"
  std::type_index type = typeid(void);
  bool isComponent = false;
  bool isAsset = false;
  // Components: the hooks the type overrides (Component::kHook* bits).
  uint32_t hooks = 0;
  // Left empty for types that are abstract or have no default constructor, so callers must test it
  // before use.
  std::function<std::unique_ptr<Object>()> create;
  bool (*isInstance)(const Object*) = nullptr;
  // Components: the contact hooks the type overrides (Component::kContact* bits).
  uint16_t contactHooks = 0xffff;
};

// One callable method. The call member casts without checking the result, so it may only run on an
// object that accepts has approved or whose type is the owner.
struct MethodInfo {
  std::string name;
  std::type_index owner = typeid(void);
  bool (*accepts)(const Object*) = nullptr;
  std::function<void(Object*, const MethodArg&)> call;
};

class Registry {
 public:
  static Registry& Get();

  void AddType(TypeInfo info);
  void AddMethod(MethodInfo info);

  // Returns null for an unknown name. The pointer refers into the map, whose elements do not move
  // when later types are added.
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  // The registered name of the object's dynamic type, or its C++ name.
  std::string NameOf(const Object& obj) const;
  // A method by name that applies to the object (its own type first, then bases).
  const MethodInfo* FindMethod(const Object& obj, const std::string& method) const;
  // The order is that of a hash map, so callers that need a stable order must sort.
  std::vector<const TypeInfo*> AllTypes() const;

 private:
  std::unordered_map<std::string, TypeInfo> byName_;
  // Maps to the name rather than to the entry, so a lookup by type goes through byName_ as well.
  std::unordered_map<std::type_index, std::string> byType_;
  std::unordered_multimap<std::string, MethodInfo> methods_;
};

// Converts a binding's argument to what the method takes.
template <class A>
struct MethodArgAdapter {
  static std::decay_t<A> From(const MethodArg& a);
};

template <class T>
class TypeRegistrar {
 public:
  explicit TypeRegistrar(const char* name) {
    TypeInfo info;
    info.name = name;
    std::string n = name;
    // "MyGame.UI.Panel" gives the simple name "Panel"; a name without a dot is kept whole.
    auto dot = n.find_last_of('.');
    info.simpleName = dot == std::string::npos ? n : n.substr(dot + 1);
    info.type = typeid(T);
    info.isComponent = std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Component, T>) info.hooks = HooksOf<T>();
    // Derived from the hooks set just above, so the two lines must stay in this order.
    if constexpr (std::is_base_of_v<Component, T>) info.contactHooks = Component::ContactBitsOf(info.hooks);
    info.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.create = [] {
        auto* obj = new T();
        // The hook bits are also stored in each new component, so an object made by this factory
        // carries them without a registry lookup.
        if constexpr (std::is_base_of_v<Component, T>) static_cast<Component*>(obj)->hooks_ = static_cast<uint16_t>(HooksOf<T>());
        return std::unique_ptr<Object>(obj);
      };
    }
    Registry::Get().AddType(std::move(info));
  }

  template <class C>
  TypeRegistrar& Method(const char* name, void (C::*fn)()) {
    // The cast goes to T although the method may belong to a base class C, which lets a derived
    // type expose inherited methods.
    Add(name, [fn](Object* o, const MethodArg&) { (dynamic_cast<T*>(o)->*fn)(); });
    return *this;
  }
  template <class C, class A>
  TypeRegistrar& Method(const char* name, void (C::*fn)(A)) {
    Add(name, [fn](Object* o, const MethodArg& a) {
      (dynamic_cast<T*>(o)->*fn)(MethodArgAdapter<A>::From(a));
    });
    return *this;
  }
  // Any callable taking (T&) or (T&, const MethodArg&).
  template <class F>
  TypeRegistrar& MethodFn(const char* name, F fn) {
    Add(name, [fn](Object* o, const MethodArg& a) {
      // The shape of the callable is decided at compile time; one that can take the argument
      // receives it, otherwise the argument is dropped.
      if constexpr (std::is_invocable_v<F, T&, const MethodArg&>) {
        fn(*dynamic_cast<T*>(o), a);
      } else {
        fn(*dynamic_cast<T*>(o));
      }
    });
    return *this;
  }

 private:
  void Add(const char* name, std::function<void(Object*, const MethodArg&)> call) {
    MethodInfo m;
    m.name = name;
    m.owner = typeid(T);
    // Passes for T and for classes derived from it, which makes the method usable on subclasses
    // that do not register it again.
    m.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    m.call = std::move(call);
    Registry::Get().AddMethod(std::move(m));
  }
};

template <class T>
TypeRegistrar<T> Register(const char* name) {
  return TypeRegistrar<T>(name);
}

template <class A>
std::decay_t<A> MethodArgAdapter<A>::From(const MethodArg& a) {
  using D = std::decay_t<A>;
  // Numbers count as true when they are not zero; an argument of any other kind gives false.
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    if (auto* f = std::get_if<float>(&a)) return *f != 0.0f;
    return false;
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
    // The float is cut to an int before the final conversion, so 2.9 becomes 2 and -2.9 becomes
    // -2, for enums as well.
    if (auto* f = std::get_if<float>(&a)) return static_cast<D>(static_cast<int>(*f));
    if (auto* b = std::get_if<bool>(&a)) return static_cast<D>(*b ? 1 : 0);
    return D{};
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
    if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
    return D{};
  } else if constexpr (std::is_same_v<D, std::string>) {
    // Only a string is taken as a string; numbers and bools are not formatted and give an empty
    // one.
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return std::string();
  } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<EventDataBase, std::remove_pointer_t<D>>) {
    // The cast yields null when the event is of another class, so a bound method must expect a
    // null pointer.
    if (auto* e = std::get_if<EventDataBase*>(&a)) return dynamic_cast<D>(*e);
    return nullptr;
  } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) {
    if (auto* o = std::get_if<Object*>(&a)) return dynamic_cast<D>(*o);
    return nullptr;
  } else {
    // The condition depends on D, so it fails only when an unsupported type is actually used.
    static_assert(sizeof(D) == 0, "unsupported argument type for a bindable method");
  }
}

}  // namespace platform
