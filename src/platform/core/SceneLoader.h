#pragma once
// The engine side of scenes: the build's scene list, loaded scenes in load
// order, the persistent scene, pending loads and unloads, and the reading and
// writing of scene and template files.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Scene.h"

namespace platform {

class GameObject;
class ResourceCache;
struct ProjectSettings;
class Transform;
class Prefab;
struct Vector3;
struct Quaternion;

// What the loader tells the engine that owns it. The loader stands below the
// engine and never calls it: it raises these, and a hook left empty does nothing.
struct SceneLoaderHooks {
  // Objects came, went or changed scene: the order of hooks is out of date.
  std::function<void()> hierarchyChanged;
  // A scene's objects are all marked for destruction and may be freed now
  // (the engine frees them at once unless it is walking hooks).
  std::function<void()> destroyPointDue;
  // A template or clone was built: one placed under a parent already marked
  // for destruction goes the same way.
  std::function<void(GameObject*)> objectBuilt;
  // Before unloaded scenes' records go: the memory of resources released
  // earlier whose handles have died since may be freed.
  std::function<void()> freeReleasedResources;
  // An unloaded scene's record goes: what it alone brought in may go too.
  std::function<void(const Scene*)> sceneResourcesGo;
};

class SceneLoader {
 public:
  // Scene files are found under the resources' "Scenes" folder, those the
  // settings list first in their order.
  SceneLoader(ResourceCache& resources, const ProjectSettings& settings, SceneLoaderHooks hooks);
  ~SceneLoader();

  void ScanBuildList();
  const std::vector<std::string>& buildList() const { return buildList_; }
  std::optional<std::filesystem::path> SceneFile(const std::string& name) const;

  Scene* Persistent() const { return persistent_; }
  Scene* Active() const;
  // The active scene, creating an empty runtime scene when none is loaded.
  Scene* ActiveSceneOrDefault();
  bool SetActive(Scene* scene);
  const std::vector<Scene*>& loaded() const { return loaded_; }
  // Loaded scenes in load order, then the persistent scene.
  void ForEachScene(const std::function<void(Scene*)>& fn) const;
  void MoveToScene(GameObject* root, Scene* scene);

  std::shared_ptr<SceneLoadOperation> RequestLoad(const std::string& name, LoadSceneMode mode);
  std::shared_ptr<SceneUnloadOperation> RequestUnload(Scene* scene);
  Scene* LoadNow(const std::string& name, LoadSceneMode mode);
  // Phase 2: completes pending loads and unloads.
  void ActivatePending();
  // Engine shutdown: every scene goes.
  void DestroyAll();
  // After a destroy point: frees the records of unloaded scenes whose objects
  // are all gone.
  void ReleaseUnloadedScenes();
  bool hasUnloadedScenes() const { return !unloaded_.empty(); }

  // Builds a scene from JSON text (tests and tools).
  Scene* LoadFromJson(const Json& tree, const std::string& name, const std::string& path);

  // ---- templates and clones
  GameObject* Instantiate(const Prefab* prefab, Transform* parent, const Vector3* position, const Quaternion* rotation,
                          bool worldPositionStays);
  GameObject* Clone(GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation,
                    bool worldPositionStays);

  // ---- writing back
  Json WriteScene(const Scene* scene) const;
  Json WriteObject(const GameObject* root) const;

 private:
  void UnloadNow(Scene* scene);
  Scene* NewScene(const std::string& name, const std::string& path);
  ResourceCache& resources_;
  const ProjectSettings& settings_;
  SceneLoaderHooks hooks_;
  std::vector<std::string> buildList_;
  std::unordered_map<std::string, std::filesystem::path> files_;
  std::vector<Scene*> loaded_;
  std::vector<std::unique_ptr<Scene>> owned_;
  std::vector<Scene*> unloaded_;  // unloaded, objects not yet freed
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  std::vector<std::shared_ptr<SceneLoadOperation>> pendingLoads_;
  std::vector<std::shared_ptr<SceneUnloadOperation>> pendingUnloads_;
};

}  // namespace platform
