/*
 * Builds trees of game objects from JSON for scene files, templates and clones, and writes them
 * back as JSON. BuildNode first creates the objects, records their ids and queues their field
 * reads in a BuildState; ApplyReads then fills the fields, when every id is known; activation
 * comes last, so hooks meet finished objects. Clone goes the same way after writing the original
 * to JSON. Requested loads and unloads wait in queues for ActivatePending. An unloaded scene's
 * record is kept until its root list is empty, and ReleaseUnloadedScenes then frees it.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <fstream>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/ResourceOwners.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneIO.h"

namespace platform {

namespace {

const char* kSceneExt = ".scene.json";

// Hooks are optional: one that is not set is skipped.
template <class Hook, class... Args>
void Raise(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

// "Level_2" before "Level_10".
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Runs of digits are compared as numbers, other characters one by one. The cast to unsigned
    // char is needed because isdigit is undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      long long x = std::stoll(a.substr(i, ie - i)), y = std::stoll(b.substr(j, je - j));
      if (x != y) return x < y;
      i = ie;
      j = je;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One text ran out, and the one with less left sorts first: "Level" comes before "Level_2".
  // Equal remainders, as with "A01" and "A1", make neither less than the other.
  return a.size() - i < b.size() - j;
}

// Keys the builder handles itself. ApplyReads passes them on so that they are not reported as
// unknown fields.
const std::set<std::string> kComponentReserved = {"$type", "$id", "enabled"};

}  // namespace

// One file being built: its ids, and the field reads that wait until every
// object of the tree exists (references may point forward).
struct BuildState {
  // A field read to be done later. The node and context are borrowed: the tree must outlive the
  // read, and the context belongs to the BuildState.
  struct PendingRead {
    Object* target;
    const Json* node;
    ReadContext* ctx;
    std::string where;
  };
  // Held by pointer so that the addresses kept in PendingRead stay valid when the vector grows.
  std::vector<std::unique_ptr<ReadContext>> contexts;
  // Shares ownership of the trees that queued reads point into, so they last at least as long as
  // this state.
  std::vector<std::shared_ptr<const Json>> keepAlive;
  std::vector<PendingRead> reads;
  // Where an object without a parent goes. It stays null when building under a parent, whose scene
  // is used instead.
  Scene* scene = nullptr;
  int depth = 0;             // templates being built inside templates
  // Counts across template borders, because nested templates share this state.
  int nesting = 0;           // objects being built inside objects
  bool nestingReported = false;

  // Each file gets a context of its own, so id 1 of a template and id 1 of the scene using it do
  // not clash.
  ReadContext* NewContext(const std::string& file, bool allowLive) {
    contexts.push_back(std::make_unique<ReadContext>());
    contexts.back()->file = file;
    contexts.back()->allowLive = allowLive;
    return contexts.back().get();
  }
};

namespace {

void Register(ReadContext& ctx, const Json& node, const char* key, Object* obj) {
  // An entry without a whole-number id is simply not referable. If an id occurs twice in one
  // context, the later object takes it.
  auto it = node.find(key);
  if (it != node.end() && it->is_number_integer()) ctx.ids[it->get<int64_t>()] = obj;
}


GameObject* BuildNode(const Json& node, ReadContext& ctx, BuildState& state, Transform* parent,
                      const std::string& where);

// Objects below objects, and templates inside templates, nest at most this deep.
constexpr int kMaxObjectNesting = 100;
// This bound also ends a template whose root is a reference to itself, which adds no object level
// and so would not reach the bound above.
constexpr int kMaxTemplateNesting = 32;

Transform* FindByPath(Transform* root, const std::string& path) {
  return path.empty() ? root : root->Find(path);
}

}  // namespace

// Friend access to GameObject internals lives in this one class.
class SceneBuilder {
 public:
  static GameObject* NewDetached(const std::string& name, const std::string& transformType) {
    GameObject* go = GameObject::CreateDetached(name, transformType);
    go->building_ = true;
    return go;
  }
  // Sets the flag directly, without running any hook.
  static void SetActiveSelf(GameObject* go, bool v) { go->activeSelf_ = v; }
  // Links a new object into the hierarchy. With a parent the scene argument is ignored and the
  // parent's scene is taken, so the parent must have been placed before its children.
  static void Place(GameObject* go, Transform* parent, Scene* scene) {
    if (parent) {
      go->transform_->parent_ = parent;
      parent->children_.push_back(go->transform_);
      go->SetSceneRecursive(parent->gameObject()->scene());
    } else {
      go->SetSceneRecursive(scene);
      if (scene) scene->roots_.push_back(go);
    }
    go->transform_->MarkDirty();
  }
  static void Activate(GameObject* go) { go->ActivateAfterBuild(); }
  static void SetEnabledRaw(Component* c, bool enabled) {
    // Only behaviours carry an enabled flag; for other components the value is ignored.
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->behaviourEnabled_ = enabled;
  }
  static void AttachRaw(GameObject* go, std::unique_ptr<Component> c) { go->Attach(std::move(c)); }
};

namespace {

// The kind a key must have when it is present.
enum class Want { Text, Bool, Whole, Object, List, WholeOrText };

struct KeyRule {
  const char* key;
  Want want;
};

bool Matches(const Json& value, Want want) {
  switch (want) {
    case Want::Text: return value.is_string();
    case Want::Bool: return value.is_boolean();
    // A whole number must be written as one: 3 matches, 3.0 does not.
    case Want::Whole: return value.is_number_integer();
    case Want::Object: return value.is_object();
    case Want::List: return value.is_array();
    case Want::WholeOrText: return value.is_number_integer() || value.is_string();
  }
  return false;
}

const char* WantName(Want want) {
  switch (want) {
    case Want::Text: return "a text";
    case Want::Bool: return "true or false";
    case Want::Whole: return "a whole number";
    case Want::Object: return "an object";
    case Want::List: return "a list";
    case Want::WholeOrText: return "a whole number or a text";
  }
  return "";
}

// Broken content never ends the game: an entry that is not an object, or a
// key of the wrong kind, is logged with the file and the field, and `what`
// (the object, component or override) is skipped.
bool CheckEntry(const Json& node, std::initializer_list<KeyRule> rules, const ReadContext& ctx,
                const std::string& where, const char* what) {
  if (!node.is_object()) {
    Log::Error(ctx.file + ": " + where + ": expected an object, found " + JsonKindName(node) + "; " + what +
               " skipped");
    return false;
  }
  for (const KeyRule& rule : rules) {
    auto it = node.find(rule.key);
    // Missing keys are fine, since the builder has defaults for them. The kinds are checked here
    // because the builder later calls get and value without testing, and those throw on a wrong
    // kind.
    if (it == node.end() || Matches(*it, rule.want)) continue;
    Log::Error(ctx.file + ": " + where + "." + rule.key + ": expected " + WantName(rule.want) + ", found " +
               JsonKindName(*it) + "; " + what + " skipped");
    return false;
  }
  return true;
}

const std::initializer_list<KeyRule> kObjectRules = {
    {"id", Want::Whole},         {"name", Want::Text},     {"active", Want::Bool},
    {"layer", Want::WholeOrText}, {"tag", Want::Text},     {"transform", Want::Object},
    {"components", Want::List},  {"children", Want::List}, {"template", Want::Text},
    {"overrides", Want::List}};
const std::initializer_list<KeyRule> kTransformRules = {{"$type", Want::Text}, {"$id", Want::Whole}};
const std::initializer_list<KeyRule> kComponentRules = {{"$type", Want::Text}, {"$id", Want::Whole}, {"enabled", Want::Bool}};
const std::initializer_list<KeyRule> kOverrideRules = {{"path", Want::Text},   {"$type", Want::Text},
                                                       {"id", Want::Whole},    {"active", Want::Bool},
                                                       {"enabled", Want::Bool}, {"fields", Want::Object}};

// Builds the template's tree in its own context, then lays the referring node's values over it.
// Flags, names and tags are set at once, while field overrides are queued. Returns null when the
// object is skipped.
GameObject* BuildTemplateNode(const Json& node, ReadContext& ctx, BuildState& state, Transform* parent,
                              const std::string& where) {
  std::string path = node["template"].get<std::string>();
  if (state.depth > kMaxTemplateNesting) {
    Log::Error(ctx.file + ": " + where + ": templates nest deeper than " + std::to_string(kMaxTemplateNesting) +
               " levels at \"" + path + "\"; object skipped");
    return nullptr;
  }
  const Prefab* prefab = Resources::Load<Prefab>(path);
  if (!prefab || !prefab->tree) {
    Log::Error(ctx.file + ": template \"" + path + "\" could not be loaded; object skipped");
    return nullptr;
  }
  // Checked before anything is built, so a refused entry leaves no half-made object in the scene.
  if (auto it = node.find("transform"); it != node.end() && !CheckEntry(*it, kTransformRules, ctx, where + ".transform", "object"))
    return nullptr;
  // The queued reads point into this tree and run only after the whole build.
  state.keepAlive.push_back(prefab->tree);
  ReadContext* inner = state.NewContext(path, ctx.allowLive);
  ++state.depth;
  GameObject* go = BuildNode(*prefab->tree, *inner, state, parent, "(root)");
  --state.depth;
  if (!go) return nullptr;
  // The root is now known in both contexts: under its own id inside the template, and under this
  // id in the file that refers to it.
  Register(ctx, node, "id", go);
  // Overrides written beside the template reference win over the template.
  if (node.contains("name")) go->name = node["name"].get<std::string>();
  if (node.contains("active")) SceneBuilder::SetActiveSelf(go, node["active"].get<bool>());
  if (node.contains("layer")) {
    if (node["layer"].is_number_integer()) go->layer = node["layer"].get<int>();
    else go->layer = std::max(0, LayerMask::NameToLayer(node["layer"].get<std::string>()));
  }
  if (node.contains("tag")) go->tag = node["tag"].get<std::string>();
  if (node.contains("transform")) {
    Register(ctx, node["transform"], "$id", go->transform());
    // Queued after the template's own read of the same transform. Reads run in queue order, so
    // these values land last and win, and keys missing here keep the template's values.
    state.reads.push_back({go->transform(), &node["transform"], &ctx, go->name + ".Transform"});
  }
  if (node.contains("overrides")) {
    size_t index = 0;
    for (const Json& ov : node["overrides"]) {
      const std::string ovWhere = where + ".overrides[" + std::to_string(index++) + "]";
      if (!CheckEntry(ov, kOverrideRules, ctx, ovWhere, "override")) continue;
      // No path means the template's root.
      std::string childPath = ov.value("path", "");
      Transform* t = FindByPath(go->transform(), childPath);
      if (!t) {
        Log::Error(ctx.file + ": override path \"" + childPath + "\" not found in template \"" + path + "\"");
        continue;
      }
      std::string type = ov.value("$type", "");
      // Without "$type" the override is for the object itself; with it, for the first component
      // there that the type accepts.
      Object* target = t->gameObject();
      if (!type.empty()) {
        target = nullptr;
        const TypeInfo* info = Registry::Get().Find(type);
        for (auto& c : t->gameObject()->components())
          if (info && info->isInstance && info->isInstance(c.get())) {
            target = c.get();
            break;
          }
      }
      if (!target) {
        Log::Error(ctx.file + ": override type \"" + type + "\" not found at \"" + childPath + "\" of \"" + path + "\"");
        continue;
      }
      // The active flag belongs to the object, so it is ignored on an override that names a
      // component type.
      if (ov.contains("active") && type.empty()) SceneBuilder::SetActiveSelf(t->gameObject(), ov["active"].get<bool>());
      if (ov.contains("enabled"))
        if (auto* comp = dynamic_cast<Component*>(target)) SceneBuilder::SetEnabledRaw(comp, ov["enabled"].get<bool>());
      // Gives the outer file an id for something inside the template, so its other objects can
      // refer to it with "$ref".
      Register(ctx, ov, "id", target);
      if (ov.contains("fields")) state.reads.push_back({target, &ov["fields"], &ctx, childPath + ":" + type});
    }
  }
  return go;
}

// Creates one object with its components and, by recursion, its children. No field is read here,
// because a reference may name an object that does not exist yet. A skipped child returns null and
// its siblings are still built.
GameObject* BuildNode(const Json& node, ReadContext& ctx, BuildState& state, Transform* parent,
                      const std::string& where) {
  if (!CheckEntry(node, kObjectRules, ctx, where, "object")) return nullptr;
  // The root is built at nesting 0 and its children at 1, so in a single chain the 100th object is
  // built and the 101st is skipped. The message is logged once per build, however many objects are
  // too deep.
  if (state.nesting >= kMaxObjectNesting) {
    if (!state.nestingReported)
      Log::Error(ctx.file + ": " + where + ": objects nest deeper than " + std::to_string(kMaxObjectNesting) +
                 " levels; the deeper objects are skipped");
    state.nestingReported = true;
    return nullptr;
  }
  if (node.contains("template")) return BuildTemplateNode(node, ctx, state, parent, where);
  const std::string name = node.value("name", std::string("GameObject"));
  std::string transformType = "Transform";
  const Json* tnode = nullptr;
  if (auto it = node.find("transform"); it != node.end()) {
    if (!CheckEntry(*it, kTransformRules, ctx, where + ".transform", "object")) return nullptr;
    tnode = &*it;
    // The transform's type has to be known before the object is made, since creation takes it as
    // an argument.
    transformType = tnode->value("$type", std::string("Transform"));
  }
  GameObject* go = SceneBuilder::NewDetached(name, transformType);
  SceneBuilder::SetActiveSelf(go, node.value("active", true));
  if (auto it = node.find("layer"); it != node.end()) {
    if (it->is_number_integer()) go->layer = it->get<int>();
    else {
      int l = LayerMask::NameToLayer(it->get<std::string>());
      if (l < 0) Log::Error(ctx.file + ": " + name + ": unknown layer \"" + it->get<std::string>() + "\"");
      // NameToLayer answers an unknown name with a negative number; the object then goes to layer
      // 0.
      go->layer = std::max(0, l);
    }
  }
  if (auto it = node.find("tag"); it != node.end()) go->tag = it->get<std::string>();
  // Must come before the children are built, because they take their scene from this object.
  SceneBuilder::Place(go, parent, state.scene);
  Register(ctx, node, "id", go);
  if (tnode) {
    Register(ctx, *tnode, "$id", go->transform());
    state.reads.push_back({go->transform(), tnode, &ctx, name + "." + transformType});
  }
  if (auto it = node.find("components"); it != node.end()) {
    size_t index = 0;
    for (const Json& cnode : *it) {
      const std::string cWhere = name + ".components[" + std::to_string(index++) + "]";
      if (!CheckEntry(cnode, kComponentRules, ctx, cWhere, "component")) continue;
      std::string type = cnode.value("$type", std::string());
      const TypeInfo* info = Registry::Get().Find(type);
      // The type must be registered, creatable and a component, which is what the cast below
      // relies on.
      if (!info || !info->create || !info->isComponent) {
        Log::Error(ctx.file + ": " + name + ": unknown component type \"" + type + "\"; skipped");
        continue;
      }
      std::unique_ptr<Object> obj = info->create();
      auto* comp = dynamic_cast<Component*>(obj.get());
      // Ownership passes from the Object pointer to the Component pointer handed to AttachRaw;
      // without the release both would delete it.
      obj.release();
      SceneBuilder::SetEnabledRaw(comp, cnode.value("enabled", true));
      SceneBuilder::AttachRaw(go, std::unique_ptr<Component>(comp));
      Register(ctx, cnode, "$id", comp);
      state.reads.push_back({comp, &cnode, &ctx, name + "." + type});
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    // Raised only around the children, so siblings share one level.
    ++state.nesting;
    size_t index = 0;
    for (const Json& child : *it) BuildNode(child, ctx, state, go->transform(), name + ".children[" + std::to_string(index++) + "]");
    --state.nesting;
  }
  return go;
}

void ApplyReads(BuildState& state) {
  // Runs in queue order, which is what lets overrides win over the template values queued before
  // them.
  for (auto& r : state.reads) ReadFields(*r.target, *r.node, *r.ctx, r.where, kComponentReserved);
  state.reads.clear();
}

// Numbers an object, its components and then its children, depth first. An object with a transform
// and one more component takes 1, 2 and 3, and its first child starts at 4. This must be complete
// before WriteNode starts, so that references to objects written later also find their id.
void AssignIds(const GameObject* go, WriteContext& ctx, int64_t& next) {
  ctx.ids[go] = next++;
  for (auto& c : go->components()) ctx.ids[c.get()] = next++;
  for (Transform* child : go->transform()->children()) AssignIds(child->gameObject(), ctx, next);
}

// Writes the layout that BuildNode reads. Everything in the tree must have been numbered, as at()
// throws for a missing id. Components and children waiting to be destroyed are left out.
Json WriteNode(const GameObject* go, const WriteContext& ctx) {
  Json node = Json::object();
  node["id"] = ctx.ids.at(go);
  node["name"] = go->name;
  node["active"] = go->activeSelf();
  node["layer"] = go->layer;
  node["tag"] = go->tag;
  Transform* t = go->transform();
  Json tj = Json::object();
  std::string ttype = t->TypeName();
  // The plain type is left out because BuildNode assumes it when "$type" is missing.
  if (ttype != "Transform") tj["$type"] = ttype;
  tj["$id"] = ctx.ids.at(t);
  Json tfields = WriteFields(*t, ctx);
  // Fields sit beside "$type" and "$id" in the same JSON object, as the reader expects them.
  for (auto& [k, v] : tfields.items()) tj[k] = v;
  node["transform"] = std::move(tj);
  Json comps = Json::array();
  for (auto& c : go->components()) {
    // The transform is in the component list too, but has already been written under its own key.
    if (c.get() == t || c->IsDestroyPending()) continue;
    const TypeInfo* info = Registry::Get().Find(typeid(*c));
    if (!info) {
      Log::Error("Cannot write component of unregistered type " + c->TypeName(), go);
      continue;
    }
    Json cj = Json::object();
    cj["$type"] = info->name;
    cj["$id"] = ctx.ids.at(c.get());
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) cj["enabled"] = b->enabled();
    Json fields = WriteFields(*c, ctx);
    for (auto& [k, v] : fields.items()) cj[k] = v;
    comps.push_back(std::move(cj));
  }
  node["components"] = std::move(comps);
  Json children = Json::array();
  for (Transform* child : t->children())
    if (!child->gameObject()->IsDestroyPending()) children.push_back(WriteNode(child->gameObject(), ctx));
  node["children"] = std::move(children);
  return node;
}

}  // namespace

// ---------------------------------------------------------------- loader

SceneLoader::SceneLoader(ResourceCache& resources, const ProjectSettings& settings, SceneLoaderHooks hooks)
    : resources_(resources), settings_(settings), hooks_(std::move(hooks)) {
  // Kept in persistent_ and not added to loaded_, so a Single load does not unload it and Active
  // does not return it.
  persistent_ = NewScene("DontDestroyOnLoad", "");
  persistent_->isPersistent = true;
  persistent_->isLoaded = true;
  ScanBuildList();
}

SceneLoader::~SceneLoader() = default;

// Makes a scene record that owned_ keeps alive; the other lists hold plain pointers to it. A name
// not in the build list keeps index -1.
Scene* SceneLoader::NewScene(const std::string& name, const std::string& path) {
  auto scene = std::make_unique<Scene>();
  scene->name = name;
  scene->path = path;
  scene->buildIndex = -1;
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) scene->buildIndex = static_cast<int>(i);
  Scene* raw = scene.get();
  owned_.push_back(std::move(scene));
  return raw;
}

// Finds the scene files and orders them: first the names in the settings' scene order that have a
// file, then the rest in natural order. With Boot, Level_10 and Level_2 on disk and only Boot in
// the settings, the list is Boot, Level_2, Level_10.
void SceneLoader::ScanBuildList() {
  buildList_.clear();
  files_.clear();
  std::filesystem::path dir = resources_.root() / "Scenes";
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder just leaves the list empty; with the error code passed in, the test does not
  // throw.
  if (std::filesystem::is_directory(dir, ec)) {
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
      std::string file = entry.path().filename().string();
      // The size test comes first: it keeps the subtraction from wrapping around and refuses a
      // file that is nothing but the extension.
      if (!entry.is_regular_file() || file.size() <= std::strlen(kSceneExt) ||
          file.compare(file.size() - std::strlen(kSceneExt), std::string::npos, kSceneExt) != 0)
        continue;
      std::string name = file.substr(0, file.size() - std::strlen(kSceneExt));
      // Scenes are known by file name without the folder, so files in different subfolders can
      // collide. The first one met is kept.
      if (files_.count(name)) {
        Log::Error("Two scene files are named \"" + name + "\"; keeping " + files_[name].string());
        continue;
      }
      files_[name] = entry.path();
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  for (auto& n : settings_.sceneOrder)
    if (files_.count(n)) buildList_.push_back(n);
  for (auto& n : names)
    if (std::find(buildList_.begin(), buildList_.end(), n) == buildList_.end()) buildList_.push_back(n);
}

std::optional<std::filesystem::path> SceneLoader::SceneFile(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

// Falls back to the scene loaded first when none is set or the set one is no longer loaded.
Scene* SceneLoader::Active() const {
  if (active_ && active_->isLoaded) return active_;
  return loaded_.empty() ? nullptr : loaded_.front();
}

// Creates an empty scene when none is loaded, so that objects made without a parent have somewhere
// to go.
Scene* SceneLoader::ActiveSceneOrDefault() {
  if (Scene* s = Active()) return s;
  Scene* s = NewScene("Untitled", "");
  s->isLoaded = true;
  loaded_.push_back(s);
  active_ = s;
  Raise(hooks_.hierarchyChanged);
  return s;
}

bool SceneLoader::SetActive(Scene* scene) {
  if (!scene || !scene->isLoaded || scene->isPersistent) return false;
  active_ = scene;
  return true;
}

void SceneLoader::ForEachScene(const std::function<void(Scene*)>& fn) const {
  // Walks a copy, so the callback may load or unload scenes without disturbing the loop.
  auto scenes = loaded_;
  for (Scene* s : scenes) fn(s);
  fn(persistent_);
}

void SceneLoader::MoveToScene(GameObject* root, Scene* scene) {
  // Only root objects can move; a child belongs to its parent's scene.
  if (!root || !scene || root->transform()->parent() || root->scene() == scene) return;
  if (Scene* old = root->scene()) std::erase(old->roots_, root);
  scene->roots_.push_back(root);
  root->SetSceneRecursive(scene);
  Raise(hooks_.hierarchyChanged);
}

// Builds a scene from a parsed tree and returns it even when the tree is refused, in which case it
// is loaded but empty. The tree is only borrowed: the queued reads that point into it are done
// before this returns.
Scene* SceneLoader::LoadFromJson(const Json& tree, const std::string& name, const std::string& path) {
  Scene* scene = NewScene(name, path);
  scene->isLoaded = true;
  loaded_.push_back(scene);
  // An additive load leaves a loaded active scene as it is.
  if (!active_ || !active_->isLoaded) active_ = scene;
  BuildState state;
  state.scene = scene;
  ReadContext* ctx = state.NewContext(path.empty() ? name : path, false);
  std::vector<GameObject*> roots;
  // What the file brings in is owned by this scene (its objects' hooks, run
  // below, load for the engine's lifetime).
  std::optional<ResourceOwnerScope> owner(std::in_place, resources_, scene);
  if (!JsonDepthWithin(tree)) {
    Log::Error(ctx->file + ": the file nests deeper than " + std::to_string(kMaxContentJsonDepth) +
               " levels; nothing of it is loaded");
  } else if (tree.is_object() && tree.contains("objects") && tree["objects"].is_array()) {
    size_t index = 0;
    for (const Json& node : tree["objects"])
      if (GameObject* go = BuildNode(node, *ctx, state, nullptr, "objects[" + std::to_string(index++) + "]"))
        roots.push_back(go);
  } else {
    Log::Error(ctx->file + ": a scene file needs an \"objects\" list");
  }
  // Still inside the owner scope, because reading "$asset" references loads resources.
  ApplyReads(state);
  owner.reset();
  Raise(hooks_.hierarchyChanged);
  // Only now do hooks run, when every object of the file has its fields and references.
  for (GameObject* go : roots) SceneBuilder::Activate(go);
  return scene;
}

Scene* SceneLoader::LoadNow(const std::string& name, LoadSceneMode mode) {
  auto file = SceneFile(name);
  if (!file) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build's scene list");
    return nullptr;
  }
  std::ifstream in(*file);
  Json tree;
  try {
    // The file is parsed before anything is unloaded. If it is not valid JSON an empty object list
    // takes its place, so the load goes on and yields an empty scene. An unknown name has already
    // returned and leaves the loaded scenes alone.
    tree = Json::parse(in);
  } catch (const std::exception& e) {
    Log::Error(file->string() + ": not valid JSON: " + e.what());
    tree = Json::object({{"objects", Json::array()}});
  }
  if (mode == LoadSceneMode::Single) {
    // UnloadNow removes scenes from loaded_, so the loop needs a copy.
    auto scenes = loaded_;
    for (Scene* s : scenes) UnloadNow(s);
  }
  return LoadFromJson(tree, name, "Scenes/" + name);
}

std::shared_ptr<SceneLoadOperation> SceneLoader::RequestLoad(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  op->mode = mode;
  if (!SceneFile(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build's scene list");
    op->failed = true;
    // Completed at once without being queued, so code waiting for the operation does not hang on
    // an unknown name.
    op->Complete();
    return op;
  }
  pendingLoads_.push_back(op);
  return op;
}

std::shared_ptr<SceneUnloadOperation> SceneLoader::RequestUnload(Scene* scene) {
  auto op = std::make_shared<SceneUnloadOperation>();
  op->scene = scene;
  if (!scene || !scene->isLoaded || scene->isPersistent) {
    Log::Error("UnloadSceneAsync: the scene is not loaded");
    op->Complete();
    return op;
  }
  pendingUnloads_.push_back(op);
  return op;
}

// Carries out the queued requests, unloads before loads.
void SceneLoader::ActivatePending() {
  // The queue is taken over before the work starts, so a request made by a hook meanwhile waits
  // for the next call and does not change the list being walked.
  auto unloads = std::move(pendingUnloads_);
  pendingUnloads_.clear();
  for (auto& op : unloads) {
    // The scene may have gone since the request was made; the operation completes all the same.
    if (Scene* s = op->scene.get(); s && s->isLoaded) UnloadNow(s);
    op->Complete();
  }
  auto loads = std::move(pendingLoads_);
  pendingLoads_.clear();
  for (auto& op : loads) {
    Scene* s = LoadNow(op->sceneName, op->mode);
    op->scene = s;
    op->failed = s == nullptr;
    op->Complete();
  }
}

void SceneLoader::UnloadNow(Scene* scene) {
  if (!scene || !scene->isLoaded || scene->isPersistent) return;
  auto roots = scene->roots_;
  for (GameObject* go : roots) Destroy(go);
  // Frees the objects at once, unless hooks are being walked (an unload asked
  // for from a hook): then they go at the next destroy point, and the scene
  // record with them.
  Raise(hooks_.destroyPointDue);
  scene->isLoaded = false;
  std::erase(loaded_, scene);
  // The earliest loaded of the remaining scenes takes over.
  if (active_ == scene) active_ = loaded_.empty() ? nullptr : loaded_.front();
  Raise(hooks_.hierarchyChanged);
  unloaded_.push_back(scene);
  // Frees the record now if the root list is already empty; otherwise it stays in unloaded_ for a
  // later call.
  ReleaseUnloadedScenes();
}

void SceneLoader::ReleaseUnloadedScenes() {
  Raise(hooks_.freeReleasedResources);
  if (unloaded_.empty()) return;
  std::erase_if(unloaded_, [&](Scene* scene) {
    // Objects still waiting to be destroyed are in this list and refer to the scene, so the record
    // has to stay.
    if (!scene->roots_.empty()) return false;
    // What only this scene held goes with it, unless a live object still
    // refers to it (a reference copied into an object of another scene).
    Raise(hooks_.sceneResourcesGo, static_cast<const Scene*>(scene));
    // Comes after the hook, which is handed the scene's pointer.
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& p) { return p.get() == scene; });
    if (it != owned_.end()) owned_.erase(it);
    return true;
  });
}

void SceneLoader::DestroyAll() {
  auto scenes = loaded_;
  for (Scene* s : scenes) {
    for (GameObject* go : s->roots_) Destroy(go);
  }
  for (GameObject* go : persistent_->roots_) Destroy(go);
  Raise(hooks_.destroyPointDue);
  loaded_.clear();
  active_ = nullptr;
  unloaded_.clear();
  // Frees the scene records, so the lists that point to them are emptied first. With persistent_
  // also null afterwards, the loader holds no scene at all.
  owned_.clear();
  persistent_ = nullptr;
}

// ---------------------------------------------------------------- instantiate

GameObject* SceneLoader::Instantiate(const Prefab* prefab, Transform* parent, const Vector3* position,
                                     const Quaternion* rotation, bool worldPositionStays) {
  if (!prefab || !prefab->tree) {
    Log::Error("Instantiate: the template is none");
    return nullptr;
  }
  BuildState state;
  // Keeps the tree alive for the queued reads, even if the template itself goes meanwhile.
  state.keepAlive.push_back(prefab->tree);
  state.scene = parent ? nullptr : ActiveSceneOrDefault();
  ReadContext* ctx = state.NewContext(prefab->resourcePath().empty() ? prefab->name : prefab->resourcePath(), false);
  // Tested before BuildNode, which walks the tree by recursion.
  if (!JsonDepthWithin(*prefab->tree)) {
    Log::Error(ctx->file + ": the template nests deeper than " + std::to_string(kMaxContentJsonDepth) +
               " levels; not instantiated");
    return nullptr;
  }
  GameObject* go = nullptr;
  {
    // What the template brings in is owned by the scene the copy lands in.
    ResourceOwnerScope owner(resources_, parent ? parent->gameObject()->scene() : state.scene);
    go = BuildNode(*prefab->tree, *ctx, state, parent, "(root)");
    if (!go) return nullptr;
    ApplyReads(state);
  }
  if (parent && worldPositionStays) {
    // The template's pose counts as a world pose.
    Vector3 p = go->transform()->localPosition();
    Quaternion r = go->transform()->localRotation();
    go->transform()->SetPosition(p);
    go->transform()->SetRotation(r);
  }
  // A given position or rotation is a world value and replaces whatever was worked out above.
  if (position) go->transform()->SetPosition(*position);
  if (rotation) go->transform()->SetRotation(*rotation);
  go->name += "(Clone)";
  Raise(hooks_.hierarchyChanged);
  // Comes after the pose and the name, so hooks see the final ones.
  SceneBuilder::Activate(go);
  Raise(hooks_.objectBuilt, go);
  return go;
}

// Copies a live object by writing its tree to JSON and building from that. References within the
// tree lead to the copy's own objects, while references leaving it keep their target, by asset
// path or by live handle.
GameObject* SceneLoader::Clone(GameObject* original, Transform* parent, const Vector3* position,
                               const Quaternion* rotation, bool worldPositionStays) {
  if (!original) {
    Log::Error("Instantiate: the original is none");
    return nullptr;
  }
  WriteContext wctx;
  // Without this, a reference to an outside object that has no asset path would be written as
  // null.
  wctx.allowLive = true;
  int64_t next = 1;
  AssignIds(original, wctx, next);
  auto tree = std::make_shared<Json>(WriteNode(original, wctx));
  BuildState state;
  state.keepAlive.push_back(tree);
  state.scene = parent ? nullptr : ActiveSceneOrDefault();
  // The reading side must allow live handles as well, or the ones just written would be reported.
  ReadContext* ctx = state.NewContext(original->name, true);
  GameObject* go = nullptr;
  {
    ResourceOwnerScope owner(resources_, parent ? parent->gameObject()->scene() : state.scene);
    go = BuildNode(*tree, *ctx, state, parent, "(root)");
    if (!go) return nullptr;
    ApplyReads(state);
  }
  // Without a parent the copy takes the original's world pose, since its local values were
  // relative to a parent it no longer has. Under a new parent with worldPositionStays false, the
  // local values just read stay as they are.
  if (!parent || worldPositionStays) {
    go->transform()->SetPosition(original->transform()->position());
    go->transform()->SetRotation(original->transform()->rotation());
  }
  if (position) go->transform()->SetPosition(*position);
  if (rotation) go->transform()->SetRotation(*rotation);
  go->name = original->name + "(Clone)";
  Raise(hooks_.hierarchyChanged);
  SceneBuilder::Activate(go);
  Raise(hooks_.objectBuilt, go);
  return go;
}

Json SceneLoader::WriteScene(const Scene* scene) const {
  Json out = Json::object();
  Json objects = Json::array();
  if (scene) {
    WriteContext ctx;
    int64_t next = 1;
    // All roots are numbered before the first is written, so references between different roots
    // can be written as ids.
    for (GameObject* go : scene->GetRootGameObjects()) AssignIds(go, ctx, next);
    for (GameObject* go : scene->GetRootGameObjects())
      if (!go->IsDestroyPending()) objects.push_back(WriteNode(go, ctx));
  }
  out["objects"] = std::move(objects);
  return out;
}

Json SceneLoader::WriteObject(const GameObject* root) const {
  if (!root) return nullptr;
  WriteContext ctx;
  int64_t next = 1;
  // Only this tree gets ids. A reference to an object outside it is written as its asset path, or
  // as null if it has none.
  AssignIds(root, ctx, next);
  return WriteNode(root, ctx);
}

// ---------------------------------------------------------------- clones

Component* MatchingComponent(GameObject* source, GameObject* clone, Component* original) {
  // Finds in a clone the counterpart of a component of the source, by position alone: the same
  // child indices down the tree, then the same place in the component list.
  if (!source || !clone || !original) return nullptr;
  // Path of child indices from the source root down to the original's object.
  std::vector<int> path;
  for (Transform* t = original->transform(); t && t != source->transform(); t = t->parent())
    path.push_back(t->GetSiblingIndex());
  // The indices were gathered from the bottom up. For the second child of the source's first child
  // they are 1, 0, and reversed 0, 1 as the walk down needs them.
  std::reverse(path.begin(), path.end());
  Transform* t = clone->transform();
  for (int i : path) {
    // The clone has no such child, so there is no counterpart.
    if (i >= t->childCount()) return nullptr;
    t = t->GetChild(i);
  }
  auto& srcComps = original->gameObject()->components();
  for (size_t i = 0; i < srcComps.size(); ++i)
    if (srcComps[i].get() == original) {
      auto& dst = t->gameObject()->components();
      return i < dst.size() ? dst[i].get() : nullptr;
    }
  return nullptr;
}

}  // namespace platform
