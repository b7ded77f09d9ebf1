#pragma once
// An event of a UI control: the calls bound in content (`persistent`, read
// from the template as a list of {"$ref": id, "method": "Name", "arg": value})
// and listeners added in code. Invoke calls the bound methods first, passing
// the event's argument unless the binding fixes one, then the listeners.
//
//   "onClick": [{"$ref": 12, "method": "OnPlayPressed"}]
//   "onValueChanged": [{"$ref": 12, "method": "SetMusic"}]          (gets the bool)
//   "onClick": [{"$ref": 12, "method": "SelectTab", "arg": 4}]       (always 4)
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Action.h"
#include "platform/core/Serialization.h"

namespace platform {

namespace detail {
template <class A>
MethodArg ToMethodArg(const A& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return a;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return static_cast<int>(a);
  else if constexpr (std::is_floating_point_v<D>) return static_cast<float>(a);
  else if constexpr (std::is_convertible_v<D, std::string>) return std::string(a);
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<EventDataBase, std::remove_pointer_t<D>>)
    return static_cast<EventDataBase*>(a);
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
    return static_cast<Object*>(a);
  else return std::monostate{};
}
}  // namespace detail

template <class... Args>
class UIEvent {
 public:
  static_assert(sizeof...(Args) <= 1, "UI events carry at most one argument");

  EventBindings persistent;

  int AddListener(std::function<void(Args...)> fn) { return runtime_ += std::move(fn); }
  void RemoveListener(int token) { runtime_ -= token; }
  // Removes the listeners added in code; content bindings stay.
  void RemoveAllListeners() { runtime_.Clear(); }
  int GetPersistentEventCount() const { return static_cast<int>(persistent.bindings.size()); }
  bool HasListeners() const { return !persistent.empty() || runtime_.HasListeners(); }

  void Invoke(Args... args) const {
    if constexpr (sizeof...(Args) == 0) {
      persistent.Invoke();
    } else {
      persistent.Invoke(detail::ToMethodArg(args...));
    }
    runtime_.Invoke(args...);
  }

 private:
  Action<Args...> runtime_;
};

}  // namespace platform
