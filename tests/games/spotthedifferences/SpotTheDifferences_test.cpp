// The spot-the-differences rules on a shipped level (four differences), played
// through the engine's pointer input as a finger would tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/spotthedifferences/SpotTheDifferences.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "support/SteppedLevel.h"
#include "support/TestEngine.h"

namespace {

using platform::Vector2;
using platform::Vector3;
using SpotTheDifferences::PickPoint;

constexpr float kDt = 0.02f;
// 50 frames of 0.02 s make one second; the waits below are written as fractions of it.
constexpr int kSecond = 50;  // frames of kDt


// Loads a level into its own headless engine, runs one frame and begins the game. `game` is a
// plain pointer into the loaded scene, so it and everything reached through it are good only while
// the Level lives. It stays null when the scene has no Game, which is why the first test asserts
// it.
class Level {
 public:
  explicit Level(const std::string& scene = "SpotTheDifferences_2") : engine_(testing_support::HeadlessOptions()) {
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    engine_.Step(1, kDt);
    game = platform::FindObjectOfType<SpotTheDifferences::Game>(true);
    if (game) game->BeginGame(false);
  }
  void Step(int frames = 1, float dt = kDt) { engine_.Step(frames, dt); }

  // A press and release at a world point, the way the level replayer taps.
  void Tap(Vector3 world) {
    // A failing ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(platform::Camera::main(), nullptr);
    // The step callback lets the engine run frames during the tap, so a tap costs game time: two
    // frames, which the timing tests below count in.
    testing_support::TapAt(world, [this] { Step(); });
  }

  // There is no range check: i must be below pickPoints.size().
  PickPoint* pick(size_t i) const { return game->pickPoints[i].get(); }
  // The partner in the second picture, which exists only once BeginGame has made the copies.
  PickPoint* copy(size_t i) const { return pick(i)->pairPick.get(); }
  int ticked() const {
    int n = 0;
    for (auto& t : game->hud->items) n += t && t->IsTicked() ? 1 : 0;
    return n;
  }

  SpotTheDifferences::Game* game = nullptr;

 private:
  testing_support::TestEngine engine_;
};

// Both pictures of a level, where a tap lands.
enum class Picture { First, Second };

Vector3 Where(Level& l, size_t i, Picture p) {
  return (p == Picture::First ? l.pick(i) : l.copy(i))->transform()->position();
}

TEST(SpotTheDifferences, TheBeginCopiesEveryDifferenceIntoTheSecondPictureWithItsOwnMark) {
  Level l;
  ASSERT_NE(l.game, nullptr);
  ASSERT_EQ(l.game->pickPoints.size(), 4u);
  EXPECT_EQ(l.game->maxRightPick, 4);
  EXPECT_EQ(l.game->rootPairPick->childCount(), 4);
  EXPECT_EQ(l.game->hud->items.size(), 4u);
  EXPECT_EQ(l.game->hud->tickID, 0);
  for (size_t i = 0; i < 4; ++i) {
    PickPoint* a = l.pick(i);
    PickPoint* b = l.copy(i);
    ASSERT_NE(b, nullptr) << i;
    ASSERT_NE(a, b);
    // Paired both ways, settings kept, the copy in the second picture.
    EXPECT_EQ(b->pairPick.get(), a) << i;
    EXPECT_TRUE(b->isRightPick);
    EXPECT_FALSE(b->isPicked);
    EXPECT_EQ(b->transform()->parent(), l.game->rootPairPick.get());
    // Equal local positions under different parents put the copy at the same spot within its own
    // picture, wherever the two pictures stand.
    EXPECT_EQ(b->transform()->localPosition(), a->transform()->localPosition());
    EXPECT_EQ(b->game.get(), l.game) << "the copy takes part in the level";
    // The clone's reference to its mark points into the clone, not at the original's mark.
    ASSERT_NE(b->display.get(), nullptr);
    EXPECT_NE(b->display.get(), a->display.get()) << i;
    EXPECT_EQ(b->display->transform()->parent(), b->transform()) << i;
    EXPECT_FALSE(b->display->activeSelf());
    EXPECT_NE(b->GetComponent<platform::CircleCollider2D>(), nullptr);
  }
}

struct TapCase {
  size_t difference;
  Picture picture;
};

TEST(SpotTheDifferences, ATapOnADifferenceOnEitherPictureMarksBothAndCountsOnce) {
  const std::vector<TapCase> cases = {{0, Picture::First}, {0, Picture::Second}, {1, Picture::First},
                                      {1, Picture::Second}, {2, Picture::First}, {2, Picture::Second},
                                      {3, Picture::First}, {3, Picture::Second}};
  for (const TapCase& c : cases) {
    SCOPED_TRACE("difference " + std::to_string(c.difference) + (c.picture == Picture::First ? " first" : " second"));
    // A new level for each case, so that the counts start from zero and no mark is left from the
    // case before.
    Level l;
    l.Tap(Where(l, c.difference, c.picture));
    // All four pairs are checked, not just the tapped one, so a tap that also marks a neighbour
    // fails.
    for (size_t i = 0; i < 4; ++i) {
      const bool hit = i == c.difference;
      EXPECT_EQ(l.pick(i)->IsPicked(), hit) << i;
      EXPECT_EQ(l.copy(i)->IsPicked(), hit) << i;
      EXPECT_EQ(l.pick(i)->display->activeSelf(), hit) << i;
      EXPECT_EQ(l.copy(i)->display->activeSelf(), hit) << i;
    }
    EXPECT_EQ(l.game->rightPickCount, 1);
    EXPECT_FALSE(l.game->wrongPickPoint->display->activeSelf());
    // Tapped again, on either picture: nothing more counts.
    l.Tap(Where(l, c.difference, Picture::First));
    l.Tap(Where(l, c.difference, Picture::Second));
    EXPECT_EQ(l.game->rightPickCount, 1);
    // Still one trail: the repeated taps neither count nor send another one to the ticks.
    EXPECT_EQ(l.game->trails.size(), 1u);
    // Ticks fill when a trail lands, not when the difference is tapped, so the count is read a
    // second later.
    l.Step(kSecond);
    EXPECT_EQ(l.ticked(), 1);
    EXPECT_FALSE(l.game->wrongPickPoint->display->activeSelf()) << "a tap on a found difference is not wrong";
  }
}

TEST(SpotTheDifferences, AWrongTapFlashesTheCrossForASecondAndCountsNothing) {
  // Plain parts of both pictures and the gap between them.
  for (Vector3 at : {Vector3(-2.0f, 2.2f, 0), Vector3(0, -4.0f, 0), Vector3(0, -0.15f, 0)}) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
    Level l;
    PickPoint* wrong = l.game->wrongPickPoint.get();
    l.Tap(at);
    EXPECT_TRUE(wrong->display->activeSelf());
    EXPECT_NEAR(wrong->display->transform()->position().x, at.x, 1e-3f) << "the cross shows where the tap landed";
    EXPECT_NEAR(wrong->display->transform()->position().y, at.y, 1e-3f);
    EXPECT_FALSE(wrong->IsPicked());
    EXPECT_EQ(l.game->rightPickCount, 0);
    // The cross is checked at 25 frames and again 27 frames later. That is 52 frames after the tap
    // returns, just past its one second.
    l.Step(kSecond / 2);
    EXPECT_TRUE(wrong->display->activeSelf());
    l.Step(kSecond / 2 + 2);
    EXPECT_FALSE(wrong->display->activeSelf());
    // Every further wrong tap flashes again.
    l.Tap(at);
    EXPECT_TRUE(wrong->display->activeSelf());
    EXPECT_FALSE(l.game->HasEnd());
  }
}

