#include "platform/core/Resources.h"

#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneIO.h"

namespace platform {

namespace {

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Normalise(std::string path) {
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return path;
}

// Built-in loaders: text assets, templates and data assets.
const int kRegisterBuiltins = [] {
  ResourceLoaders::Get().Add(typeid(TextAsset),
                             {{".txt", ".json", ".bytes", ".csv", ".xml", ".bin", ""},
                              [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
                                auto text = ReadWhole(file);
                                if (!text) return nullptr;
                                auto asset = std::make_unique<TextAsset>();
                                asset->text = std::move(*text);
                                return asset;
                              }});
  ResourceLoaders::Get().Add(typeid(Prefab),
                             {{".prefab.json"},
                              [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
                                auto text = ReadWhole(file);
                                if (!text) return nullptr;
                                try {
                                  auto tree = std::make_shared<const Json>(Json::parse(*text));
                                  if (!JsonDepthWithin(*tree)) {
                                    Log::Error(file.string() + ": the template nests deeper than " +
                                               std::to_string(kMaxContentJsonDepth) + " levels; not loaded");
                                    return nullptr;
                                  }
                                  auto prefab = std::make_unique<Prefab>();
                                  prefab->tree = std::move(tree);
                                  return prefab;
                                } catch (const std::exception& e) {
                                  Log::Error(file.string() + ": not valid JSON: " + e.what());
                                  return nullptr;
                                }
                              }});
  ResourceLoaders::Get().Add(
      typeid(DataAsset),
      {{".asset.json"}, [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
         auto text = ReadWhole(file);
         if (!text) return nullptr;
         Json tree;
         try {
           tree = Json::parse(*text);
         } catch (const std::exception& e) {
           Log::Error(file.string() + ": not valid JSON: " + e.what());
           return nullptr;
         }
         if (!JsonDepthWithin(tree)) {
           Log::Error(file.string() + ": the data asset nests deeper than " + std::to_string(kMaxContentJsonDepth) +
                      " levels; not loaded");
           return nullptr;
         }
         if (!tree.is_object()) {
           Log::Error(file.string() + ": a data asset must be an object, found " + JsonKindName(tree));
           return nullptr;
         }
         if (auto it = tree.find("$type"); it != tree.end() && !it->is_string()) {
           Log::Error(file.string() + ": $type: expected a text, found " + JsonKindName(*it) + "; not loaded");
           return nullptr;
         }
         std::string type = tree.value("$type", std::string());
         const TypeInfo* info = Registry::Get().Find(type);
         if (!info || !info->create) {
           Log::Error(file.string() + ": unknown data asset type \"" + type + "\"");
           return nullptr;
         }
         std::unique_ptr<Object> obj = info->create();
         auto* asset = dynamic_cast<DataAsset*>(obj.get());
         if (!asset) {
           Log::Error(file.string() + ": \"" + type + "\" is not a data asset type");
           return nullptr;
         }
         ReadContext ctx;
         ctx.file = path;
         ReadFields(*asset, tree, ctx, type, {"$type"});
         return obj;
       }});
  return 0;
}();

}  // namespace

void DataAsset::Fields(FieldVisitor& v) { Object::Fields(v); }

ResourceLoaders& ResourceLoaders::Get() {
  static ResourceLoaders loaders;
  return loaders;
}

void ResourceLoaders::Add(std::type_index type, ResourceLoader loader) { loaders_[type] = std::move(loader); }

const ResourceLoader* ResourceLoaders::Find(std::type_index type) const {
  auto it = loaders_.find(type);
  return it == loaders_.end() ? nullptr : &it->second;
}

ResourceCache::ResourceCache(std::filesystem::path root) : root_(std::move(root)) {}

ResourceCache::~ResourceCache() { Clear(); }

void ResourceCache::Clear() { cache_.clear(); }

std::optional<std::filesystem::path> ResourceCache::Locate(const std::string& path,
                                                           const std::vector<std::string>& exts) const {
  for (const auto& ext : exts) {
    std::filesystem::path p = root_ / (path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

Object* ResourceCache::Load(const std::string& rawPath, std::type_index type) {
  std::string path = Normalise(rawPath);
  Key key{path, type};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
  const ResourceLoader* loader = ResourceLoaders::Get().Find(type);
  if (!loader) {
    Log::Error("No loader for resources of this type (\"" + path + "\")");
    return nullptr;
  }
  auto file = Locate(path, loader->extensions);
  std::unique_ptr<Object> obj;
  if (file) {
    // A loader that trips over broken content fails this resource, never the game.
    try {
      obj = loader->load(*file, path);
    } catch (const std::exception& e) {
      Log::Error(file->string() + ": cannot be loaded: " + e.what());
      obj = nullptr;
    }
  }
  if (!obj) {
    if (missingReported_.insert(path + "|" + type.name()).second)
      Log::Error("Resource \"" + path + "\" could not be loaded");
    return nullptr;
  }
  obj->SetResourcePath(path);
  if (obj->name.empty()) obj->name = std::filesystem::path(path).filename().string();
  if (auto* asset = dynamic_cast<DataAsset*>(obj.get())) asset->OnLoaded();
  Object* raw = obj.get();
  cache_[key] = std::move(obj);
  return raw;
}

std::vector<Object*> ResourceCache::LoadAll(const std::string& folder, std::type_index type) {
  std::vector<Object*> out;
  const ResourceLoader* loader = ResourceLoaders::Get().Find(type);
  if (!loader) return out;
  std::filesystem::path dir = root_ / Normalise(folder);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string file = entry.path().filename().string();
    for (const auto& ext : loader->extensions) {
      if (ext.empty() || (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)) {
        names.push_back(file.substr(0, file.size() - ext.size()));
        break;
      }
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string prefix = Normalise(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (auto& n : names)
    if (Object* o = Load(prefix + n, type)) out.push_back(o);
  return out;
}

void ResourceCache::Put(const std::string& path, std::type_index type, std::unique_ptr<Object> obj) {
  obj->SetResourcePath(Normalise(path));
  cache_[Key{Normalise(path), type}] = std::move(obj);
}

Object* Resources::LoadUntyped(const std::string& path, std::type_index type) {
  Engine* e = Engine::Current();
  return e ? e->resources().Load(path, type) : nullptr;
}

std::vector<Object*> Resources::LoadAllUntyped(const std::string& folder, std::type_index type) {
  Engine* e = Engine::Current();
  return e ? e->resources().LoadAll(folder, type) : std::vector<Object*>{};
}

std::filesystem::path Resources::Root() {
  Engine* e = Engine::Current();
  return e ? e->resources().root() : std::filesystem::path();
}

std::optional<std::string> Resources::ReadText(const std::string& relativePath) {
  return ReadWhole(Root() / Normalise(relativePath));
}

}  // namespace platform
