/*
 * Loads resources through per-type loaders, caches them by path and type, and tracks which scenes
 * hold each one. Load records owners and the parts found by nested loads; when a scene goes,
 * ReleaseSceneResources takes what has no owner left out of the cache. Such objects wait in a
 * released list until their handles no longer resolve, and FreeReleasedResources then frees them.
 * Owner records live beside the cache in a map keyed by its address, so both must be changed
 * together.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <unordered_set>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/ResourceOwners.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneIO.h"

namespace platform {

namespace {

// Gives no value when the file cannot be opened; an empty file gives an empty string, which is a
// valid result.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Leading slashes have to go because joining an absolute path to the root would discard the root.
// It also makes "/ui/coin" and "ui/coin" share one cache key.
std::string Normalise(std::string path) {
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return path;
}

// Built-in loaders: text assets, templates and data assets.
const int kRegisterBuiltins = [] {
  // Extensions are tried in this order. The empty one comes last, so a path that already carries
  // its extension is still found.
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
                                  // The parsed tree is shared and const, so holders of the
                                  // template can read it without copying it.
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
         // Checked before the value call below, which would throw on a "$type" that is present but
         // not a string.
         if (auto it = tree.find("$type"); it != tree.end() && !it->is_string()) {
           Log::Error(file.string() + ": $type: expected a text, found " + JsonKindName(*it) + "; not loaded");
           return nullptr;
         }
         std::string type = tree.value("$type", std::string());
         const TypeInfo* info = Registry::Get().Find(type);
         // A type can be registered and still have no factory, so both are tested.
         if (!info || !info->create) {
           Log::Error(file.string() + ": unknown data asset type \"" + type + "\"");
           return nullptr;
         }
         std::unique_ptr<Object> obj = info->create();
         // This is only a view for the type check and for reading fields; obj keeps ownership and
         // frees the object on the failure path.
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
  // Built on first use, because the loader registrations above run during static initialisation.
  static ResourceLoaders loaders;
  return loaders;
}

// Adding a loader for a type that already has one replaces it.
void ResourceLoaders::Add(std::type_index type, ResourceLoader loader) { loaders_[type] = std::move(loader); }

const ResourceLoader* ResourceLoaders::Find(std::type_index type) const {
  auto it = loaders_.find(type);
  return it == loaders_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- owners

namespace {

// Who holds each cached object (see ResourceOwners.h), kept beside the cache.
struct Holders {
  // Path and type repeat the cache key, so a release that starts from the object can find its
  // cache entry.
  std::string path;
  std::type_index type = typeid(Object);
  // Once set it is never cleared on this record, and owners stays empty from then on.
  bool persistent = false;
  std::vector<const Scene*> owners;
  std::vector<const Object*> parts;  // resources loaded while this one loaded
};
// Ownership bookkeeping for one cache. The maps and stacks hold plain pointers; only released owns
// objects.
struct OwnerState {
  std::unordered_map<const Object*, Holders> held;
  std::vector<const Scene*> scopes;                 // innermost last
  std::vector<std::vector<const Object*>> loading;  // parts found by the loads in progress, innermost last
  std::vector<std::unique_ptr<Object>> released;    // out of the cache, freed once their handles died
};
std::unordered_map<const ResourceCache*, OwnerState>& States() {
  // Never destroyed, so a cache that is torn down during exit can still reach its state.
  static auto* states = new std::unordered_map<const ResourceCache*, OwnerState>;
  return *states;
}
// Creates an empty state on first use. References stay valid when other caches are added, which
// matters because Load holds one across nested loads.
OwnerState& StateOf(const ResourceCache& cache) { return States()[&cache]; }
size_t gReleasedCount = 0;  // over every cache: most destroy points have nothing to free

// Scenes whose resources stay (by handle: a freed scene's record never matches).
std::vector<RefBase>& KeptScenes() {
  static auto* kept = new std::vector<RefBase>;
  return *kept;
}
// Tells whether the scene was marked to keep its resources, and uses up that mark. Entries whose
// scene has died are dropped first.
bool TakeKept(const Scene* scene) {
  auto& kept = KeptScenes();
  std::erase_if(kept, [](const RefBase& r) { return r.IsNone(); });
  auto it = std::find_if(kept.begin(), kept.end(), [&](const RefBase& r) { return r.GetObject() == scene; });
  if (it == kept.end()) return false;
  kept.erase(it);
  return true;
}

// Adds an owner to an object and, through its parts, to everything below it. A material gaining
// scene A passes A on to its textures. An object without a record is ignored.
void Own(OwnerState& st, const Object* obj, const Scene* scene) {
  auto it = st.held.find(obj);
  if (it == st.held.end()) return;
  Holders& h = it->second;
  if (!scene || scene->isPersistent) {
    // Returning when nothing changes also ends the recursion if parts refer to each other, since
    // the mark is set before the parts are visited.
    if (h.persistent) return;
    h.persistent = true;
    // Scene owners no longer matter once the object is kept for the engine's lifetime, and
    // clearing them avoids stale pointers.
    h.owners.clear();
  } else {
    if (h.persistent || std::find(h.owners.begin(), h.owners.end(), scene) != h.owners.end()) return;
    h.owners.push_back(scene);
  }
  for (const Object* part : h.parts) Own(st, part, scene);
}

void NotePart(OwnerState& st, const Object* obj) {
  // Outside any load there is nothing to be part of. Otherwise only the innermost load gets the
  // part; outer ones reach it through the chain of parts that Own follows.
  if (st.loading.empty()) return;
  auto& parts = st.loading.back();
  if (std::find(parts.begin(), parts.end(), obj) == parts.end()) parts.push_back(obj);
}

}  // namespace

ResourceOwnerScope::ResourceOwnerScope(ResourceCache& cache, const Scene* scene) : cache_(cache) {
  StateOf(cache_).scopes.push_back(scene);
}

// Removes the last entry whatever it is, so scopes on one cache must end in the reverse order of
// their creation.
ResourceOwnerScope::~ResourceOwnerScope() { StateOf(cache_).scopes.pop_back(); }

void KeepResourcesOf(const Scene* scene) {
  // A null or persistent scene needs no mark, because what it loads is already kept for good.
  if (scene && !scene->isPersistent) KeptScenes().emplace_back(scene);
}

bool IsResourcePersistent(const ResourceCache& cache, const Object* obj) {
  const OwnerState& st = StateOf(cache);
  auto it = st.held.find(obj);
  return it != st.held.end() && it->second.persistent;
}

bool IsCachedResource(const ResourceCache& cache, const Object* obj) { return StateOf(cache).held.count(obj) != 0; }

bool AddResourceOwner(ResourceCache& cache, const Object* obj, const Scene* scene) {
  OwnerState& st = StateOf(cache);
  if (!st.held.count(obj)) return false;
  Own(st, obj, scene);
  return true;
}

size_t ReleaseSceneResources(Engine& engine, const Scene* scene,
                             const std::function<void(const std::vector<Object*>&)>& stillUsed) {
  if (!scene || scene->isPersistent) return 0;
  ResourceCache& cache = engine.resources();
  OwnerState& st = StateOf(cache);
  // A kept scene frees nothing: all it owns, parts included, becomes persistent, and Own clears
  // the scene from their owner lists.
  if (TakeKept(scene)) {
    std::vector<const Object*> owned;
    for (auto& [obj, h] : st.held)
      if (std::find(h.owners.begin(), h.owners.end(), scene) != h.owners.end()) owned.push_back(obj);
    for (const Object* obj : owned) Own(st, obj, nullptr);
    return 0;
  }
  // Candidates are the resources for which this scene is the sole owner; shared and persistent
  // ones cannot be lost here.
  std::vector<Object*> candidates;
  for (auto& [obj, h] : st.held)
    if (!h.persistent && h.owners.size() == 1 && h.owners.front() == scene) candidates.push_back(const_cast<Object*>(obj));
  if (candidates.empty()) {
    // The scene must leave shared owner lists too, or its old address could later match a new
    // scene.
    for (auto& [obj, h] : st.held) std::erase(h.owners, scene);
    return 0;
  }
  // The callback runs while the scene is still listed. If it adds B to a texture owned by A, the
  // list is A, B; removing A below leaves B, and the texture stays.
  if (stillUsed) stillUsed(candidates);
  std::unordered_set<const Object*> going;
  for (auto& [obj, h] : st.held) {
    std::erase(h.owners, scene);
    if (!h.persistent && h.owners.empty()) going.insert(obj);
  }
  // Keys are copied out before the records holding them are erased; the cache is changed only
  // after this walk, since Put edits the same map.
  std::vector<std::pair<std::string, std::type_index>> keys;
  for (auto it = st.held.begin(); it != st.held.end();) {
    if (going.count(it->first)) {
      keys.emplace_back(it->second.path, it->second.type);
      it = st.held.erase(it);
    } else {
      // Survivors must forget the parts that go, because Own would otherwise follow pointers to
      // freed objects.
      std::erase_if(it->second.parts, [&](const Object* p) { return going.count(p) != 0; });
      ++it;
    }
  }
  // Out of the cache at once (a load from now on reads the file again); the
  // handles die and the subsystems let go at the next destroy point, and the
  // memory goes after it.
  for (auto& [path, type] : keys) cache.Put(path, type, nullptr);
  return keys.size();
}

bool ReleasedResourcesWaiting() { return gReleasedCount != 0; }

void FreeReleasedResources(Engine& engine) {
  if (gReleasedCount == 0) return;
  // Only the cache of this engine is swept, while the counter above spans all caches, so an early
  // return there is just a shortcut.
  OwnerState& st = StateOf(engine.resources());
  size_t before = st.released.size();
  // An object is freed when it has no handle slot or when its slot and generation no longer
  // resolve to it. While the handle still resolves, a reference could reach the object, so it
  // waits for a later call.
  std::erase_if(st.released, [&](const std::unique_ptr<Object>& o) {
    return o->handleSlot() == ObjectTable::kNoSlot ||
           engine.objects().Resolve(o->handleSlot(), o->handleGeneration()) != o.get();
  });
  const size_t freed = before - st.released.size();
  gReleasedCount -= freed;
  // The allocator keeps what was freed for its own later use; a level's
  // pictures and sounds are given back to the system.
  if (freed > 0) ::malloc_trim(0);
}

// ---------------------------------------------------------------- the cache

ResourceCache::ResourceCache(std::filesystem::path root) : root_(std::move(root)) {}

ResourceCache::~ResourceCache() {
  // Clear has to come first: it looks up the state, and after the erase it would create a new
  // entry under this address.
  Clear();
  States().erase(this);
}

void ResourceCache::Clear() {
  OwnerState& st = StateOf(*this);
  // The shared count is lowered before the list is emptied. Objects are freed here at once,
  // without waiting for their handles to die.
  gReleasedCount -= st.released.size();
  st.released.clear();
  st.held.clear();
  cache_.clear();
}

std::optional<std::filesystem::path> ResourceCache::Locate(const std::string& path,
                                                           const std::vector<std::string>& exts) const {
  // The first extension with a regular file wins: with "notes.txt" and "notes.json" present, a
  // text asset "notes" reads the .txt file.
  for (const auto& ext : exts) {
    std::filesystem::path p = root_ / (path + ext);
    std::error_code ec;
    // The error_code form treats a path that cannot be examined as absent instead of throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

Object* ResourceCache::Load(const std::string& rawPath, std::type_index type) {
  std::string path = Normalise(rawPath);
  // The type is part of the key, so one path loaded as two types gives two separate objects.
  Key key{path, type};
  OwnerState& st = StateOf(*this);
  // The innermost scope decides the owner. Without a scope it is null, which Own takes as the
  // engine's lifetime.
  const Scene* owner = st.scopes.empty() ? nullptr : st.scopes.back();
  if (auto it = cache_.find(key); it != cache_.end()) {
    Object* hit = it->second.get();
    // A hit still counts as a part of the load in progress and still gains the current owner;
    // without this a shared texture could go with the scene that loaded it first.
    NotePart(st, hit);
    Own(st, hit, owner);
    return hit;
  }
  const ResourceLoader* loader = ResourceLoaders::Get().Find(type);
  if (!loader) {
    Log::Error("No loader for resources of this type (\"" + path + "\")");
    return nullptr;
  }
  auto file = Locate(path, loader->extensions);
  std::unique_ptr<Object> obj;
  std::vector<const Object*> parts;
  if (file) {
    // Opens a frame in which nested Load calls note their results, so that they become the parts
    // of this resource.
    st.loading.emplace_back();
    // A loader that trips over broken content fails this resource, never the game.
    try {
      obj = loader->load(*file, path);
    } catch (const std::exception& e) {
      Log::Error(file->string() + ": cannot be loaded: " + e.what());
      obj = nullptr;
    }
    // Taken after success and failure alike, so the stack is level again before an outer load goes
    // on.
    parts = std::move(st.loading.back());
    st.loading.pop_back();
  }
  if (!obj) {
    // The failure is logged once per path and type, but it is not cached: the next call looks for
    // the file again.
    if (missingReported_.insert(path + "|" + type.name()).second)
      Log::Error("Resource \"" + path + "\" could not be loaded");
    return nullptr;
  }
  obj->SetResourcePath(path);
  // "ui/icons/coin" gets the name "coin", unless the loader has already set one.
  if (obj->name.empty()) obj->name = std::filesystem::path(path).filename().string();
  // The object has its path and name by now but is not cached yet. Its load frame is closed, so
  // loads made in OnLoaded do not become its parts.
  if (auto* asset = dynamic_cast<DataAsset*>(obj.get())) asset->OnLoaded();
  Object* raw = obj.get();
  cache_[key] = std::move(obj);
  Holders& h = st.held[raw];
  h.path = path;
  h.type = type;
  // A part may have left the cache while this load was running, so those without a record are
  // dropped.
  std::erase_if(parts, [&](const Object* p) { return !st.held.count(p); });
  // Parts must be in place before Own runs below, which hands the owner down to them; for a data
  // asset this makes its parts persistent too.
  h.parts = std::move(parts);
  NotePart(st, raw);
  // Shared data assets hold state (totals, listener lists) that outlives any scene.
  Own(st, raw, dynamic_cast<DataAsset*>(raw) ? nullptr : owner);
  return raw;
}

// Finds the names in one folder, without its subfolders, and passes each to Load, so caching and
// ownership work as for single loads. An unknown type or missing folder gives an empty list, and
// resources that fail to load are left out.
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
      // The strict size test rejects a file named only by its extension, such as ".csv", for that
      // extension. An empty extension matches any file and keeps its full name.
      if (ext.empty() || (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)) {
        names.push_back(file.substr(0, file.size() - ext.size()));
        break;
      }
    }
  }
  std::sort(names.begin(), names.end());
  // Files differing only in extension leave the same name twice; sorting puts duplicates side by
  // side for unique and gives a stable load order.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string prefix = Normalise(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (auto& n : names)
    if (Object* o = Load(prefix + n, type)) out.push_back(o);
  return out;
}

// Registers an object as persistent under a path, replacing the one already there. The replaced
// object moves to the released list instead of being deleted, since handles to it may still be in
// use.
void ResourceCache::Put(const std::string& path, std::type_index type, std::unique_ptr<Object> obj) {
  OwnerState& st = StateOf(*this);
  Key key{Normalise(path), type};
  if (auto it = cache_.find(key); it != cache_.end()) {
    // The object that was there leaves the cache; it is freed once its
    // handles have died at a destroy point.
    Object* old = it->second.get();
    // The record goes first, then every mention of the object as a part, so no later owner change
    // can reach it.
    st.held.erase(old);
    for (auto& [o, h] : st.held) std::erase(h.parts, old);
    if (Engine* e = Engine::Current()) e->ScheduleDestroy(old, 0.0f);
    // Ownership moves here before the cache entry is erased; erasing first would delete the object
    // while its handle is still alive.
    st.released.push_back(std::move(it->second));
    ++gReleasedCount;
    cache_.erase(it);
  }
  // Put with none only takes the cached object out (a released resource).
  if (!obj) return;
  obj->SetResourcePath(key.path);
  // The record is keyed by the raw pointer, so it is made before obj is moved into the cache.
  Holders& h = st.held[obj.get()];
  h.path = key.path;
  h.type = type;
  h.persistent = true;
  cache_[key] = std::move(obj);
}

Object* Resources::LoadUntyped(const std::string& path, std::type_index type) {
  Engine* e = Engine::Current();
  // Without a current engine there is no cache, and the result is null, just as for a failed load.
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
  // Reads the file anew on each call, past the cache and the loaders, so the path must include its
  // extension.
  return ReadWhole(Root() / Normalise(relativePath));
}

namespace {

// Calls `found` with every cached resource that serialised reference fields
// point at, following references into objects that are neither scene objects
// nor cached resources (materials made at run time, say).
class ResourceRefCollector final : public FieldVisitor {
 public:
  ResourceRefCollector(const ResourceCache& cache, std::function<void(Object*)> found)
      : cache_(cache), found_(std::move(found)) {}

  // Plain values cannot refer to a resource, so these overloads do nothing; only references, lists
  // and structs are followed.
  void Visit(const char*, bool&) override {}
  void Visit(const char*, int32_t&) override {}
  void Visit(const char*, int64_t&) override {}
  void Visit(const char*, uint64_t&) override {}
  void Visit(const char*, float&) override {}
  void Visit(const char*, double&) override {}
  void Visit(const char*, std::string&) override {}
  void Visit(const char*, Vector2&) override {}
  void Visit(const char*, Vector3&) override {}
  void Visit(const char*, Vector4&) override {}
  void Visit(const char*, Vector2Int&) override {}
  void Visit(const char*, Vector3Int&) override {}
  void Visit(const char*, Quaternion&) override {}
  void Visit(const char*, Color&) override {}
  void Visit(const char*, Rect&) override {}
  void Visit(const char*, Json&) override {}
  void Visit(const char*, EventBinding&) override {}
  void VisitRef(const char*, RefBase& ref, const RefType&) override {
    Object* o = ref.GetObject();
    if (!o) return;
    // A cached resource is reported but not entered, because Own passes a new owner on to its
    // parts.
    if (IsCachedResource(cache_, o)) {
      found_(o);
    } else if (!dynamic_cast<GameObject*>(o) && !dynamic_cast<Component*>(o) && !dynamic_cast<Scene*>(o) &&
               followed_.insert(o).second) {
      o->Fields(*this);
    }
  }
  void VisitList(const char*, ListAccess& list) override {
    // Elements come back to this visitor, so references in nested lists and structs are found as
    // well.
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
  }
  void VisitStruct(const char*, Serializable& value) override { value.Fields(*this); }

 private:
  const ResourceCache& cache_;
  std::function<void(Object*)> found_;
  // Objects already entered, so that run-time objects referring to each other do not cause endless
  // recursion.
  std::unordered_set<const Object*> followed_;
};

// Resources about to lose their last owner that a live object's fields still
// refer to get that object's scene as an owner.
void KeepResourcesStillUsed(Engine& engine, const std::vector<Object*>& candidates) {
  // A set, because the collector reports every cached resource it meets and only the candidates
  // need a new owner.
  std::unordered_set<const Object*> wanted(candidates.begin(), candidates.end());
  ResourceCache& cache = engine.resources();
  // The collector's callback captures this by reference; it must be set before each component's
  // fields are visited, or resources would go to the previous component's scene.
  const Scene* holder = nullptr;
  ResourceRefCollector collector(cache, [&](Object* o) {
    if (wanted.count(o)) AddResourceOwner(cache, o, holder);
  });
  engine.ForEachComponent(
      [&](Component* c) {
        // A component without a game object or scene gives null, which makes the resources it
        // refers to persistent.
        holder = c->gameObject() ? c->gameObject()->scene() : nullptr;
        c->Fields(collector);
      },
      false);
}

}  // namespace

size_t ReleaseSceneResourcesNotInUse(Engine& engine, const Scene* scene) {
  // The callback runs inside the release, after the candidates are chosen and before any are
  // dropped, so owners added there count.
  return ReleaseSceneResources(engine, scene,
                               [&](const std::vector<Object*>& candidates) { KeepResourcesStillUsed(engine, candidates); });
}

}  // namespace platform