TEST(SpotTheDifferences, ATrailLandsOnTheNextFreeTickAboutHalfASecondAfterTheTap) {
  Level l;
  // The landing places are read before any tap, so the trails are compared with where the ticks
  // stood at the start.
  const Vector3 tick0 = l.game->hud->GetCurrentTickPosition(0);
  const Vector3 tick1 = l.game->hud->GetCurrentTickPosition(1);
  // Difference 2 is tapped first and must still land on tick 0: ticks fill in the order of
  // landing, not by the number of the difference.
  l.Tap(Where(l, 2, Picture::Second));
  ASSERT_EQ(l.game->trails.size(), 1u);
  platform::GameObject* trail = l.game->trails[0].get();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->transform()->parent(), l.game->transform());
  l.Step(kSecond / 5);  // 0.2 s after the tap: on its way
  EXPECT_EQ(l.ticked(), 0);
  EXPECT_GT((trail->transform()->position() - tick0).magnitude(), 0.1f);
  l.Step(kSecond / 2);  // 0.7 s: landed, and stays where it landed
  EXPECT_EQ(l.ticked(), 1);
  EXPECT_TRUE(l.game->hud->items[0]->IsTicked());
  EXPECT_LT((trail->transform()->position() - tick0).magnitude(), 1e-3f);
  // The next difference fills the next tick, whichever it is.
  l.Tap(Where(l, 0, Picture::First));
  l.Step(kSecond);
  EXPECT_TRUE(l.game->hud->items[1]->IsTicked());
  EXPECT_LT((l.game->trails[1]->transform()->position() - tick1).magnitude(), 1e-3f);
  EXPECT_FALSE(l.game->isFinished);
}

TEST(SpotTheDifferences, ATrailStartedOnAFrameWithNoTimeStillLands) {
  Level l;
  // A frame with a delta of 0 comes right before the trail starts. CountRightPick is called
  // directly because a tap would run frames of kDt first, and the zero frame would no longer be
  // the latest one.
  l.Step(1, 0.0f);
  l.game->CountRightPick(l.pick(0)->transform()->position());
  l.Step(kSecond);
  EXPECT_EQ(l.ticked(), 1);
}

