#pragma once
// Components: everything attached to a game object. The engine calls their
// hooks (all optional) in the frame order described in docs/platform.md.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class Transform;
class FieldVisitor;
class Collision2D;
class Collider2D;
class Collision;
class Collider;
class RenderTexture;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Behaviours can be switched off; other components always count as enabled.
  // The engine caches the answer: an override reports every change through
  // RefreshHooks() (Behaviour::SetEnabled does).
  virtual bool enabledSelf() const { return true; }
  bool isActiveAndEnabled() const;

  void Fields(FieldVisitor& v) override;

  // ---- hooks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Per-frame hooks. Which of them a type overrides is known when it is added
  // (see HooksOf); for a type the engine could not inspect, the base versions
  // clear their bit on the first call, so that it costs nothing afterwards.
  // Overrides must not call these base versions.
  virtual void Update() { DropHook(kHookUpdate); }
  virtual void FixedUpdate() { DropHook(kHookFixedUpdate); }
  virtual void LateUpdate() { DropHook(kHookLateUpdate); }
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
  virtual void OnCollisionStay2D(Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}
  virtual void OnCollisionStay(Collision& /*collision*/) {}
  virtual void OnCollisionExit(Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  // Camera effects: set `wantsRenderImage` to be called by the renderer (one
  // bit, packed with the engine's bookkeeping below).
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination);
  bool wantsRenderImage : 1 = false;

  // ---- routines hosted by this component
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // ---- engine bookkeeping
  // One bit per optional hook a type may override. The three frame hooks come
  // first: the engine keeps a list per frame hook of the components that take
  // part in it.
  enum Hook : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookCollisionEnter2D = 1u << 3,
    kHookCollisionStay2D = 1u << 4,
    kHookCollisionExit2D = 1u << 5,
    kHookTriggerEnter2D = 1u << 6,
    kHookTriggerStay2D = 1u << 7,
    kHookTriggerExit2D = 1u << 8,
    kHookCollisionEnter = 1u << 9,
    kHookCollisionStay = 1u << 10,
    kHookCollisionExit = 1u << 11,
    kHookTriggerEnter = 1u << 12,
    kHookTriggerStay = 1u << 13,
    kHookTriggerExit = 1u << 14,
  };
  static constexpr uint32_t kFrameHooks = kHookUpdate | kHookFixedUpdate | kHookLateUpdate;
  static constexpr uint32_t kContactHooks2D = kHookCollisionEnter2D | kHookCollisionStay2D | kHookCollisionExit2D |
                                              kHookTriggerEnter2D | kHookTriggerStay2D | kHookTriggerExit2D;
  static constexpr uint32_t kContactHooks3D = kHookCollisionEnter | kHookCollisionStay | kHookCollisionExit |
                                              kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit;
  static constexpr uint32_t kAllHooks = kFrameHooks | kContactHooks2D | kContactHooks3D;
  // The hooks this component's type overrides (all of them when unknown).
  uint32_t hooks() const { return hooks_; }
  static_assert(kAllHooks <= 0xffffu, "the hook bits are kept in 16 bits");
  bool HasHook(uint32_t hook) const { return (hooks_ & hook) != 0; }
  // The frame hooks the component's type overrides.
  uint8_t hookMask() const { return static_cast<uint8_t>(hooks_ & kFrameHooks); }
  // The frame hooks the engine calls on it now: those it has, once started,
  // while active and enabled and not on its way out.
  uint8_t tickingHooks() const { return tickMask_; }
  // The contact hooks (kContact* bits) this component's type overrides, as
  // found when the type was registered; every bit for unregistered types.
  static constexpr uint16_t kContactEnter2D = 1, kContactStay2D = 2, kContactExit2D = 4, kTriggerEnter2D = 8,
                            kTriggerStay2D = 16, kTriggerExit2D = 32, kAllContactHooks = 0xffff;
  uint16_t contactHooks() const;
  // The kContact* bits of a hook mask (kHook* bits); bits not tracked stay on.
  static constexpr uint16_t ContactBitsOf(uint32_t hooks) {
    static_assert(kHookTriggerExit2D >> 3 == 32 && kHookCollisionEnter2D >> 3 == 1);
    return static_cast<uint16_t>(((hooks & kContactHooks2D) >> 3) | 0xffc0);
  }
  // Components attached so far in this process to objects not being built
  // from a scene or template: while it stays the same, no object already in
  // play gained a component (an object being built has no contacts yet).
  static uint64_t attachedToLiveCount() { return attachedToLive_; }
  bool awakened() const { return awakened_; }
  bool started() const { return started_; }
  // Recomputes which frame hooks the component takes part in; called on every
  // change of its started, enabled, active or destroyed state.
  void RefreshHooks();

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  friend class SceneBuilder;
  template <class>
  friend class TypeRegistrar;
  static constexpr uint32_t kUnordered = 0xffffffffu;
  void DropHook(uint32_t hook);
  // The engine's bookkeeping is packed, with `wantsRenderImage`, into the two
  // bytes left after Object's fields and sixteen more, so that a behaviour's
  // own fields start at byte 72
  // (one with two floats fills an 80-byte block: the Update walk reads less).
  uint8_t tickMask_ : 3 = 0;  // frame hooks it takes part in now
  uint8_t listed_ : 3 = 0;    // frame-hook lists it has a live entry in
  bool awakened_ : 1 = false;
  bool started_ : 1 = false;
  bool enabledNotified_ : 1 = false;  // OnEnable ran and OnDisable has not yet
  bool behaviourEnabled_ : 1 = true;  // Behaviour's switch (kept here for the packing)
  GameObject* gameObject_ = nullptr;
  uint32_t hookOrder_ = kUnordered;  // position in the engine's hook order
  uint16_t hooks_ = kAllHooks;
  mutable uint16_t contactHooks_ = 0;  // 0: not looked up yet
  static inline uint64_t attachedToLive_ = 0;
};

