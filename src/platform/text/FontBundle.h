#pragma once
// Font bundles: the fonts (and their text materials) of one language, in a
// folder of our own format under resources/ with a manifest "bundle.json":
//
//   resources/Fonts/JA/bundle.json
//   {"name": "JA",
//    "fonts": {"ja-regular": { ...a font description as in ".font.json" (Font.h);
//                              "material" may name one of the bundle's materials... }},
//    "materials": {"ja-outline": {"shader": "UI/Default",
//                                 "floats": {"_OutlineWidth": 0.25},
//                                 "colors": {"_OutlineColor": [0, 0, 0, 1]}}}}
//
// Face paths are absolute system paths; a missing one is searched by file name
// beside the manifest and in the system font folders. Names are looked up
// lower-cased. Loading a bundle twice gives the same bundle.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class Font;
class Material;
class FontBundle;

class FontBundleLoadOperation : public AsyncOperation {
 public:
  FontBundle* bundle = nullptr;  // none when the bundle could not be read
};

class FontBundle : public Object {
 public:
  FontBundle();
  ~FontBundle() override;

  // "JA" loads "Fonts/JA/bundle.json"; a path with a slash ("Fonts/JA") is
  // taken as the bundle's folder below resources/. None when unreadable (logged).
  static FontBundle* Load(const std::string& nameOrPath);
  // A bundle by file: its folder or its manifest. Paths inside resources/ load
  // as their resource path; others are read once per engine.
  static FontBundle* LoadFromFile(const std::filesystem::path& folderOrManifest);
  // The same, as an operation routines can wait for (it completes at once).
  static std::shared_ptr<FontBundleLoadOperation> LoadAsync(const std::string& nameOrPath);
  // The resource path of a bundle name ("JA" -> "Fonts/JA").
  static std::string ResourcePathOf(const std::string& nameOrPath);

  // A font or material of the bundle by name (case-insensitive); none when absent.
  Font* LoadFont(const std::string& fontName);
  Material* LoadMaterial(const std::string& materialName);
  std::vector<std::string> FontNames() const;
  std::vector<std::string> MaterialNames() const;

  // Marks the bundle unloaded. Objects already taken from it stay usable;
  // the next Load reads it afresh.
  void Unload(bool unloadAllLoadedObjects);
  bool isLoaded() const { return loaded_; }

  // Builds a bundle from a manifest (tests and tools); `dir` is the bundle's folder.
  static std::unique_ptr<FontBundle> FromManifest(const Json& manifest, const std::string& dir, const std::string& where);

 private:
  bool HasMaterial(const std::string& materialName) const;
  Json manifest_;
  std::string dir_;
  std::string where_;
  bool loaded_ = true;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
  std::unordered_map<std::string, Ref<Material>> materials_;
};

}  // namespace platform
