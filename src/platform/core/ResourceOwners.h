#pragma once
// Who holds a cached resource, so that what a level loaded is released after it.
//
// Every load names an owner. A load made while a scene is being built (its
// file read, or a template instantiated into one of its objects) is owned by
// that scene; every other load (code asking by path, whatever is built into the
// persistent scene, loads from hooks) is kept for the engine's lifetime, so a
// plain pointer that code got from `Resources::Load` never dangles. A resource
// loaded while another one loads (a material's textures, a sprite's texture, a
// font's fallbacks) is part of it and gets every owner it gets. Data assets
// (shared state) and objects registered with `ResourceCache::Put` are always
// kept.
//
// When an unloaded scene's record goes, `ReleaseSceneResources` drops it as an
// owner. What is left without an owner is freed, unless a serialised reference
// of a live object still points at it (a reference copied into an object of
// another scene, or of the persistent scene): that object's scene becomes its
// owner. A freed resource's handles die and the subsystems drop it at the next
// destroy point; its memory goes at the destroy point after that. Loading the
// path again reads the file as new.
#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

class Engine;
class Object;
class ResourceCache;
class Scene;

// While one lives, loads into `cache` are owned by `scene` (none or the
// persistent scene: the engine's lifetime). Scopes nest; the innermost counts.
class ResourceOwnerScope {
 public:
  ResourceOwnerScope(ResourceCache& cache, const Scene* scene);
  ~ResourceOwnerScope();
  ResourceOwnerScope(const ResourceOwnerScope&) = delete;
  ResourceOwnerScope& operator=(const ResourceOwnerScope&) = delete;

 private:
  ResourceCache& cache_;
};

// What `scene` brought in stays cached after it unloads, for the engine's
// lifetime (a room entered again and again, such as the shop's).
void KeepResourcesOf(const Scene* scene);

// True when `obj` is a resource that `cache` keeps for the engine's lifetime.
bool IsResourcePersistent(const ResourceCache& cache, const Object* obj);

// Drops `scene` as an owner of everything in the engine's cache. Resources
// left without one are asked about first: `stillUsed` gets them and names new
// owners (`AddResourceOwner`) for those that live objects still refer to; the
// rest are destroyed (handles dead at the next destroy point, memory after
// it). Returns how many go.
size_t ReleaseSceneResources(Engine& engine, const Scene* scene,
                             const std::function<void(const std::vector<Object*>&)>& stillUsed);
// ReleaseSceneResources, keeping what a live object's serialised references
// still point at (given that object's scene as its owner).
size_t ReleaseSceneResourcesNotInUse(Engine& engine, const Scene* scene);
// Adds an owner to a cached resource and its parts (none or the persistent
// scene: the engine's lifetime). False when `obj` is not a resource of `cache`.
bool AddResourceOwner(ResourceCache& cache, const Object* obj, const Scene* scene);
// True when `obj` is a live resource of `cache`.
bool IsCachedResource(const ResourceCache& cache, const Object* obj);
// Frees the memory of resources destroyed by an earlier release whose
// handles have died since.
void FreeReleasedResources(Engine& engine);
// True while some cache holds released resources not yet freed.
bool ReleasedResourcesWaiting();

}  // namespace platform
