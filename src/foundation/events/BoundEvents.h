#pragma once
// Callback lists that templates and level scenes wire to an event listener:
// the platform's content-bound calls, each carrying one value of the
// channel's payload to the bound method.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace LumaFox {

// Payloads that a content-bound argument cannot hold directly (vectors,
// rectangles, lists) travel boxed in an event record for the length of the call.
template <class T>
inline constexpr bool kBoxedPayload = std::is_same_v<T, platform::Vector2> || std::is_same_v<T, platform::Vector3> ||
                                      std::is_same_v<T, platform::Rect> ||
                                      std::is_same_v<T, std::vector<std::string>>;

template <class T>
struct BoundValue final : platform::EventDataBase {
  explicit BoundValue(const T& v) : value(v) {}
  const T& value;
};

// The argument a bound method receives for a payload value.
template <class T>
void InvokeBindings(const platform::EventBindings& list, const T& value) {
  using platform::MethodArg;
  if constexpr (kBoxedPayload<T>) {
    BoundValue<T> box(value);
    list.Invoke(MethodArg(std::in_place_type<platform::EventDataBase*>, &box));
  } else if constexpr (std::is_pointer_v<T>) {
    static_assert(std::is_base_of_v<platform::Object, std::remove_cv_t<std::remove_pointer_t<T>>>);
    auto* obj = const_cast<platform::Object*>(static_cast<const platform::Object*>(value));
    list.Invoke(MethodArg(std::in_place_type<platform::Object*>, obj));
  } else if constexpr (std::is_same_v<T, bool>) {
    list.Invoke(MethodArg(std::in_place_type<bool>, value));
  } else if constexpr (std::is_same_v<T, int32_t>) {
    list.Invoke(MethodArg(std::in_place_type<int>, value));
  } else if constexpr (std::is_same_v<T, float>) {
    list.Invoke(MethodArg(std::in_place_type<float>, value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    list.Invoke(MethodArg(std::in_place_type<std::string>, value));
  } else {
    static_assert(sizeof(T) == 0, "no content-bound argument for this payload type");
  }
}

// A callback list with one argument of type T.
template <class T>
struct BoundEvent : platform::EventBindings {
  void Invoke(const T& value) const { InvokeBindings(*this, value); }
};

// The named lists of the channels; they add nothing but their name.
struct BoundBoolEvent : BoundEvent<bool> {};
struct BoundIntEvent : BoundEvent<int32_t> {};
struct BoundFloatEvent : BoundEvent<float> {};
struct BoundStringEvent : BoundEvent<std::string> {};
struct BoundStringArrayEvent : BoundEvent<std::vector<std::string>> {};
struct BoundVector3Event : BoundEvent<platform::Vector3> {};
// The 2D form, used by the rope; no channel carries it.
struct BoundVectorEvent : BoundEvent<platform::Vector2> {};
struct BoundRectEvent : BoundEvent<platform::Rect> {};

}  // namespace LumaFox

namespace platform {

// Lets bindable methods take the boxed payloads by value:
// `.Method("MoveTo", &Mover::MoveTo)` with `void MoveTo(Vector3)`.
template <class A>
  requires LumaFox::kBoxedPayload<std::decay_t<A>>
struct MethodArgAdapter<A> {
  static std::decay_t<A> From(const MethodArg& a) {
    using D = std::decay_t<A>;
    if (auto* e = std::get_if<EventDataBase*>(&a)) {
      if (auto* box = dynamic_cast<const LumaFox::BoundValue<D>*>(*e)) return box->value;
    }
    return D{};
  }
};

}  // namespace platform
