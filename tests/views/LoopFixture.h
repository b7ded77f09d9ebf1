#pragma once
// The level loop on a headless engine: the build's resources (views, sounds,
// texts, textures) behind a resource folder of the test's own whose scene list
// holds a boot scene and small levels of the test puzzle kind. Each level's
// game writes down how it was begun. The fixture builds the view manager, the
// texts, the ads stand-in and the application, pushes the in-game view and
// begins it the way the start-up does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GameApplication.h"
#include "app/ProgressFile.h"
#include "games/testwin/TestWinGame.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "shop/ShopView.h"
#include "support/TestEngine.h"
#include "ui/localization/Localization.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"
#include "views/NewVersionChecker.h"
#include "lumafox_paths.h"

namespace loop_tests {

using LumaFox::UILayer;
using LumaFox::UIManager;

struct Begun {
  std::string scene;
  bool isRefresh;
  bool operator==(const Begun&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Begun& b) {
  return out << "{" << b.scene << ", " << (b.isRefresh ? "refresh" : "new") << "}";
}

inline std::vector<Begun>& BegunLog() {
  static std::vector<Begun> log;
  return log;
}

// The test kind's game, writing down each BeginGame.
class RecordingGame : public TestWinGame::Game {
 public:
  void BeginGame(bool isRefresh) override {
    BegunLog().push_back({gameObject()->scene() ? gameObject()->scene()->name : std::string(), isRefresh});
    TestWinGame::Game::BeginGame(isRefresh);
  }
};
inline const auto kRegisterRecordingGame = platform::Register<RecordingGame>("LoopTests.RecordingGame");

// A level: the recording game and one countdown item that wins (or loses) after `frames`.
inline platform::Json Level(int frames, bool lose = false) {
  return {{"objects",
           {{{"name", "Game"}, {"components", {{{"$type", "LoopTests.RecordingGame"}}}}},
            {{"name", "Item"},
             {"components",
              {{{"$type", "TestWinGame.CountdownItem"}, {"winAfterFrames", frames}, {"loseInstead", lose}}}}}}}};
}

class LoopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BegunLog().clear();
    LumaFox::HapticFeedback::ClearCues();
    ShopView::location = ShopView::Location::START;
    MakeResources();
    platform::EngineOptions options;
    options.resourcesDir = resources_;
    t = std::make_unique<testing_support::TestEngine>(options);
    if (ageAnswered) platform::PlayerPrefs::SetInt(GameApplication::HAS_AGE, 30);
    platform::SceneManager::LoadScene("Boot");

    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
    LumaFox::Localization::Instance()->Initialize();
    platform::GameObject::Create("Ads")->AddComponent<LumaFox::MaxMediation>();
    checker = platform::GameObject::Create("Checker")->AddComponent<NewVersionChecker>();
    manager = UIManager::Instance();
    app = GameApplication::Instance();
    app->Init();
    t->Step(3);  // the text table is read in the frames after Initialize
  }

  void TearDown() override {
    t.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // The configuration arrives with this level list (prompts out of the way).
  void Configure(const std::vector<std::string>& levels) {
    LumaFox::GameConfig config;
    config.levelsData = levels;
    config.reviewLevel = 1000;
    config.pushNotificationMinLevel = 1000;
    app->ApplyGameConfig(config);
  }

  // Pushes the in-game view and begins it, as the start-up does.
  void PushAndBegin() {
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](LumaFox::UIView* shown) {
      view = dynamic_cast<GameView*>(shown);
      if (view) view->Begin();
    });
    ASSERT_NE(view, nullptr) << "the in-game view was not shown at once";
    view->SetReady();
  }

  void Start(const std::vector<std::string>& levels) {
    Configure(levels);
    t->Step();
    PushAndBegin();
  }

  bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      t->Step();
    }
    return done();
  }
  bool StepUntilState(GameView::State state, int maxFrames = 2000) {
    return StepUntil([&] { return view && view->state == state; }, maxFrames);
  }

  ShopView* TopShopView() const {
    auto views = manager->GetViews(UILayer::FOREGROUND);
    return views.empty() ? nullptr : dynamic_cast<ShopView*>(views.back());
  }

  // Taps the reward screen's continue button.
  void TapContinue() {
    ShopView* shop = TopShopView();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->continueButton);
    shop->continueButton->GetComponent<platform::Button>()->Press();
  }

  std::vector<std::string> Events(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue())
      if (e.eventName == name) values.push_back(e.value);
    return values;
  }

  ProgressFile::Contents ReadProgress() const {
    std::ifstream in(app->SaveFilePath(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ProgressFile::Decode(bytes);
  }

  static bool Loaded(const std::string& scene) {
    platform::Scene* s = platform::SceneManager::GetSceneByName(scene);
    return s && s->isLoaded;
  }

  // Scenes of the test's own build, after the boot scene.
  std::map<std::string, platform::Json> scenes = {
      {"Win_1", Level(10)},         {"Win_2", Level(10)},           {"Win_3", Level(10)},
      {"Lose_1", Level(10, true)},  {"Long_1", Level(1000000)},     {"PullThePin_1", Level(10)},
      {"Extra", {{"objects", {{{"name", "Scenery"}}}}}},
  };
  bool ageAnswered = true;

  std::unique_ptr<testing_support::TestEngine> t;
  UIManager* manager = nullptr;
  GameApplication* app = nullptr;
  NewVersionChecker* checker = nullptr;
  GameView* view = nullptr;

 private:
  // The build's resources (linked, the text tables copied) but the scenes, which are the test's own.
  void MakeResources() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("lumafox-loop-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    resources_ = root_ / "resources";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(resources_ / "Scenes");
    const std::filesystem::path real(LUMAFOX_BUILD_RESOURCES);
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
      const std::string name = entry.path().filename().string();
      if (name == "Scenes" || name == "ProjectSettings.json") continue;
      // Text tables are read as files, which must lie inside the resource folder itself.
      if (name == "Localizations")
        std::filesystem::copy(entry.path(), resources_ / name, std::filesystem::copy_options::recursive);
      else if (entry.is_directory())
        std::filesystem::create_directory_symlink(entry.path(), resources_ / name);
      else
        std::filesystem::create_symlink(entry.path(), resources_ / name);
    }
    std::ifstream settingsIn(real / "ProjectSettings.json");
    platform::Json settings = platform::Json::parse(settingsIn);
    settings["sceneOrder"] = {"Boot"};
    std::ofstream(resources_ / "ProjectSettings.json") << settings.dump();
    std::ofstream(resources_ / "Scenes" / "Boot.scene.json") << R"({"objects": []})";
    for (const auto& [name, tree] : scenes) std::ofstream(resources_ / "Scenes" / (name + ".scene.json")) << tree.dump();
  }

  std::filesystem::path root_, resources_;
};

}  // namespace loop_tests
