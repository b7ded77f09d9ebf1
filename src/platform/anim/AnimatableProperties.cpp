/*
 * Maps a component and a property name to the setter and getter that drive it. Registrations fill
 * one process-wide table, either with exact names or with prefixes whose properties are made on
 * demand. Resolve walks an object's components and hands each match of the type filter to
 * ResolveOn, which tries the whole name first and then the name without a channel suffix. The
 * results hold raw pointers into the table, so nothing is ever removed from it.
 */
#include "platform/anim/AnimatableProperties.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// When `accepts` is null, as after the untyped Register, the component is tested through the type
// registry under the name `type`; otherwise `type` plays no part in the match.
struct Entry {
  std::string type;
  std::string property;
  AnimatableProperty prop;
  bool (*accepts)(const Component*) = nullptr;
};

struct FamilyEntry {
  std::string type;
  std::string prefix;
  AnimatableProperties::Family make;
};

struct Table {
  // Owned one by one: resolved pointers stay valid while others register.
  std::vector<std::unique_ptr<Entry>> entries;
  // Append only: a family's index here is half of the key in `made`, so reordering or erasing
  // would attach made properties to the wrong family.
  std::vector<FamilyEntry> families;
  // Properties made by families, kept so that bindings can hold their address.
  std::map<std::pair<size_t, std::string>, std::unique_ptr<AnimatableProperty>> made;
};

// A function-local static is built on first use, so static initialisers in other .cpp files can
// register before this file's own have run.
Table& TheTable() {
  static Table table;
  return table;
}

bool TypeAccepts(const std::string& type, bool (*accepts)(const Component*), const Component& c) {
  if (accepts) return accepts(&c);
  const TypeInfo* info = Registry::Get().Find(type);
  return info && info->isInstance && info->isInstance(&c);
}

// The component filter of a track: its registered name or a base type's name.
bool IsOfType(const Component& c, const std::string& type) {
  if (type.empty()) return true;
  // The exact name is compared first, which also covers a type registered without an instance
  // test.
  if (Registry::Get().NameOf(c) == type) return true;
  const TypeInfo* info = Registry::Get().Find(type);
  return info && info->isInstance && info->isInstance(&c);
}

const AnimatableProperty* FindExact(const Component& c, const std::string& property) {
  Table& t = TheTable();
  // Entries are searched in registration order and before any family, so the first match wins and
  // a later duplicate for the same component never takes effect.
  for (auto& e : t.entries)
    if (e->property == property && TypeAccepts(e->type, e->accepts, c)) return &e->prop;
  for (size_t i = 0; i < t.families.size(); ++i) {
    const FamilyEntry& f = t.families[i];
    // At least one character must follow the prefix: "material." alone does not match the family
    // "material.", while "material.x" passes "x" to the maker.
    if (property.size() <= f.prefix.size() || property.compare(0, f.prefix.size(), f.prefix) != 0) continue;
    if (!TypeAccepts(f.type, nullptr, c)) continue;
    auto key = std::make_pair(i, property);
    // The key leaves out the component, so one made property serves every component the family
    // accepts. Its functions must work on the component passed to them, not on one they captured.
    if (auto it = t.made.find(key); it != t.made.end()) return it->second.get();
    std::optional<AnimatableProperty> p = f.make(std::string_view(property).substr(f.prefix.size()));
    // A refusal is not stored: the search moves on to the next family, and the maker is asked
    // again at the next lookup.
    if (!p) continue;
    auto owned = std::make_unique<AnimatableProperty>(std::move(*p));
    // The address is that of the heap object, so it survives both the move into the map and later
    // insertions.
    const AnimatableProperty* raw = owned.get();
    t.made.emplace(key, std::move(owned));
    return raw;
  }
  return nullptr;
}

int ChannelOf(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// Built in: the local pose of every transform, and the object's active flag.
const bool kBuiltins = [] {
  using P = AnimatableProperties;
  auto pos = [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); };
  auto getPos = [](const Transform& t) { return t.localPosition(); };
  auto rot = [](Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); };
  auto getRot = [](const Transform& t) { return t.localEulerAngles(); };
  auto scale = [](Transform& t, const Vector3& v) { t.SetLocalScale(v); };
  auto getScale = [](const Transform& t) { return t.localScale(); };
  // Both spellings drive the same local value; "position" is not the world position.
  for (const char* n : {"position", "localPosition"}) P::Register<Transform, Vector3>("Transform", n, pos, getPos);
  for (const char* n : {"rotation", "localEulerAngles"}) P::Register<Transform, Vector3>("Transform", n, rot, getRot);
  for (const char* n : {"scale", "localScale"}) P::Register<Transform, Vector3>("Transform", n, scale, getScale);
  P::Register<Transform, bool>(
      "Transform", "active", [](Transform& t, const bool& on) { t.gameObject()->SetActive(on); },
      [](const Transform& t) { return t.gameObject()->activeSelf(); });
  return true;
}();

}  // namespace

void AnimatableProperties::Register(std::string componentType, std::string property, AnimatableProperty prop) {
  RegisterTyped(std::move(componentType), std::move(property), std::move(prop), nullptr);
}

void AnimatableProperties::RegisterTyped(std::string componentType, std::string property, AnimatableProperty prop,
                                         bool (*accepts)(const Component*)) {
  auto e = std::make_unique<Entry>();
  e->type = std::move(componentType);
  e->property = std::move(property);
  e->prop = std::move(prop);
  e->accepts = accepts;
  TheTable().entries.push_back(std::move(e));
}

void AnimatableProperties::RegisterFamily(std::string componentType, std::string prefix, Family make) {
  TheTable().families.push_back({std::move(componentType), std::move(prefix), std::move(make)});
}

std::optional<AnimatableProperties::Resolved> AnimatableProperties::ResolveOn(Component& component,
                                                                             const std::string& property) {
  // The full name goes first, so a registered name that happens to end like ".x" is not mistaken
  // for a channel.
  if (const AnimatableProperty* p = FindExact(component, property)) return Resolved{&component, p, -1};
  // "position.y", "color.a": one channel of a wider property.
  if (property.size() > 2 && property[property.size() - 2] == '.') {
    // For "position.y" the dot is second to last, 'y' gives channel 1 and "position" is looked up.
    // "position.w" gives channel 3, which fails against the 3 dims of a Vector3.
    int channel = ChannelOf(property.back());
    if (channel >= 0) {
      if (const AnimatableProperty* p = FindExact(component, property.substr(0, property.size() - 2));
          p && channel < p->dims)
        return Resolved{&component, p, channel};
    }
  }
  return std::nullopt;
}

std::optional<AnimatableProperties::Resolved> AnimatableProperties::Resolve(GameObject& go,
                                                                           const std::string& componentType,
                                                                           const std::string& property) {
  for (auto& c : go.components()) {
    // A component that is being destroyed is passed over, so a live one further on can still
    // supply the property.
    if (c->IsDestroyPending() || !IsOfType(*c, componentType)) continue;
    if (auto r = ResolveOn(*c, property)) return r;
  }
  return std::nullopt;
}

}  // namespace platform
