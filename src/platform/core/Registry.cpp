/*
 * Stores registered types and methods by name and resolves content-bound calls against an object's
 * dynamic type. Registration fills the maps, then EventBinding::Invoke asks FindMethod for an
 * entry and runs its call with either the binding's own argument or the caller's. The registry is
 * created on first use, so registrars that run during static initialisation can reach it in any
 * order.
 */
#include "platform/core/Registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

void Registry::AddType(TypeInfo info) {
  if (byName_.count(info.name)) {
    // Registering the same type twice is harmless; two types with one name are a mistake.
    if (byName_.at(info.name).type != info.type) Log::Error("Two component types are registered as " + info.name);
    // The first registration stays; the later one is dropped whole, including its type index.
    return;
  }
  byType_[info.type] = info.name;
  // The key is copied first because info, with its name, is moved in the same call.
  std::string name = info.name;
  byName_.emplace(std::move(name), std::move(info));
}

void Registry::AddMethod(MethodInfo info) {
  std::string name = info.name;
  // A multimap lets several types offer a method under one name; FindMethod picks between them.
  methods_.emplace(std::move(name), std::move(info));
}

const TypeInfo* Registry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : Find(it->second);
}

std::string Registry::NameOf(const Object& obj) const {
  if (const TypeInfo* info = Find(std::type_index(typeid(obj)))) return info->name;
  int status = 0;
  // The demangled text is allocated with malloc and belongs to the caller, hence the free below,
  // which also accepts null.
  char* demangled = abi::__cxa_demangle(typeid(obj).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : typeid(obj).name();
  std::free(demangled);
  // "platform::Transform" -> "platform.Transform", like registered names.
  for (size_t pos; (pos = out.find("::")) != std::string::npos;) out.replace(pos, 2, ".");
  return out;
}

const MethodInfo* Registry::FindMethod(const Object& obj, const std::string& method) const {
  auto range = methods_.equal_range(method);
  const MethodInfo* fallback = nullptr;
  for (auto it = range.first; it != range.second; ++it) {
    // An entry registered for the exact dynamic type ends the search. Otherwise the first entry
    // whose accepts test passes is used, which is how a method registered on a base class reaches
    // a derived object.
    if (it->second.owner == std::type_index(typeid(obj))) return &it->second;
    if (!fallback && it->second.accepts && it->second.accepts(&obj)) fallback = &it->second;
  }
  return fallback;
}

std::vector<const TypeInfo*> Registry::AllTypes() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : byName_) out.push_back(&info);
  return out;
}

bool EventBinding::Invoke(const MethodArg& callerArg) const {
  Object* obj = target.get();
  if (!obj) return false;
  const MethodInfo* m = Registry::Get().FindMethod(*obj, method);
  if (!m) {
    Log::Error("No bindable method \"" + method + "\" on " + obj->name);
    return false;
  }
  // An argument stored in the binding replaces the caller's. A null one, or a JSON array or
  // object, leaves the caller's value in place.
  MethodArg arg = callerArg;
  if (!argument.is_null()) {
    if (argument.is_boolean()) arg = argument.get<bool>();
    else if (argument.is_number_integer()) arg = static_cast<int>(argument.get<int64_t>());
    else if (argument.is_number()) arg = argument.get<float>();
    else if (argument.is_string()) arg = argument.get<std::string>();
  }
  m->call(obj, arg);
  return true;
}

// Game objects take a few content-bound calls of their own.
static auto registerGameObjectMethods = [] {
  MethodInfo setActive;
  setActive.name = "SetActive";
  setActive.owner = typeid(GameObject);
  setActive.accepts = [](const Object* o) { return dynamic_cast<const GameObject*>(o) != nullptr; };
  setActive.call = [](Object* o, const MethodArg& a) {
    // The static_cast relies on FindMethod having matched the owner or run accepts first.
    static_cast<GameObject*>(o)->SetActive(MethodArgAdapter<bool>::From(a));
  };
  Registry::Get().AddMethod(setActive);
  return 0;
}();

}  // namespace platform
