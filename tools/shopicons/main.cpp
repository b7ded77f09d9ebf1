// shop-icons OUT_DIR [--resources DIR] [--size PIXELS] [--only ITEM]
// shop-icons --check [--resources DIR]
// Draws the tile icon of every shop item from its own model: the model alone
// on a clear background, seen from a little above and to the side, framed by
// its bounds, written to OUT_DIR/<item>.png. Characters are drawn bare-headed
// (the worn hat is the player's choice, not the character's). Exits 0 when
// every icon was written, 1 when any item failed, 2 when nothing can be drawn.
// With --check it draws nothing: it checks the catalogue (gift items too)
// against the home room's placements, the item templates, the tile icons and
// the start items, and every level of the built-in level lists (the file and
// the one compiled in) for its end text in every language; it prints one line
// per fault and exits 1 when there is any.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/DefaultGameConfig.h"
#include "app/GameApplication.h"
#include "foundation/Utils.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/storage/Files.h"
#include "shop/catalogue/ShopCatalogue.h"
#include "shop/catalogue/ShopContentCheck.h"
#include "shop/home/HomeScene.h"
#include "shop/home/ShopScene.h"
#include "shop/models/Hat.h"
#include "shop/models/ShopCharacter.h"
#include "ui/localization/LanguageChoice.h"
#include "ui/localization/LevelTexts.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The side an item's model shows its face to: characters, hats and
// decorations look along +z, pin heads along -z (toward the level camera).
float FrontYaw(const std::string& category) { return category == "pin" ? 0.0f : 180.0f; }

Bounds ModelBounds(GameObject* go) {
  Bounds all;
  bool any = false;
  for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(false)) {
    if (!any) all = r->bounds(), any = true;
    else all.Encapsulate(r->bounds());
  }
  return all;
}

EngineOptions HeadlessOptions(const std::filesystem::path& data, const std::filesystem::path& resources,
                               const std::shared_ptr<ManualClock>& clock) {
  EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  eo.randomSeed = 7;
  eo.clock = clock;
  eo.httpTransport = std::make_shared<FakeHttpTransport>();
  eo.dataDir = data;
  if (!resources.empty()) eo.resourcesDir = resources;
  return eo;
}

std::string ReadWhole(const std::filesystem::path& path) { return platform::ReadFileText(path).value_or(""); }

// Every level of the built-in configuration file and of the compiled-in list
// has its end text in every language.
std::vector<std::string> CheckLevelTexts() {
  std::vector<std::string> faults, levels;
  const std::filesystem::path file = LumaFox::Utils::StreamingAssetPath("Config/data.json");
  try {
    const LumaFox::GameConfig config = LumaFox::GameConfig::FromJson(ReadWhole(file));
    if (config.levelsData) levels = *config.levelsData;
    else faults.push_back("the built-in configuration " + file.string() + " lists no levels");
  } catch (const std::exception& e) {
    faults.push_back("the built-in configuration " + file.string() + " does not read: " + e.what());
  }
  if (const auto compiled = DefaultGameConfig().levelsData) {
    for (const std::string& level : *compiled)
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
  }
  std::vector<LumaFox::LevelTexts::LanguageTable> tables;
  for (const char* code : LumaFox::LanguageChoice::CODES) {
    LumaFox::LocalizationTable::Contents contents;
    LumaFox::LocalizationTable::Parse(
        ReadWhole(LumaFox::Utils::StreamingAssetPath(std::string("Localizations/") + code + ".txt")), contents);
    tables.emplace_back(code, std::move(contents));
  }
  const std::vector<std::string> missing = LumaFox::LevelTexts::CheckEndTexts(levels, tables);
  faults.insert(faults.end(), missing.begin(), missing.end());
  return faults;
}

