#pragma once
// Read-only content by resource path ("Prefabs/Pin", "Localizations/EN"),
// loaded once and cached for the process. Data assets are shared: every
// reference to a path is the same object. A missing resource is none and is
// reported once.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"

namespace platform {

// Raw text or bytes of a file under resources/ (".txt", ".json", ".bytes", ...).
class TextAsset : public Object {
 public:
  std::string text;
  const std::string& bytes() const { return text; }
};

// An object template: the JSON tree of one object with its children.
class Prefab : public Object {
 public:
  std::shared_ptr<const Json> tree;  // the parsed file
};

// A shared data asset (a settings record, an event channel, player data...).
class DataAsset : public Object {
 public:
  void Fields(FieldVisitor& v) override;
  // Runs once after the asset's fields are loaded.
  virtual void OnLoaded() {}
};

struct ResourceLoader {
  std::vector<std::string> extensions;  // tried in order: ".png"
  // Builds the object from the file; none on failure (already logged).
  std::function<std::unique_ptr<Object>(const std::filesystem::path& file, const std::string& resourcePath)> load;
};

// Loaders are registered per C++ type at static-initialisation time.
class ResourceLoaders {
 public:
  static ResourceLoaders& Get();
  void Add(std::type_index type, ResourceLoader loader);
  const ResourceLoader* Find(std::type_index type) const;

 private:
  std::unordered_map<std::type_index, ResourceLoader> loaders_;
};

// The engine's cache of loaded resources.
class ResourceCache {
 public:
  explicit ResourceCache(std::filesystem::path root);
  ~ResourceCache();

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  Object* Load(const std::string& path, std::type_index type);
  // Every file of a folder (not recursive), for loaders of the given type.
  std::vector<Object*> LoadAll(const std::string& folder, std::type_index type);
  // The file behind a resource path for the given extensions, if any.
  std::optional<std::filesystem::path> Locate(const std::string& path, const std::vector<std::string>& exts) const;
  // Registers an object built in code under a path (tests, generated content).
  void Put(const std::string& path, std::type_index type, std::unique_ptr<Object> obj);
  void Clear();
  size_t Count() const { return cache_.size(); }

 private:
  struct Key {
    std::string path;
    std::type_index type;
    bool operator==(const Key& o) const { return path == o.path && type == o.type; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<std::string>()(k.path) ^ k.type.hash_code(); }
  };
  std::filesystem::path root_;
  std::unordered_map<Key, std::unique_ptr<Object>, KeyHash> cache_;
  std::unordered_set<std::string> missingReported_;
};

class Resources {
 public:
  template <class T>
  static T* Load(const std::string& path) {
    if constexpr (std::is_base_of_v<DataAsset, T>) {
      return dynamic_cast<T*>(LoadUntyped(path, typeid(DataAsset)));
    } else {
      return dynamic_cast<T*>(LoadUntyped(path, typeid(T)));
    }
  }
  template <class T>
  static std::vector<T*> LoadAll(const std::string& folder) {
    std::vector<T*> out;
    auto type = std::is_base_of_v<DataAsset, T> ? std::type_index(typeid(DataAsset)) : std::type_index(typeid(T));
    for (Object* o : LoadAllUntyped(folder, type))
      if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  static Object* LoadUntyped(const std::string& path, std::type_index type);
  static std::vector<Object*> LoadAllUntyped(const std::string& folder, std::type_index type);
  // The folder of read-only data.
  static std::filesystem::path Root();
  // Reads a file of the read-only data folder by its path relative to it.
  static std::optional<std::string> ReadText(const std::string& relativePath);
};

}  // namespace platform
