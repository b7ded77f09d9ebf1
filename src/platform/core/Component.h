#pragma once
// Components: everything attached to a game object. The engine calls their
// hooks (all optional) in the frame order described in docs/platform.md.
#include <cstdint>
#include <string>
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
  virtual bool enabledSelf() const { return true; }
  bool isActiveAndEnabled() const;

  void Fields(FieldVisitor& v) override;

  // ---- hooks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Per-frame hooks: the base versions clear their bit on the first call, so
  // components that do not override them cost nothing afterwards. Overrides
  // must not call these base versions.
  virtual void Update() { hookMask_ &= ~kHookUpdate; }
  virtual void FixedUpdate() { hookMask_ &= ~kHookFixedUpdate; }
  virtual void LateUpdate() { hookMask_ &= ~kHookLateUpdate; }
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
  // Camera effects: set `wantsRenderImage` to be called by the renderer.
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination);
  bool wantsRenderImage = false;

  // ---- routines hosted by this component
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // ---- engine bookkeeping
  static constexpr uint8_t kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4;
  uint8_t hookMask() const { return hookMask_; }
  // The contact hooks (kContact* bits) this component's type overrides, as
  // found when the type was registered; every bit for unregistered types.
  static constexpr uint16_t kContactEnter2D = 1, kContactStay2D = 2, kContactExit2D = 4, kTriggerEnter2D = 8,
                            kTriggerStay2D = 16, kTriggerExit2D = 32, kAllContactHooks = 0xffff;
  uint16_t contactHooks() const;
  // Components constructed so far in this process: while it stays the same,
  // no object gained a component (caches of contactHooks() stay valid).
  static uint64_t constructedCount() { return constructed_; }
  bool awakened() const { return awakened_; }
  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  friend class SceneBuilder;
  GameObject* gameObject_ = nullptr;
  uint8_t hookMask_ = kHookUpdate | kHookFixedUpdate | kHookLateUpdate;
  mutable uint16_t contactHooks_ = 0;  // 0: not looked up yet
  static inline uint64_t constructed_ = 0;
  bool awakened_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not yet
};

// A component with an `enabled` switch. OnEnable and OnDisable follow it while
// the object is active.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool enabledSelf() const override { return enabled_; }
  void Fields(FieldVisitor& v) override;

 private:
  friend class SceneBuilder;
  bool enabled_ = true;
};

// The base of game behaviours (kept as a name of its own for readability).
class MonoBehaviour : public Behaviour {};

}  // namespace platform
