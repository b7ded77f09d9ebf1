// What every hide-and-seek level promises: the hidden character is the one
// target (the level leaves its target count at 0 and the game counts the
// hidden characters), view cones open at most 180 degrees, the seeker and the
// heart's waypoints stand on the floor outside every wall, and a seeker that
// stays where it starts does not see the heart at once; as the level starts,
// the heart is not under the start-of-level bubble.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "games/ringboy/Game.h"
#include "minigame/helpers/MovingObject.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;
using platform::Vector2;
using platform::Vector3;

std::vector<std::string> HideAndSeekLevels() {
  std::vector<std::string> out;
  const std::string suffix = ".scene.json";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAFOX_SOURCE_DIR) / "resources/Scenes", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("RingBoy_", 0) == 0 && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(name.substr(0, name.size() - suffix.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Inside the outline (even-odd rule), with a margin for the seeker's body.
bool InsideOrNear(const std::vector<Vector2>& poly, Vector2 p, float margin) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    const Vector2 ab = b - a;
    const float t = std::clamp(Vector2::Dot(p - a, ab) / std::max(1e-6f, Vector2::Dot(ab, ab)), 0.0f, 1.0f);
    if ((a + ab * t - p).magnitude() < margin) return true;
  }
  return inside;
}

class HideAndSeekContent : public ::testing::TestWithParam<std::string> {};

TEST_P(HideAndSeekContent, TargetsConesAndPlacesAreSound) {
  testing_support::TestEngine t;
  GameApplication::Instance()->InitShop();
  t->scenes().LoadNow(GetParam(), platform::LoadSceneMode::Single);
  t.Step(1, 1.0f / 60.0f);
  auto* game = platform::FindObjectOfType<RingBoyGame::Game>(true);
  ASSERT_NE(game, nullptr) << GetParam() << " has no hide-and-seek game";
  // The game counts the hidden characters itself; a level's own count adds to it.
  EXPECT_EQ(game->maxTarget, 0) << GetParam() << ": maxTarget must be 0";
  ASSERT_TRUE(game->player && game->enemy && game->movingHeart && game->gameCamera && game->obstacleRoot);
  EXPECT_GT(game->player->viewAngle, 0.0f);
  EXPECT_LE(game->player->viewAngle, 180.0f) << GetParam() << ": a view cone opens at most 180 degrees";
  EXPECT_GT(game->player->viewRange, 0.0f);

  std::vector<std::vector<Vector2>> walls;
  for (int i = 0; i < game->obstacleRoot->childCount(); ++i) {
    auto* path = game->obstacleRoot->GetChild(i)->gameObject()->GetComponent<RingBoyGame::Path>();
    ASSERT_NE(path, nullptr);
    std::vector<Vector2> pts;
    path->Get2DPoints(pts);
    ASSERT_GE(pts.size(), 3u);
    walls.push_back(pts);
  }
  EXPECT_FALSE(walls.empty());
  auto onFloorOutsideWalls = [&](Vector3 p, float margin, const std::string& what) {
    EXPECT_GT(p.x, margin) << what;
    EXPECT_GT(p.z, margin) << what;
    EXPECT_LT(p.x, game->width - margin) << what;
    EXPECT_LT(p.z, game->height - margin) << what;
    for (const auto& w : walls) EXPECT_FALSE(InsideOrNear(w, Vector2(p.x, p.z), margin)) << what << " is in a wall";
  };
  onFloorOutsideWalls(game->player->transform()->position(), 0.35f, "the seeker's start");
  MovingObject* heartPath = game->movingHeart->movingObject.get();
  ASSERT_NE(heartPath, nullptr);
  for (const Vector3& p : heartPath->Path) onFloorOutsideWalls(p, 0.2f, "a heart waypoint");

  game->BeginGame(false);
  EXPECT_EQ(game->maxTarget, 1) << "one hidden character";
  // Standing still at the start finds nobody in the first seconds.
  t.Step(180, 1.0f / 60.0f);
  EXPECT_FALSE(game->HasEnd()) << GetParam() << " is won without moving";
}

// As a level starts, the title and the start-of-level bubble take the top 290
// of the phone screen's 960 rows: the heart is either in plain sight below
// them or still beyond the screen's top edge, never under them.
TEST_P(HideAndSeekContent, TheHeartIsNotUnderTheStartBubble) {
  testing_support::TestEngine t;
  GameApplication::Instance()->InitShop();
  t->scenes().LoadNow(GetParam(), platform::LoadSceneMode::Single);
  t.Step(1, 1.0f / 60.0f);
  auto* game = platform::FindObjectOfType<RingBoyGame::Game>(true);
  ASSERT_TRUE(game && game->movingHeart && game->movingHeart->movingObject && !game->mainCamera.empty());
  game->BeginGame(false);
  t.Step(1, 1.0f / 60.0f);
  platform::Camera* camera = game->mainCamera[0].get();
  ASSERT_NE(camera, nullptr);
  camera->SetAspect(540.0f / 960.0f);
  const float bubbleFoot = 290.0f / 960.0f;
  for (const Vector3& p : game->movingHeart->movingObject->Path) {
    const float fromTop = 1.0f - camera->WorldToViewportPoint(p).y;
    EXPECT_TRUE(fromTop >= bubbleFoot || fromTop < -0.02f)
        << GetParam() << ": the heart's waypoint (" << p.x << ", " << p.z << ") shows at " << fromTop * 960.0f
        << " rows from the top, under the bubble";
  }
  const float seeker = 1.0f - camera->WorldToViewportPoint(game->player->transform()->position()).y;
  EXPECT_GT(seeker, bubbleFoot);
  EXPECT_LT(seeker, 760.0f / 960.0f) << GetParam() << ": the seeker starts clear of the banner";
}

INSTANTIATE_TEST_SUITE_P(Levels, HideAndSeekContent, ::testing::ValuesIn(HideAndSeekLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace
