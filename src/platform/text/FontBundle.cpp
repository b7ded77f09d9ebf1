/*
 * Turns a bundle.json manifest into fonts and text materials, each built when it is first asked
 * for. A bundle name becomes a resource path, the resource system passes the file to the loader
 * registered here, and FromManifest stores the parsed JSON and its folder without building
 * anything. LoadFont and LoadMaterial later search that JSON and cache their results in the
 * bundle. Folders outside the resource root bypass the resource system and are kept by the
 * TextSystem instead.
 */
#include "platform/text/FontBundle.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/text/Font.h"
#include "platform/text/TextRenderBridge.h"
#include "platform/text/TextSystem.h"
#include "platform/text/Unicode.h"

namespace platform {

namespace {

constexpr const char* kManifest = "/bundle.json";

std::unique_ptr<Object> LoadBundleFile(const std::filesystem::path& file, const std::string& resourcePath) {
  std::ifstream in(file);
  // With exceptions off, bad JSON, including the empty input of a file that did not open, comes
  // back as a discarded value for the next check to catch.
  Json manifest = Json::parse(in, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    Log::Error("[AssetBundle] Font bundle \"" + resourcePath + "\": " + file.string() + " is not a JSON object");
    return nullptr;
  }
  return FontBundle::FromManifest(manifest, file.parent_path().string(), "Font bundle \"" + resourcePath + "\"");
}

// The variable exists so that the lambda runs during static initialisation, which registers the
// loader without an explicit call.
const bool registerBundleLoader = [] {
  ResourceLoaders::Get().Add(typeid(FontBundle), {{kManifest}, &LoadBundleFile});
  return true;
}();

// Both sides of a name comparison must go through this, map keys and manifest keys alike, or the
// lookup becomes case-sensitive.
std::string Key(const std::string& name) { return ToLower(name); }

}  // namespace

// Defined here because the header only forward-declares Font, and destroying the unique_ptr values
// of fonts_ needs the full type.
FontBundle::FontBundle() = default;
FontBundle::~FontBundle() = default;

// Trailing slashes go first so that the manifest suffix can be recognised behind them.
// "JA/bundle.json/" loses the slash, then the suffix, and the remaining "JA" has no slash, so it
// becomes "Fonts/JA".
std::string FontBundle::ResourcePathOf(const std::string& nameOrPath) {
  std::string p = nameOrPath;
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (p.size() > 12 && p.compare(p.size() - 12, 12, "/bundle.json") == 0) p.resize(p.size() - 12);
  return p.find('/') == std::string::npos ? "Fonts/" + p : p;
}

FontBundle* FontBundle::Load(const std::string& nameOrPath) {
  auto* bundle = Resources::Load<FontBundle>(ResourcePathOf(nameOrPath));
  // Resources may return a bundle that Unload has marked, so the flag is set again.
  if (bundle) bundle->loaded_ = true;
  return bundle;
}

FontBundle* FontBundle::LoadFromFile(const std::filesystem::path& path) {
  std::filesystem::path dir = path.filename() == "bundle.json" ? path.parent_path() : path;
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(Resources::Root(), ec);
  std::filesystem::path full = std::filesystem::weakly_canonical(dir, ec);
  std::filesystem::path rel = full.lexically_relative(root);
  // An empty result means the paths have no common base, a leading ".." that the folder lies
  // outside the root; both go on to the direct read below.
  if (!rel.empty() && *rel.begin() != ".." && rel.is_relative()) return Load(rel.generic_string());
  TextSystem* sys = TextSystem::Get();
  if (!sys) return nullptr;
  // The canonical path makes different spellings of one folder find the same kept bundle.
  const std::string key = "bundle:" + full.string();
  if (auto* b = dynamic_cast<FontBundle*>(sys->FindObject(key))) {
    b->loaded_ = true;
    return b;
  }
  std::ifstream in(full / "bundle.json");
  Json manifest = Json::parse(in, nullptr, false);
  // Reading a valid file to its end clears good() as well, so the stream state counts only
  // together with a failed parse.
  if (!in.good() && manifest.is_discarded()) {
    Log::Error("[AssetBundle] Font bundle \"" + full.string() + "\" could not be read");
    return nullptr;
  }
  if (manifest.is_discarded() || !manifest.is_object()) {
    Log::Error("[AssetBundle] Font bundle \"" + full.string() + "\": bundle.json is not a JSON object");
    return nullptr;
  }
  auto b = FromManifest(manifest, full.string(), "Font bundle \"" + full.string() + "\"");
  return static_cast<FontBundle*>(sys->KeepObject(key, std::move(b)));
}

// The load has finished, well or badly, before this returns. A failed one completes too, so
// callers must test op->bundle.
std::shared_ptr<FontBundleLoadOperation> FontBundle::LoadAsync(const std::string& nameOrPath) {
  auto op = std::make_shared<FontBundleLoadOperation>();
  op->bundle = Load(nameOrPath);
  op->progress = 1.0f;
  op->Complete();
  return op;
}

// The manifest must be a JSON object, since value() throws on other types; the loaders check this
// before they call.
std::unique_ptr<FontBundle> FontBundle::FromManifest(const Json& manifest, const std::string& dir, const std::string& where) {
  auto b = std::make_unique<FontBundle>();
  b->manifest_ = manifest;
  b->dir_ = dir;
  b->where_ = where;
  b->name = manifest.value("name", std::filesystem::path(dir).filename().string());
  if (!manifest.contains("fonts") || !manifest["fonts"].is_object() || manifest["fonts"].empty())
    Log::Warning("[AssetBundle] " + where + " lists no fonts");
  return b;
}

Font* FontBundle::LoadFont(const std::string& fontName) {
  const std::string key = Key(fontName);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  // The search does not stop at a match, so among names that differ only in case the last one
  // wins.
  const Json* desc = nullptr;
  if (auto f = manifest_.find("fonts"); f != manifest_.end() && f->is_object())
    for (auto& [k, v] : f->items())
      if (Key(k) == key) desc = &v;
  if (!desc) {
    Log::Error("[AssetBundle] " + where_ + " has no font \"" + fontName + "\"");
    return nullptr;
  }
  // A "material" naming one of the bundle's own materials is taken from the
  // bundle; Font::FromJson reads any other value as a resource path.
  Json fontDesc = *desc;
  std::string ownMaterial;
  if (auto m = fontDesc.find("material"); m != fontDesc.end() && m->is_string() && HasMaterial(m->get<std::string>())) {
    ownMaterial = m->get<std::string>();
    fontDesc.erase("material");
  }
  auto font = Font::FromJson(fontDesc, dir_, where_ + " font \"" + fontName + "\"");
  if (!font) return nullptr;
  font->name = fontName;
  if (!ownMaterial.empty()) {
    // Called for its effect on materials_: the entry must be there before the next line reads it,
    // or operator[] would create an empty Ref.
    LoadMaterial(ownMaterial);
    font->material = materials_[Key(ownMaterial)];
  }
  Font* raw = font.get();
  fonts_[key] = std::move(font);
  return raw;
}

Material* FontBundle::LoadMaterial(const std::string& materialName) {
  const std::string key = Key(materialName);
  if (auto it = materials_.find(key); it != materials_.end() && it->second.WasAssigned()) return MaterialOf(it->second);
  const Json* desc = nullptr;
  if (auto m = manifest_.find("materials"); m != manifest_.end() && m->is_object())
    for (auto& [k, v] : m->items())
      if (Key(k) == key) desc = &v;
  if (!desc) {
    Log::Error("[AssetBundle] " + where_ + " has no material \"" + materialName + "\"");
    return nullptr;
  }
  Ref<Material>& slot = materials_[key];
  MakeTextMaterial(*desc, materialName, slot);
  return MaterialOf(slot);
}

bool FontBundle::HasMaterial(const std::string& materialName) const {
  if (auto m = manifest_.find("materials"); m != manifest_.end() && m->is_object())
    for (auto& [k, v] : m->items())
      if (Key(k) == Key(materialName)) return true;
  return false;
}

std::vector<std::string> FontBundle::FontNames() const {
  std::vector<std::string> out;
  if (auto f = manifest_.find("fonts"); f != manifest_.end() && f->is_object())
    for (auto& [k, v] : f->items()) out.push_back(k);
  return out;
}

std::vector<std::string> FontBundle::MaterialNames() const {
  std::vector<std::string> out;
  if (auto m = manifest_.find("materials"); m != manifest_.end() && m->is_object())
    for (auto& [k, v] : m->items()) out.push_back(k);
  return out;
}

void FontBundle::Unload(bool unloadAllLoadedObjects) {
  (void)unloadAllLoadedObjects;  // fonts handed out stay valid for their holders either way
  // Only the flag changes; the cached fonts and materials stay in the bundle.
  loaded_ = false;
}

}  // namespace platform
