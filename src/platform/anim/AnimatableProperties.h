#pragma once
// The table of component properties that clips and tweens may drive, by
// component type and property name. The animation module knows only the
// transform's pose and the active flag; other modules add theirs from their
// own .cpp (the renderer its colours, alphas and material floats, the UI its
// rectangles), so this module builds without them:
//
//   static const bool reg = (platform::AnimatableProperties::Register<SpriteRenderer, Color>(
//       "SpriteRenderer", "color",
//       [](SpriteRenderer& r, const Color& c) { r.SetColor(c); },
//       [](const SpriteRenderer& r) { return r.color(); }), true);
//
//   // Every "material.<name>" float of a renderer:
//   platform::AnimatableProperties::RegisterFamily("Renderer", "material.",
//       [](std::string_view name) -> std::optional<platform::AnimatableProperty> { ... });
//
// Values travel as up to four floats (bool: 0 or 1; colours r, g, b, a). A
// getter is optional but recommended: without it the animator cannot restore
// the value when no clip drives it, cannot blend it with a lower layer, and a
// clip cannot drive a single channel of it ("color.a").
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

class GameObject;

struct AnimatableProperty {
  int dims = 1;  // 1 to 4 float channels
  std::function<void(Component&, const float* values)> set;
  std::function<void(Component&, float* values)> get;  // optional
  bool isBool = false;  // values are 0 or 1; blends switch at 0.5
};

// Conversions between property value types and float channels.
template <class V>
struct AnimatableValue;
template <>
struct AnimatableValue<float> {
  static constexpr int dims = 1;
  static void To(const float& v, float* o) { o[0] = v; }
  static float From(const float* o) { return o[0]; }
};
template <>
struct AnimatableValue<bool> {
  static constexpr int dims = 1;
  static void To(const bool& v, float* o) { o[0] = v ? 1.0f : 0.0f; }
  static bool From(const float* o) { return o[0] > 0.5f; }
};
template <>
struct AnimatableValue<Vector2> {
  static constexpr int dims = 2;
  static void To(const Vector2& v, float* o) { o[0] = v.x, o[1] = v.y; }
  static Vector2 From(const float* o) { return {o[0], o[1]}; }
};
template <>
struct AnimatableValue<Vector3> {
  static constexpr int dims = 3;
  static void To(const Vector3& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
  static Vector3 From(const float* o) { return {o[0], o[1], o[2]}; }
};
template <>
struct AnimatableValue<Vector4> {
  static constexpr int dims = 4;
  static void To(const Vector4& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
  static Vector4 From(const float* o) { return {o[0], o[1], o[2], o[3]}; }
};
template <>
struct AnimatableValue<Color> {
  static constexpr int dims = 4;
  static void To(const Color& v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
  static Color From(const float* o) { return {o[0], o[1], o[2], o[3]}; }
};

class AnimatableProperties {
 public:
  // `componentType` is the registered type name ("SpriteRenderer"); a property
  // registered on a base type applies to every subtype.
  static void Register(std::string componentType, std::string property, AnimatableProperty prop);

  // Typed form: T is the component class, V one of float, bool, Vector2/3/4, Color.
  template <class T, class V, class SetFn, class GetFn = std::nullptr_t>
  static void Register(std::string componentType, std::string property, SetFn set, GetFn get = nullptr) {
    AnimatableProperty p;
    p.dims = AnimatableValue<V>::dims;
    p.isBool = std::is_same_v<V, bool>;
    p.set = [set](Component& c, const float* v) {
      if (auto* t = dynamic_cast<T*>(&c)) set(*t, AnimatableValue<V>::From(v));
    };
    if constexpr (!std::is_same_v<GetFn, std::nullptr_t>) {
      p.get = [get](Component& c, float* v) {
        if (auto* t = dynamic_cast<T*>(&c)) AnimatableValue<V>::To(get(static_cast<const T&>(*t)), v);
      };
    }
    RegisterTyped(std::move(componentType), std::move(property), std::move(p),
                  [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }

  // A family of names that share a prefix ("material." + a shader float name):
  // `make` gets the rest of the name and returns the property, or nullopt.
  using Family = std::function<std::optional<AnimatableProperty>(std::string_view rest)>;
  static void RegisterFamily(std::string componentType, std::string prefix, Family make);

  // A property found on an object: the component that holds it, the property,
  // and the channel when the name picked one (".x", ".a"), else -1.
  struct Resolved {
    Component* component = nullptr;
    const AnimatableProperty* property = nullptr;
    int channel = -1;
  };
  // Looks for `property` on the components of `go` (only those of
  // `componentType` when it is not empty), first component first.
  static std::optional<Resolved> Resolve(GameObject& go, const std::string& componentType,
                                         const std::string& property);
  // The same on one component.
  static std::optional<Resolved> ResolveOn(Component& component, const std::string& property);

 private:
  static void RegisterTyped(std::string componentType, std::string property, AnimatableProperty prop,
                            bool (*accepts)(const Component*));
};

}  // namespace platform
