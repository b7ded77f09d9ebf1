// What a player touches in every pull-the-pin level: a tap on a pin's knob moves
// that pin and no other, so no knob lies inside another pin's touch area; and no
// touch area reaches past the level's frame (what the level camera shows), where
// a tap would pull a pin the player cannot see.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/core/Pin.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "LevelReplay.h"
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;
using platform::Vector2;
using platform::Vector3;

std::vector<std::string> PinLevels() {
  std::vector<std::string> out;
  const std::string suffix = ".scene.json";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAFOX_SOURCE_DIR) / "resources/Scenes", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("PullThePin_", 0) == 0 && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(name.substr(0, name.size() - suffix.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The four world corners of a pin's touch area.
std::array<Vector3, 4> Corners(const PullThePinGame::Pin& pin, const platform::BoxCollider2D& box) {
  const Vector2 o = box.offset(), h = box.size() * 0.5f;
  std::array<Vector3, 4> out;
  int i = 0;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) out[i++] = pin.transform()->TransformPoint({o.x + sx * h.x, o.y + sy * h.y, 0});
  return out;
}

bool InsideTouchArea(const PullThePinGame::Pin& pin, const platform::BoxCollider2D& box, Vector3 world) {
  const Vector3 local = pin.transform()->InverseTransformPoint(world);
  const Vector2 o = box.offset(), h = box.size() * 0.5f;
  return std::abs(local.x - o.x) <= h.x && std::abs(local.y - o.y) <= h.y;
}

class PinLevelContent : public ::testing::TestWithParam<std::string> {};

TEST_P(PinLevelContent, KnobsAreTheirPinsOwnAndTouchAreasStayInTheFrame) {
  levelreplay::TempFolder temp("level-content");
  platform::EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  eo.dataDir = temp.path();
  auto clock = std::make_shared<platform::ManualClock>();
  eo.clock = clock;
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  platform::Engine engine(eo);
  GameApplication::Instance()->InitShop();
  engine.scenes().LoadNow(GetParam(), platform::LoadSceneMode::Single);
  clock->Advance(1.0f / 60.0f);
  engine.Step(1.0f / 60.0f);
  auto* game = platform::FindObjectOfType<PullThePinGame::Game>(true);
  ASSERT_NE(game, nullptr) << GetParam() << " has no pin game";
  game->BeginGame(false);  // the pins size their touch areas as they begin
  const platform::Rect frame = game->LevelFrame();
  ASSERT_GT(frame.width, 0.0f) << GetParam() << " has no level camera";

  std::vector<PullThePinGame::Pin*> pins = platform::FindObjectsOfType<PullThePinGame::Pin>();
  std::ostringstream faults;
  for (PullThePinGame::Pin* pin : pins) {
    auto* box = pin->GetComponent<platform::BoxCollider2D>();
    if (!box) continue;
    const std::string name = pin->gameObject()->name;
    for (const Vector3& c : Corners(*pin, *box))
      if (c.x < frame.x - 1e-3f || c.x > frame.x + frame.width + 1e-3f || c.y < frame.y - 1e-3f ||
          c.y > frame.y + frame.height + 1e-3f) {
        faults << "the touch area of " << name << " reaches past the level's frame, to (" << c.x << ", " << c.y
               << "); the frame is x " << frame.x << " to " << frame.x + frame.width << ", y " << frame.y << " to "
               << frame.y + frame.height << "\n";
        break;
      }
    for (PullThePinGame::Pin* other : pins) {
      if (other == pin) continue;
      const Vector3 knob = other->KnobPoint();
      if (InsideTouchArea(*pin, *box, knob))
        faults << "the knob of " << other->gameObject()->name << " lies inside the touch area of " << name << "\n";
    }
  }
  EXPECT_TRUE(faults.str().empty()) << GetParam() << ":\n" << faults.str();
  engine.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Levels, PinLevelContent, ::testing::ValuesIn(PinLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