// The content check: no window, no drawing.
int CheckContent(const std::filesystem::path& data, const std::filesystem::path& resources) {
  std::vector<std::string> faults;
  {
    Engine engine(HeadlessOptions(data, resources, std::make_shared<ManualClock>()));
    ShopCatalogue shop;
    if (!shop.InitShop(true)) {
      faults.push_back("the shop catalogue does not load");
    } else {
      Scene* home = SceneManager::LoadScene(ShopHome::SCENE_NAME, LoadSceneMode::Additive);
      faults = ShopContent::Check(shop, home ? ShopHome::FindShopScene(home) : nullptr);
      if (!home) faults.insert(faults.begin(), std::string("the scene ") + ShopHome::SCENE_NAME + " does not load");
    }
    const std::vector<std::string> texts = CheckLevelTexts();
    faults.insert(faults.end(), texts.begin(), texts.end());
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  for (const std::string& fault : faults) std::cerr << "shop-icons --check: " << fault << "\n";
  std::cout << "shop-icons --check: " << (faults.empty() ? "the shop's content and the level texts hold together" : std::to_string(faults.size()) + " faults") << "\n";
  return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path outDir, resources;
  std::string only;
  int size = 256;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "shop-icons: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--resources") resources = value();
    else if (a == "--size") size = std::stoi(value());
    else if (a == "--only") only = value();
    else if (a == "--check") check = true;
    else if (outDir.empty() && !a.starts_with("--")) outDir = a;
    else {
      std::cerr << "usage: shop-icons OUT_DIR [--resources DIR] [--size PIXELS] [--only ITEM] | --check [--resources DIR]\n";
      return 2;
    }
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("shop-icons-" + std::to_string(::getpid()));
  if (check) return CheckContent(data, resources);
  if (outDir.empty() || size < 16 || size > 2048) {
    std::cerr << "usage: shop-icons OUT_DIR [--resources DIR] [--size PIXELS] [--only ITEM]\n";
    return 2;
  }
  std::filesystem::create_directories(outDir);

  int failures = 0, written = 0;
  {
    auto clock = std::make_shared<ManualClock>();
    Engine engine(HeadlessOptions(data, resources, clock));
    Screen::SetResolution(size, size);
    std::string error;
    auto* render = engine.GetSystem<RenderSystem>();
    if (!render || !render->UseOffscreenGL(&error)) {
      std::cerr << "shop-icons: no OpenGL context: " << error << "\n";
      return 2;
    }
    GameApplication* app = GameApplication::Instance();
    app->showEasterEgg = true;  // gift items get icons too
    if (!app->InitShop()) {
      std::cerr << "shop-icons: the shop catalogue does not load\n";
      return 2;
    }
    auto step = [&] {
      clock->Advance(kFrame);
      engine.Step(kFrame);
    };
    GameObject* camObject = GameObject::Create("IconCamera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->orthographic = true;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 0);
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 50.0f;
    step();

    for (const ShopItemPtr& item : app->Shop().Items()) {
      if (!only.empty() && item->name != only) continue;
      const std::string category = item->category ? item->category->name : "";
      Prefab* prefab = Resources::Load<Prefab>(item->prefabPath);
      if (!prefab) {
        std::cerr << "shop-icons: " << item->name << ": template " << item->prefabPath << " does not load\n";
        ++failures;
        continue;
      }
      GameObject* model = Instantiate(prefab, Vector3::zero(), Quaternion::identity());
      if (ShopCharacter* character = model->GetComponent<ShopCharacter>()) character->SetEnabled(false);
      for (int i = 0; i < 3; ++i) step();  // hats and pin skins settle, the pose starts
      for (Hat* hat : model->GetComponentsInChildren<Hat>(true))
        if (GameObject* worn = hat->currentHat.get()) worn->SetActive(false);
      if (Transform* bubble = model->GetComponent<ShopCharacter>() ? model->GetComponent<ShopCharacter>()->dialogTransform.get() : nullptr)
        bubble->gameObject()->SetActive(false);
      const Bounds b = ModelBounds(model);
      const float yaw = FrontYaw(category) + 28.0f, pitch = 16.0f;
      const Quaternion look = Quaternion::Euler(pitch, yaw, 0.0f);
      const float reach = b.extents.magnitude();
      camObject->transform()->SetPositionAndRotation(b.center - look * Vector3::forward() * (reach + 5.0f), look);
      camera->orthographicSize = std::max(0.05f, reach * 0.86f);
      step();
      step();
      ImageData image;
      const std::filesystem::path file = outDir / (item->name + ".png");
      if (!render->ReadScreen(image) || !WritePngFile(file, image)) {
        std::cerr << "shop-icons: " << item->name << ": cannot write " << file << "\n";
        ++failures;
      } else {
        ++written;
      }
      Destroy(model);
      step();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  std::cout << "shop-icons: " << written << " icons written, " << failures << " failed\n";
  return failures ? 1 : 0;
}