// The hooks that T overrides, worked out from its type: a hook counts unless
// T's member is Component's own. A hook that cannot be inspected (private in
// T, or overloaded) counts too.
template <class T>
constexpr uint32_t HooksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  uint32_t m = 0;
#define LUMAFOX_HOOK_OF(fn, bit, ...)                                                     \
  if constexpr (requires { &T::fn; }) {                                                  \
    if constexpr (!std::is_same_v<decltype(&T::fn), void (Component::*)(__VA_ARGS__)>) m |= bit; \
  } else {                                                                               \
    m |= bit;                                                                            \
  }
  LUMAFOX_HOOK_OF(Update, Component::kHookUpdate)
  LUMAFOX_HOOK_OF(FixedUpdate, Component::kHookFixedUpdate)
  LUMAFOX_HOOK_OF(LateUpdate, Component::kHookLateUpdate)
  LUMAFOX_HOOK_OF(OnCollisionEnter2D, Component::kHookCollisionEnter2D, Collision2D&)
  LUMAFOX_HOOK_OF(OnCollisionStay2D, Component::kHookCollisionStay2D, Collision2D&)
  LUMAFOX_HOOK_OF(OnCollisionExit2D, Component::kHookCollisionExit2D, Collision2D&)
  LUMAFOX_HOOK_OF(OnTriggerEnter2D, Component::kHookTriggerEnter2D, Collider2D*)
  LUMAFOX_HOOK_OF(OnTriggerStay2D, Component::kHookTriggerStay2D, Collider2D*)
  LUMAFOX_HOOK_OF(OnTriggerExit2D, Component::kHookTriggerExit2D, Collider2D*)
  LUMAFOX_HOOK_OF(OnCollisionEnter, Component::kHookCollisionEnter, Collision&)
  LUMAFOX_HOOK_OF(OnCollisionStay, Component::kHookCollisionStay, Collision&)
  LUMAFOX_HOOK_OF(OnCollisionExit, Component::kHookCollisionExit, Collision&)
  LUMAFOX_HOOK_OF(OnTriggerEnter, Component::kHookTriggerEnter, Collider*)
  LUMAFOX_HOOK_OF(OnTriggerStay, Component::kHookTriggerStay, Collider*)
  LUMAFOX_HOOK_OF(OnTriggerExit, Component::kHookTriggerExit, Collider*)
#undef LUMAFOX_HOOK_OF
  return m;
}

// A component with an `enabled` switch. OnEnable and OnDisable follow it while
// the object is active.
class Behaviour : public Component {
 public:
  bool enabled() const { return behaviourEnabled_; }
  void SetEnabled(bool value);
  bool enabledSelf() const override { return behaviourEnabled_; }
  void Fields(FieldVisitor& v) override;

 private:
  friend class SceneBuilder;
};

// The base of game behaviours (kept as a name of its own for readability).
class MonoBehaviour : public Behaviour {};

// dynamic_cast<T*>(c), for the lookups by type the engine makes over every
// component of many objects each frame (GetComponent, the UI walk): for a
// type derived from Component, whether the component's own type is a T is
// asked once per type and remembered (per thread, in a small table a type can
// be pushed out of, to be asked again). A failed dynamic_cast walks the whole
// class hierarchy, comparing type names.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    if (!c) return nullptr;
    struct Slot {
      const std::type_info* type = nullptr;
      bool is = false;
    };
    thread_local Slot slots[64];
    const std::type_info* type = &typeid(*c);
    Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
    if (slot.type != type) slot = Slot{type, dynamic_cast<T*>(c) != nullptr};
    return slot.is ? static_cast<T*>(c) : nullptr;
  }
}
template <class T>
const T* ComponentAs(const Component* c) {
  return ComponentAs<T>(const_cast<Component*>(c));
}

}  // namespace platform
