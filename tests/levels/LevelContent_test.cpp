// What a player touches in every pull-the-pin level: a tap on a pin's knob moves
// that pin and no other, so no knob lies inside another pin's touch area; no
// touch area reaches past the play area (between the start-of-level bubble and
// the banner, inside the outer walls), where a tap meant for the HUD, the banner
// or the frame would pull a pin; and no two levels are won by the same taps at
// the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "LevelExplorer.h"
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

// The play area every pin level is laid out in, in world units.
constexpr float kPlayLeft = -4.6f, kPlayRight = 4.6f, kPlayBottom = -5.4f, kPlayTop = 5.4f;

// A running engine with one pin level loaded and begun.
class LoadedPinLevel {
 public:
  explicit LoadedPinLevel(const std::string& level) : temp_("level-content") {
    platform::EngineOptions eo;
    eo.headless = true;
    eo.inMemoryPreferences = true;
    eo.dataDir = temp_.path();
    auto clock = std::make_shared<platform::ManualClock>();
    eo.clock = clock;
    eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
    engine_ = std::make_unique<platform::Engine>(eo);
    GameApplication::Instance()->InitShop();
    engine_->scenes().LoadNow(level, platform::LoadSceneMode::Single);
    clock->Advance(1.0f / 60.0f);
    engine_->Step(1.0f / 60.0f);
    game_ = platform::FindObjectOfType<PullThePinGame::Game>(true);
    if (game_) game_->BeginGame(false);  // the pins size their touch areas as they begin
  }
  ~LoadedPinLevel() { engine_->Shutdown(); }
  PullThePinGame::Game* game() const { return game_; }

 private:
  levelreplay::TempFolder temp_;
  std::unique_ptr<platform::Engine> engine_;
  PullThePinGame::Game* game_ = nullptr;
};

class PinLevelContent : public ::testing::TestWithParam<std::string> {};

