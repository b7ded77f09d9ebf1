// The shipped road levels: each loads without a logged fault, its roads are
// whole, its obstacles sit on the "Obstacle" layer as trigger volumes, its
// start-of-level text exists in every language, and the first level can be
// driven to the finish picking up every star.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "games/shiproad/ShipRoadFixture.h"
#include "platform/core/Log.h"
#include "lumafox_paths.h"

namespace {

using platform::Vector3;

class Level : public testing_support::SteppedEngine {
 public:
  // `wait`: frames the level stands loaded before it begins, as a slow load would.
  explicit Level(const std::string& scene, int wait = 0) : SteppedEngine(shiproad_test::kDt) {
    sink_ = platform::Log::AddSink([this](const platform::LogEntry& e) {
      if (e.level == platform::LogLevel::Error) errors.push_back(e.message);
    });
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    Step(1 + wait);
    game = platform::FindObjectOfType<ShipRoadGame::Game>(true);
    if (game) game->BeginGame(false);
  }
  ~Level() { platform::Log::RemoveSink(sink_); }

  void Hold() { testing_support::InjectPointer(platform::PointerSample::Kind::Down, platform::Vector2(270, 300), -1); }

  ShipRoadGame::Game* game = nullptr;
  std::vector<std::string> errors;

 private:
  int sink_ = 0;
};

std::vector<std::string> Levels() {
  std::vector<std::string> out;
  for (int i = 1; i <= 5; ++i) out.push_back("ShipRoad_" + std::to_string(i));
  return out;
}

TEST(ShipRoadLevels, EachLevelIsWholeAndSaysWhatToDoInEveryLanguage) {
  for (const std::string& name : Levels()) {
    SCOPED_TRACE(name);
    Level level(name);
    const int obstacleLayer = platform::LayerMask::NameToLayer("Obstacle");
    ASSERT_NE(level.game, nullptr);
    EXPECT_TRUE(level.errors.empty()) << level.errors.front();
    ASSERT_FALSE(level.game->shapes.empty());
    ASSERT_NE(level.game->pencil.get(), nullptr);
    for (auto& ref : level.game->shapes) {
      ShipRoadGame::DrawShape* s = ref.get();
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(s->IsValid());
      EXPECT_GT(s->RemainDistance(), level.game->finishDistance) << "a road longer than its finish";
      EXPECT_FALSE(s->color.empty());
    }
    // Stars along the first road only, one per 20 points.
    const int first = level.game->shapes[0]->PointCount();
    EXPECT_EQ(static_cast<int>(platform::FindObjectsOfType<ShipRoadGame::Sphere>().size()), std::max(0, first / 20 - 1));
    EXPECT_EQ(level.game->EndingFX.get() != nullptr, level.game->shapes.size() == 1)
        << "the finish effect stands at the first road's end: only single-road levels have one";
    int obstacles = 0;
    for (platform::Collider* c : platform::FindObjectsOfType<platform::Collider>()) {
      if (c->gameObject()->layer != obstacleLayer) continue;
      ++obstacles;
      EXPECT_TRUE(c->isTrigger) << c->gameObject()->name;
    }
    EXPECT_EQ(obstacles > 0, name != "ShipRoad_1");
  }
  // "ShipRoad_1" opens with the text of "SHIPROAD".
  for (const char* lang : {"AR", "DE", "EN", "ES", "FR", "JA", "KO", "PT", "RU", "VI", "ZH"}) {
    std::ifstream in(std::filesystem::path(LUMAFOX_SOURCE_DIR) / "resources/Localizations" / (std::string(lang) + ".txt"));
    bool found = false;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SHIPROAD|", 0) == 0 && line.size() > 9) found = true;
    EXPECT_TRUE(found) << lang;
  }
}

TEST(ShipRoadLevels, ObstaclesStartTheirLoopsWhenTheLevelBegins) {
  // However long a level stood loaded, its obstacles are at the same places
  // the same time after the begin, so a recorded run meets the same gaps.
  auto placesAfterBegin = [](int wait) {
    Level level("ShipRoad_5", wait);
    level.Step(45);
    std::vector<Vector3> out;
    const int obstacleLayer = platform::LayerMask::NameToLayer("Obstacle");
    for (platform::Collider* c : platform::FindObjectsOfType<platform::Collider>())
      if (c->gameObject()->layer == obstacleLayer) out.push_back(c->transform()->position() + c->transform()->right());
    return out;
  };
  const std::vector<Vector3> prompt = placesAfterBegin(0);
  ASSERT_EQ(prompt.size(), 4u);
  for (int wait : {1, 37, 100}) {
    SCOPED_TRACE(wait);
    const std::vector<Vector3> late = placesAfterBegin(wait);
    ASSERT_EQ(late.size(), prompt.size());
    for (size_t i = 0; i < late.size(); ++i) EXPECT_LT((late[i] - prompt[i]).magnitude(), 1e-3f) << "obstacle " << i;
  }
}

TEST(ShipRoadLevels, HoldingThroughTheFirstLevelPicksUpEveryStarAndFinishes) {
  Level level("ShipRoad_1");
  ASSERT_NE(level.game, nullptr);
  const size_t stars = platform::FindObjectsOfType<ShipRoadGame::Sphere>().size();
  ASSERT_GT(stars, 0u);
  level.Step();
  level.Hold();
  int frames = 0;
  while (level.game->state != ShipRoadGame::Game::State::OUTRO && frames++ < 1200) level.Step();
  ASSERT_EQ(level.game->state, ShipRoadGame::Game::State::OUTRO);
  EXPECT_EQ(level.game->endingCamera->priority, ShipRoadGame::Game::priority);
  ASSERT_NE(level.game->EndingFX.get(), nullptr);
  EXPECT_TRUE(level.game->EndingFX->activeSelf());
  ShipRoadGame::DrawShape* road = level.game->shapes[0].get();
  EXPECT_LT((level.game->EndingFX->transform()->position() - road->cpPositions[road->cpPositions.size() - 5]).magnitude(),
            1e-3f);
  while (!level.game->HasEnd() && frames++ < 1800) level.Step();
  EXPECT_TRUE(level.game->HasWon());
  level.Step(2);
  EXPECT_TRUE(platform::FindObjectsOfType<ShipRoadGame::Sphere>().empty()) << "every star picked up";
}

}  // namespace
