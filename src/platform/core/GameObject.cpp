/*
 * Builds game objects, runs the Awake, OnEnable and OnDisable hooks of their components, and
 * searches the scenes. An object owns its components through unique pointers, starting with its
 * transform. The hooks still due follow from the object's activeInHierarchy_ together with the
 * awakened_, enabledNotified_ and started_ flags on each component. While building_ is set,
 * attaching and SetActive only record state; ActivateAfterBuild on the root then runs what was
 * held back. Destroy only schedules, and the engine frees objects at its destroy points.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

namespace platform {

namespace {
// Hooks called below may ask for a destroy point (a scene load from `Awake`):
// it waits until this object's hooks have run.
struct WalkIfEngine {
  // Empty when there is no engine. Walks nest by count: a parent activating a child takes the
  // depth from 1 to 2, and destroy points wait until it is back at 0.
  std::optional<Engine::HookWalk> walk;
  WalkIfEngine() {
    if (Engine* e = Engine::Current()) walk.emplace(*e);
  }
};
}  // namespace

GameObject::GameObject(std::string objectName, const std::string& transformType) : Object(std::move(objectName)) {
  std::unique_ptr<Transform> t;
  if (!transformType.empty() && transformType != "Transform") {
    if (const TypeInfo* info = Registry::Get().Find(transformType); info && info->create) {
      std::unique_ptr<Object> obj = info->create();
      if (auto* asTransform = dynamic_cast<Transform*>(obj.get())) {
        // Ownership moves only once the cast has succeeded. An object of another type stays with
        // `obj`, which frees it, and the plain Transform below is used instead.
        obj.release();
        t.reset(asTransform);
      }
    }
    if (!t) Log::Error("Unknown transform type '" + transformType + "'; using Transform");
  }
  if (!t) t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  // Marked as already awakened and started, so activation neither calls Awake on the transform nor
  // queues its start.
  t->awakened_ = true;
  t->started_ = true;
  t->hooks_ &= ~Component::kFrameHooks;
  components_.reserve(3);  // the transform and a component or two, without regrowing
  components_.push_back(std::move(t));
}

GameObject* GameObject::CreateDetached(std::string objectName, const std::string& transformType) {
  return new GameObject(std::move(objectName), transformType);
}

GameObject* GameObject::Create(std::string objectName) { return Create(std::move(objectName), "Transform"); }

// Without an engine the object is still returned, but it joins no scene.
GameObject* GameObject::Create(std::string objectName, const std::string& transformType) {
  Engine* e = Engine::Current();
  auto* go = new GameObject(std::move(objectName), transformType);
  if (e) {
    Scene* scene = e->scenes().ActiveSceneOrDefault();
    go->scene_ = scene;
    scene->roots_.push_back(go);
    // Set directly, without SetActiveInHierarchy: the transform is the only component so far and
    // needs no Awake or start.
    go->activeInHierarchy_ = true;
    e->HierarchyChanged();
  }
  return go;
}

// Popped one by one because the standard does not fix the order in which a vector destroys its
// elements.
GameObject::~GameObject() {
  // Components go in reverse order of attachment, the transform last.
  while (!components_.empty()) components_.pop_back();
}

// Awake and OnEnable may already have run when this returns. The pointer is not owning: the object
// keeps the component.
Component* GameObject::AddComponent(const std::string& typeName) {
  const TypeInfo* info = Registry::Get().Find(typeName);
  if (!info || !info->create || !info->isComponent) {
    Log::Error("AddComponent: unknown component type '" + typeName + "'", this);
    return nullptr;
  }
  std::unique_ptr<Object> obj = info->create();
  auto* comp = dynamic_cast<Component*>(obj.get());
  if (!comp) return nullptr;
  obj.release();
  Attach(std::unique_ptr<Component>(comp));
  return comp;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  if (!building_) ++Component::attachedToLive_;
  Engine* e = Engine::Current();
  if (e) e->HierarchyChanged();
  // A component added to a marked object gets no Awake; it is marked too and goes with the object.
  if (IsDestroyPending()) {
    if (e) e->FollowMarkedObject(c);
    return;
  }
  // The hooks are not lost: SetActiveInHierarchy runs them when the object becomes active.
  if (building_ || !activeInHierarchy_) return;
  WalkIfEngine walk;
  // The flag goes up before the call because hooks can re-enter. If Awake switches the object off
  // and on again, the nested activation skips Awake and sends OnEnable, and the enabledNotified_
  // test below then prevents a second OnEnable.
  c->awakened_ = true;
  c->Awake();
  if (c->IsDestroyPending() || !activeInHierarchy_) return;
  if (c->enabledSelf() && !c->enabledNotified_) {
    c->enabledNotified_ = true;
    c->OnEnable();
  }
  if (e && !c->started_) e->QueueStart(c);
}

// Erasing frees the component at once, so the caller's pointer dangles afterwards. No OnDisable is
// sent from here, and a pointer that is not in the list is ignored.
void GameObject::RemoveComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == component; });
  // The rest keep their order: the engine's hook order needs no new pass.
  if (it != components_.end()) components_.erase(it);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value && !building_) return;
  activeSelf_ = value;
  if (building_) return;
  Transform* p = transform_->parent();
  // A root counts as having an active parent only when it is in a scene.
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : (scene_ != nullptr);
  // Switching on a child of an inactive parent gives `now` false, so only activeSelf_ changes; the
  // child wakes when the parent is activated.
  bool now = value && parentActive && !IsDestroyPending();
  if (now != activeInHierarchy_) SetActiveInHierarchy(now);
}

void GameObject::SetActiveInHierarchy(bool value) {
  Engine* e = Engine::Current();
  WalkIfEngine walk;
  if (value) {
    activeInHierarchy_ = true;
    for (auto& c : components_) c->RefreshHooks();
    // Walked by index because a hook may attach components and regrow the vector. One added this
    // way is reached too, but its flags keep Awake and OnEnable from repeating.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      Component* c = components_[i].get();
      if (c->IsDestroyPending()) continue;
      if (!c->awakened_) {
        c->awakened_ = true;
        c->Awake();
      }
      if (!activeInHierarchy_ || c->IsDestroyPending()) continue;
      if (c->enabledSelf() && !c->enabledNotified_) {
        c->enabledNotified_ = true;
        c->OnEnable();
      }
      if (e && !c->started_) e->QueueStart(c);
    }
    // A hook switched this object off again, so its children must not be woken beneath it.
    if (!activeInHierarchy_) return;
    // A copy, since the children's hooks may add, move or reorder siblings.
    auto children = transform_->children();
    for (Transform* child : children) {
      GameObject* cg = child->gameObject();
      if (cg->activeSelf_ && !cg->activeInHierarchy_ && !cg->IsDestroyPending()) cg->SetActiveInHierarchy(true);
    }
  } else {
    // Cleared before the hooks run, so a component attached from an OnDisable is not awakened on
    // an object that is going inactive.
    activeInHierarchy_ = false;
    for (auto& c : components_) c->RefreshHooks();
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // OnDisable goes only to components that were sent OnEnable, which keeps the two paired.
      if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
      }
      // Comes after OnDisable, so routines started from that hook are stopped as well.
      if (e) e->routines().StopAllFor(c);
    }
    auto children = transform_->children();
    for (Transform* child : children) {
      GameObject* cg = child->gameObject();
      if (cg->activeInHierarchy_) cg->SetActiveInHierarchy(false);
    }
  }
}

void GameObject::ActivateAfterBuild() {
  // Called on the root of a freshly built tree: hooks run now, parents first.
  auto clear = [](auto&& self, GameObject* go) -> void {
    go->building_ = false;
    for (Transform* child : go->transform_->children()) self(self, child->gameObject());
  };
  // The whole tree leaves the building state before the first hook, so a parent's Awake can add
  // components to a child or switch it on and have that take effect at once.
  clear(clear, this);
  Transform* p = transform_->parent();
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : (scene_ != nullptr);
  activeInHierarchy_ = false;
  auto reset = [](auto&& self, GameObject* go) -> void {
    go->activeInHierarchy_ = false;
    for (Transform* child : go->transform_->children()) self(self, child->gameObject());
  };
  // Activation skips children already flagged active, so a flag left set during the build would
  // cost that child its Awake and OnEnable.
  reset(reset, this);
  if (activeSelf_ && parentActive) SetActiveInHierarchy(true);
}

// Changes only the scene pointers; the scenes' root lists are left to the caller.
void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_->children()) child->gameObject()->SetSceneRecursive(scene);
}

namespace {
// For "A/B/C" the root must be named "A", and "B/C" is looked up from its transform. Without a
// slash only the root itself can match.
GameObject* FindByPath(GameObject* root, const std::string& path) {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  if (root->name != head) return nullptr;
  if (slash == std::string::npos) return root;
  Transform* t = root->transform()->Find(path.substr(slash + 1));
  return t ? t->gameObject() : nullptr;
}
}  // namespace

// Returns the first match, scene by scene and parents before children, or null. "/Menu" counts as
// a path and matches only a root called "Menu", while "Menu" matches at any depth.
GameObject* GameObject::Find(const std::string& nameOrPath) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  GameObject* found = nullptr;
  bool isPath = nameOrPath.find('/') != std::string::npos;
  std::string path = nameOrPath;
  if (!path.empty() && path[0] == '/') path = path.substr(1);
  e->scenes().ForEachScene([&](Scene* s) {
    // ForEachScene is not stopped early, so the remaining scenes are passed over here.
    if (found) return;
    for (GameObject* root : s->GetRootGameObjects()) {
      if (found) return;
      if (isPath) {
        GameObject* g = FindByPath(root, path);
        if (g && g->activeInHierarchy()) found = g;
        continue;
      }
      auto visit = [&](auto&& self, GameObject* go) -> void {
        if (found || !go->activeInHierarchy()) return;
        if (go->name == nameOrPath && !go->IsDestroyPending()) {
          found = go;
          return;
        }
        for (Transform* c : go->transform()->children()) self(self, c->gameObject());
      };
      visit(visit, root);
    }
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
  std::vector<GameObject*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  e->scenes().ForEachScene([&](Scene* s) {
    for (GameObject* root : s->GetRootGameObjects()) {
      auto visit = [&](auto&& self, GameObject* go) -> void {
        // An inactive object ends the descent, leaving out its whole subtree.
        if (!go->activeInHierarchy()) return;
        if (go->tag == t && !go->IsDestroyPending()) out.push_back(go);
        for (Transform* c : go->transform()->children()) self(self, c->gameObject());
      };
      visit(visit, root);
    }
  });
  return out;
}

// Collects every match before taking the first, so it costs a full walk of the active objects even
// when the match comes early.
GameObject* GameObject::FindWithTag(const std::string& t) {
  auto all = FindGameObjectsWithTag(t);
  return all.empty() ? nullptr : all.front();
}

// The object stays allocated after this call, until a destroy point. Null, or a call without an
// engine, does nothing.
void Destroy(Object* obj, float delaySeconds) {
  if (!obj) return;
  if (Engine* e = Engine::Current()) e->ScheduleDestroy(obj, delaySeconds);
}

// Accepts a game object or one of its components, which stands for its owner. A child is refused
// with a warning and stays in its scene.
void DontDestroyOnLoad(Object* obj) {
  Engine* e = Engine::Current();
  if (!e || !obj) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  if (!go) return;
  if (go->transform()->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root game objects", go);
    return;
  }
  e->scenes().MoveToScene(go, e->scenes().Persistent());
}

}  // namespace platform

namespace platform {
// Without an engine `fn` is not called at all.
void ForEachSceneComponent(const std::function<void(Component*)>& fn, bool activeOnly) {
  if (Engine* e = Engine::Current()) e->ForEachComponent(fn, activeOnly);
}
}  // namespace platform