TEST(SpotTheDifferences, TheLastTrailFinishesTheLevelAndTheWinFollowsASecondLater) {
  Level l;
  // Quick taps: the trails fly at the same time.
  for (size_t i = 0; i < 4; ++i) l.Tap(Where(l, i, i % 2 ? Picture::Second : Picture::First));
  // Four taps of two frames take 8 frames, 0.16 s, so even the first trail is still in the air
  // although every difference has been found.
  EXPECT_FALSE(l.game->isFinished);
  // The first trail to land after the last tap sets the finish: the first
  // one, about half a second after the first tap (8 frames ago).
  int frames = 0;
  // The limit of one second keeps the loop from running forever if the finish never comes; the
  // assert after it then reports the failure.
  while (!l.game->isFinished && frames < kSecond) {
    EXPECT_EQ(l.ticked(), 0);
    l.Step();
    ++frames;
  }
  ASSERT_TRUE(l.game->isFinished);
  // The first tap lies 8 frames before the loop, so a flight of about 25 frames leaves some 17 for
  // the loop to count, give or take 3.
  EXPECT_NEAR(frames + 8, kSecond / 2, 3);
  EXPECT_GE(l.ticked(), 1);
  PickPoint* wrong = l.game->wrongPickPoint.get();
  EXPECT_TRUE(wrong->IsPicked()) << "the wrong-tap area stops reacting";
  EXPECT_FALSE(wrong->display->activeSelf()) << "without showing its cross";
  EXPECT_FALSE(l.game->HasEnd());
  l.Tap({-2.0f, 2.2f, 0});  // two frames
  EXPECT_FALSE(wrong->display->activeSelf());
  // With the two frames of the tap this makes 46 since the finish, short of the 50 that the win
  // waits. The 6 frames further down bring it to 52, past the second.
  l.Step(kSecond - 6);
  EXPECT_FALSE(l.game->HasEnd());
  EXPECT_EQ(l.ticked(), 4) << "the other trails have landed meanwhile";
  l.Step(6);
  EXPECT_TRUE(l.game->HasWon());
}

TEST(SpotTheDifferences, TheLevelIsNeverLostNorWonWithoutEveryDifference) {
  Level l;
  for (size_t i = 0; i < 3; ++i) l.Tap(Where(l, i, Picture::First));
  // Twenty wrong taps along the second picture, from x = -2.0 to 1.8. They must neither lose the
  // level nor stand in for the missing fourth difference.
  for (int k = 0; k < 20; ++k) l.Tap({-2.0f + 0.2f * static_cast<float>(k), -4.0f, 0});
  l.Step(30 * kSecond);
  EXPECT_FALSE(l.game->HasEnd());
  EXPECT_FALSE(l.game->isFinished);
  EXPECT_EQ(l.ticked(), 3);
}

TEST(SpotTheDifferencesHud, TheTickRowIsBoundedAndFillsInOrder) {
  Level l;
  SpotTheDifferences::HUD* hud = l.game->hud.get();
  // answers: true while ticks remain, then false; past the row nothing changes.
  const std::vector<bool> answers = {true, true, true, false, false, false};
  for (size_t k = 0; k < answers.size(); ++k) {
    EXPECT_EQ(hud->IncreaseTick(), answers[k]) << k;
    EXPECT_EQ(hud->tickID, static_cast<int>(std::min<size_t>(k + 1, 4))) << k;
    EXPECT_EQ(l.ticked(), static_cast<int>(std::min<size_t>(k + 1, 4))) << k;
  }
  // A second build keeps the row and only starts it over.
  hud->InitTicks(7);
  // Seven ticks were asked for, but the four that exist are kept; only tickID goes back to 0.
  EXPECT_EQ(hud->items.size(), 4u);
  EXPECT_EQ(hud->tickID, 0);
}

TEST(SpotTheDifferencesHud, ARowNotBuiltAnswersTrueAndChangesNothing) {
  Level l;
  SpotTheDifferences::HUD* hud = l.game->hud.get();
  // Puts the row by hand into its state before it is built. The answer is then true, the same as
  // when ticks remain, so a missing row is not taken for a full one.
  hud->tickID = -1;
  EXPECT_TRUE(hud->IncreaseTick());
  EXPECT_EQ(hud->tickID, -1);
  EXPECT_EQ(l.ticked(), 0);
}

}  // namespace

namespace {

TEST(SpotTheDifferencesContent, ALevelWithoutDifferencesIsReportedAndNeverWins) {
  testing_support::TestEngine engine(testing_support::HeadlessOptions());
  std::vector<std::string> errors;
  // The sink writes into `errors` by reference. That vector is destroyed before the engine, so the
  // sink has to be removed before the test ends, or an error logged during teardown would write to
  // a dead object.
  const int sink = platform::Log::AddSink([&errors](const platform::LogEntry& e) {
    if (e.level == platform::LogLevel::Error) errors.push_back(e.message);
  });
  auto* game = platform::GameObject::Create("game")->AddComponent<SpotTheDifferences::Game>();
  engine.Step(1, kDt);
  game->BeginGame(false);
  // Five seconds is well past the one-second delay before a win, so a win that was merely on its
  // way would show up.
  engine.Step(5 * kSecond, kDt);
  platform::Log::RemoveSink(sink);
  EXPECT_EQ(game->maxRightPick, 0);
  // Zero found out of zero needed must not count as complete.
  EXPECT_FALSE(game->HasEnd());
  bool reported = false;
  for (const std::string& e : errors) reported = reported || e.find("no differences") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