TEST_P(PinLevelContent, KnobsAreTheirPinsOwnAndTouchAreasStayInThePlayArea) {
  LoadedPinLevel loaded(GetParam());
  ASSERT_NE(loaded.game(), nullptr) << GetParam() << " has no pin game";

  std::vector<PullThePinGame::Pin*> pins = platform::FindObjectsOfType<PullThePinGame::Pin>();
  std::ostringstream faults;
  for (PullThePinGame::Pin* pin : pins) {
    auto* box = pin->GetComponent<platform::BoxCollider2D>();
    if (!box) continue;
    const std::string name = pin->gameObject()->name;
    for (const Vector3& c : Corners(*pin, *box))
      if (c.x < kPlayLeft - 1e-3f || c.x > kPlayRight + 1e-3f || c.y < kPlayBottom - 1e-3f ||
          c.y > kPlayTop + 1e-3f) {
        faults << "the touch area of " << name << " reaches past the play area, to (" << c.x << ", " << c.y
               << "); the play area is x " << kPlayLeft << " to " << kPlayRight << ", y " << kPlayBottom << " to "
               << kPlayTop << "\n";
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
}

INSTANTIATE_TEST_SUITE_P(Levels, PinLevelContent, ::testing::ValuesIn(PinLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---------------------------------------------------------------------------
// No two levels are won by the same taps at the same points: a player who has
// learnt one level's answer by heart must not win another with it.

// One touch of a winning order, as the player makes it: a tap (a pin's knob or a
// point) or a swipe or drag from one point to another.
struct Touch {
  autoplay::Action::Kind kind = autoplay::Action::Kind::Tap;
  Vector2 from, to;
};
using Solution = std::vector<Touch>;

// Two touches closer than a fingertip and a half are the same touch to a player.
constexpr float kSamePoint = 0.5f;

bool Near(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y) < kSamePoint; }

bool SameSolution(const Solution& a, const Solution& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || !Near(a[i].from, b[i].from) || !Near(a[i].to, b[i].to)) return false;
  return true;
}

std::string Describe(const Solution& s) {
  std::ostringstream o;
  for (const Touch& t : s) {
    o << (t.kind == autoplay::Action::Kind::Tap ? " tap" : t.kind == autoplay::Action::Kind::Swipe ? " swipe" : " drag")
      << " (" << t.from.x << ", " << t.from.y << ")";
    if (t.kind != autoplay::Action::Kind::Tap) o << " to (" << t.to.x << ", " << t.to.y << ")";
  }
  return o.str();
}

TEST(PinSolutionTouches, SameTouchesAreTheSameSolutionAndOrderOrPlaceTellsThemApart) {
  const Touch a{autoplay::Action::Kind::Tap, {0.0f, 0.55f}, {0.0f, 0.55f}};
  const Touch b{autoplay::Action::Kind::Tap, {-1.35f, 2.0f}, {-1.35f, 2.0f}};
  const Touch bNear{autoplay::Action::Kind::Tap, {-1.1f, 2.2f}, {-1.1f, 2.2f}};
  const Touch bFar{autoplay::Action::Kind::Tap, {-1.35f, 2.6f}, {-1.35f, 2.6f}};
  const Touch swipe{autoplay::Action::Kind::Swipe, {0.0f, 0.55f}, {1.0f, 0.55f}};
  struct Case {
    Solution x, y;
    bool same;
  } cases[] = {
      {{a, b}, {a, b}, true},       {{a, b}, {a, bNear}, true},  {{a, b}, {a, bFar}, false},
      {{a, b}, {b, a}, false},      {{a, b}, {a}, false},        {{a, b}, {swipe, b}, false},
      {{swipe}, {swipe}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameSolution(c.x, c.y), c.same) << Describe(c.x) << " /" << Describe(c.y);
}

// The touches of each winning order of one level, read from its orders file with
// the knobs where the level puts them at its start.
std::vector<Solution> WinningTouches(const std::string& level, std::string& error) {
  std::ifstream in(fs::path(LUMAFOX_SOURCE_DIR) / "resources/Scenes" / (level + ".orders.json"));
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  levelexplorer::Expectation e;
  if (!levelexplorer::ParseExpectation(text.str(), e, error)) return {};
  LoadedPinLevel loaded(level);
  std::vector<Solution> out;
  for (const auto& order : e.win) {
    Solution s;
    for (const std::string& name : order) {
      auto m = std::find_if(e.moves.begin(), e.moves.end(), [&](const levelexplorer::Move& mv) { return mv.name == name; });
      if (m == e.moves.end()) {
        error = "the winning move " + name + " is not among the moves";
        return {};
      }
      const autoplay::Action& a = m->action;
      Touch t{a.kind, {a.x, a.y}, {a.x + a.dx, a.y + a.dy}};
      if (a.kind == autoplay::Action::Kind::Swipe) t.to = {a.dx, a.dy};
      if (!a.target.empty()) {
        platform::GameObject* target = platform::GameObject::Find(a.target);
        if (!target) {
          error = "the move " + name + " aims at " + a.target + ", which the level lacks";
          return {};
        }
        Vector3 at = target->transform()->position();
        if (a.knob)
          if (auto* pin = target->GetComponent<PullThePinGame::Pin>()) at = pin->KnobPoint();
        t.from = {at.x, at.y};
        t.to = {at.x + a.dx, at.y + a.dy};
      }
      s.push_back(t);
    }
    out.push_back(s);
  }
  return out;
}

TEST(PinLevelSolutions, NoTwoLevelsAreWonByTheSameTouchesAtTheSamePoints) {
  std::vector<std::pair<std::string, std::vector<Solution>>> levels;
  for (const std::string& level : PinLevels()) {
    std::string error;
    std::vector<Solution> wins = WinningTouches(level, error);
    EXPECT_TRUE(error.empty()) << level << ": " << error;
    if (!wins.empty()) levels.emplace_back(level, wins);
  }
  ASSERT_GE(levels.size(), 2u) << "no pin level has an orders file";
  std::ostringstream clashes;
  for (size_t i = 0; i < levels.size(); ++i)
    for (size_t j = i + 1; j < levels.size(); ++j)
      for (const Solution& a : levels[i].second)
        for (const Solution& b : levels[j].second)
          if (SameSolution(a, b))
            clashes << levels[i].first << " and " << levels[j].first << " are both won by" << Describe(a) << "\n";
  EXPECT_TRUE(clashes.str().empty()) << clashes.str();
}

}  // namespace
