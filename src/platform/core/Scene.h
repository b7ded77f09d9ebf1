#pragma once
// Scenes: named trees of game objects loaded from scene files, and the scene
// manager with additive asynchronous loads and the build's scene list.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;

class Scene final : public Object {
 public:
  std::string path;        // resource path of its file, empty for runtime scenes
  int buildIndex = -1;     // index in the build's scene list
  bool isLoaded = false;
  bool isPersistent = false;

  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend class SceneLoader;
  friend class SceneBuilder;
  friend class Engine;
  std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };

class SceneLoadOperation : public AsyncOperation {
 public:
  std::string sceneName;
  LoadSceneMode mode = LoadSceneMode::Single;
  Ref<Scene> scene;  // set when activated
  bool failed = false;
};

class SceneUnloadOperation : public AsyncOperation {
 public:
  Ref<Scene> scene;
};

class SceneManager {
 public:
  // Loads a scene of the build list; it activates in the next frame's scene
  // activation phase. An unknown name logs an error and completes as failed.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                            LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once (start-up, tools, tests); none when unknown.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<SceneUnloadOperation> UnloadSceneAsync(Scene* scene);

  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* PersistentScene();

  // Every scene file under Scenes/, the boot scene first.
  static const std::vector<std::string>& BuildSceneList();
  static bool HasScene(const std::string& name);
  static int GetBuildIndex(const std::string& name);

  // Frees nothing: resources loaded by path stay cached for the engine's
  // lifetime (views and levels reload their templates from the cache), so the
  // operation completes at once. Callers may wait for it as for any operation.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace platform
