// The tutorial hand: its fades, the path it traces, the pauses of a round,
// and the rounds repeating until it is dismissed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using namespace platform;
using STATE = HandTutorialPath::STATE;

namespace {

// A hand as the templates build it: the component on the root, the hand
// picture on a child (its own display node) and the points under "Points".
class HandTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;

  // The component comes back with its creation hook already run. Points are given in local space,
  // and both the Points node and the hand hang from the root, so they compare directly with
  // HandPosition. The hand member is overwritten on each call, so the accessors follow the newest
  // hand.
  HandTutorialPath* MakeHand(const std::vector<Vector3>& pathPoints, float holdTime = 0, float waitTime = 0.5f,
                             float baseSpeed = 1) {
    GameObject* root = GameObject::Create("Tutorial");
    root->SetActive(false);  // fields first, then the creation hook
    GameObject* handObject = GameObject::Create("Hand");
    handObject->transform()->SetParent(root->transform(), false);
    hand = handObject->AddComponent<SpriteRenderer>();
    // An alpha of 0.8 differs from both ends of the fade, 0 and 1, so the tests can tell that the
    // fade sets alpha outright. Green at 0.5 shows whether the tint survives.
    hand->color = Color(1, 0.5f, 0.25f, 0.8f);
    GameObject* pointsObject = GameObject::Create("Points");
    pointsObject->transform()->SetParent(root->transform(), false);
    for (size_t i = 0; i < pathPoints.size(); ++i) {
      GameObject* p = GameObject::Create("Point" + std::to_string(i));
      p->transform()->SetParent(pointsObject->transform(), false);
      p->transform()->SetLocalPosition(pathPoints[i]);
    }
    auto* tutorial = root->AddComponent<HandTutorialPath>();
    tutorial->handDisplay = hand;
    tutorial->pointsRoot = pointsObject->transform();
    tutorial->holdTime = holdTime;
    tutorial->waitTime = waitTime;
    tutorial->baseSpeed = baseSpeed;
    // Activating runs the hook with handDisplay and pointsRoot already set. The first test finds
    // the points filled in and the hand hidden without stepping a frame.
    root->SetActive(true);
    return tutorial;
  }

  bool HandShown() const { return hand->gameObject()->activeSelf(); }
  Vector3 HandPosition() const { return hand->transform()->localPosition(); }
  float HandScale() const { return hand->transform()->localScale().x; }

  // End-of-frame states over `frames` frames, consecutive repeats merged,
  // each with the number of frames it lasted.
  std::vector<std::pair<STATE, int>> Run(HandTutorialPath* tutorial, int frames, float dt) {
    std::vector<std::pair<STATE, int>> runs;
    for (int i = 0; i < frames; ++i) {
      // The state is sampled once after each frame, so one that is entered and left within a
      // single frame would not appear. At 0.05 s a frame, a hold of 0.3 s comes out as about six
      // frames of HOLD_WAIT.
      t.Step(1, dt);
      if (!runs.empty() && runs.back().first == tutorial->state)
        ++runs.back().second;
      else
        runs.push_back({tutorial->state, 1});
    }
    return runs;
  }

  SpriteRenderer* hand = nullptr;
};

// Drops the frame counts, so the order of states can be compared apart from how long each lasted.
std::vector<STATE> States(const std::vector<std::pair<STATE, int>>& runs) {
  std::vector<STATE> out;
  for (auto& r : runs) out.push_back(r.first);
  return out;
}

}  // namespace

TEST_F(HandTest, StartsHiddenWithThePointsTakenFromTheChildren) {
  auto* tutorial = MakeHand({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  EXPECT_EQ(tutorial->state, STATE::HIDE);
  EXPECT_FALSE(HandShown());
  // MakeHand leaves displayTransform unset, so the component itself must have filled it in from
  // handDisplay.
  EXPECT_EQ(tutorial->displayTransform.get(), hand->transform()) << "the hand's own node is shown and hidden";
  EXPECT_EQ(tutorial->pointCount, 3);
  EXPECT_EQ(tutorial->points, (std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
  t.Step(5);
  EXPECT_EQ(tutorial->state, STATE::HIDE) << "nothing runs until triggered";
}

TEST_F(HandTest, FadesInAtTheFirstPointFromDoubleSizeAndTransparent) {
  auto* tutorial = MakeHand({{1, 1, 0}, {3, 1, 0}});
  tutorial->TriggerTutorial();
  EXPECT_EQ(tutorial->state, STATE::FADE_IN) << "showing goes straight into the fade";
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(HandPosition(), Vector3(1, 1, 0));
  // Checked before any frame has run: the hand must not flash up opaque when it is first shown.
  EXPECT_FLOAT_EQ(hand->color.a, 0.0f);
  EXPECT_FLOAT_EQ(hand->color.g, 0.5f) << "the picture keeps its own colour";

  t.Step(1, 0.125f);  // half the fade: ease-out at 0.5 is 0.75 of the way
  EXPECT_FLOAT_EQ(hand->color.a, 0.75f);
  // The scale runs from 2 down to 1, so 0.75 of the way is 2 - 0.75 = 1.25.
  EXPECT_FLOAT_EQ(HandScale(), 1.25f);
  EXPECT_EQ(tutorial->state, STATE::FADE_IN);

  // Two steps of 0.125 s fill the 0.25 s fade exactly. Both values are exact in binary, so
  // rounding cannot leave the fade a frame short.
  t.Step(1, 0.125f);
  EXPECT_FLOAT_EQ(hand->color.a, 1.0f);
  EXPECT_FLOAT_EQ(HandScale(), 1.0f);
  EXPECT_EQ(tutorial->state, STATE::PLAYING);
}

TEST_F(HandTest, TracesEachSegmentEasedIntoItsEndPoint) {
  // Four points, segments 4 long, speed factor 1: the segment progress grows
  // by dt per frame, so each segment takes 8 frames of 0.125 s.
  auto* tutorial = MakeHand({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  tutorial->TriggerTutorial();
  // These two frames use up the fade, so the first position recorded below belongs to the first
  // frame of the path.
  t.Step(2, 0.125f);
  ASSERT_EQ(tutorial->state, STATE::PLAYING);

  std::vector<Vector3> path;
  // Three segments of 8 frames make 24. Stopping at 23 leaves the finishing frame to be checked on
  // its own.
  for (int i = 0; i < 23; ++i) {
    t.Step(1, 0.125f);
    path.push_back(HandPosition());
  }
  struct Sample {
    int frame;
    Vector3 at;
  };
  // Frame 4 is half of the first segment in time, and the ease-out turns 0.5 into 0.75, so the
  // hand is 3 of 4 units along. Frame 20 is the same moment of the third segment, which runs from
  // x = 4 to 0: 4 - 3 = 1.
  for (const Sample& s : {Sample{4, {3, 0, 0}}, Sample{8, {4, 0, 0}}, Sample{12, {4, 3, 0}}, Sample{16, {4, 4, 0}},
                          Sample{20, {1, 4, 0}}}) {
    EXPECT_EQ(path[s.frame - 1], s.at) << "frame " << s.frame;
  }
  // Within a segment every step is shorter than the one before; the next
  // segment starts fast again.
  auto step = [&](int frame) { return Vector3::Distance(path[frame - 1], path[frame - 2]); };
  // The loop starts at 3 because step(2) is the earliest step that can be measured; step(1) would
  // read before the start of path.
  for (int f = 3; f <= 8; ++f) EXPECT_LT(step(f), step(f - 1)) << "frame " << f;
  // Frame 9 opens the second segment and covers 15/64 of its 4 units, about 0.94, against about
  // 0.19 in frame 7.
  EXPECT_GT(step(9), step(7));
  EXPECT_EQ(tutorial->state, STATE::PLAYING);

  t.Step(1, 0.125f);  // the last segment is done: the hand stays where it got to
  EXPECT_EQ(tutorial->state, STATE::FADE_OUT);
  // Frame 23 was at 7/8 of the last segment, eased to 63/64, so the hand rests 0.0625 short of the
  // last point and is not snapped onto it.
  EXPECT_EQ(HandPosition(), path.back());
}

// One row of the pause table: the settings of the hand, then the states and durations expected of
// it. A row without HOLD_WAIT in its round gives holdSeconds as 0, which is what the test measures
// for a state it never saw.
struct RoundCase {
  const char* name;
  std::vector<Vector3> points;
  float holdTime, waitTime;
  std::vector<STATE> round;  // the states of one round, from the fade-in
  float holdSeconds, waitSeconds;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class HandRounds : public HandTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(HandRounds, ARoundFadesTracesRestsAndRepeats) {
  const RoundCase& c = GetParam();
  const float dt = 0.05f;
  auto* tutorial = MakeHand(c.points, c.holdTime, c.waitTime, 4);
  tutorial->TriggerTutorial();
  // 200 frames are 10 s. At speed 4 the longest round takes about 0.25 + 0.25 + 0.3 + 0.25 + 0.5 =
  // 1.55 s, so two whole rounds fit easily.
  auto runs = Run(tutorial, 200, dt);

  // Two whole rounds, the same each time.
  std::vector<STATE> expected = c.round;
  expected.insert(expected.end(), c.round.begin(), c.round.end());
  std::vector<STATE> seen = States(runs);
  // The size must be checked before the resize, which would otherwise pad a short list with
  // zero-valued states.
  ASSERT_GE(seen.size(), expected.size());
  seen.resize(expected.size());
  EXPECT_EQ(seen, expected);

  // Measures only the first run of a state, or 0 if it never occurred. States change on frame
  // boundaries, hence the slack of one frame in the checks below.
  auto seconds = [&](STATE s) {
    for (auto& r : runs)
      if (r.first == s) return static_cast<float>(r.second) * dt;
    return 0.0f;
  };
  EXPECT_NEAR(seconds(STATE::HOLD_WAIT), c.holdSeconds, dt + 1e-4f);
  EXPECT_NEAR(seconds(STATE::WAIT), c.waitSeconds, dt + 1e-4f);
  EXPECT_NEAR(seconds(STATE::FADE_IN), HandTutorialPath::FADE_TIMER, dt + 1e-4f);
}

// A single point has no segment to trace, so PLAYING is missing from those rounds, just as
// HOLD_WAIT is missing when holdTime is 0. The row names become part of the test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Pauses, HandRounds,
    ::testing::Values(
        RoundCase{"HoldAndWait", {{0, 0, 0}, {2, 0, 0}}, 0.3f, 0.5f,
                  {STATE::FADE_IN, STATE::PLAYING, STATE::HOLD_WAIT, STATE::FADE_OUT, STATE::WAIT}, 0.3f, 0.5f},
        RoundCase{"NoHoldFadesOutAtOnce", {{0, 0, 0}, {2, 0, 0}}, 0.0f, 0.5f,
                  {STATE::FADE_IN, STATE::PLAYING, STATE::FADE_OUT, STATE::WAIT}, 0.0f, 0.5f},
        RoundCase{"OnePointHolds", {{1, 2, 0}}, 0.3f, 0.5f,
                  {STATE::FADE_IN, STATE::HOLD_WAIT, STATE::FADE_OUT, STATE::WAIT}, 0.3f, 0.5f},
        RoundCase{"OnePointFadesOutAtOnce", {{1, 2, 0}}, 0.0f, 0.2f,
                  {STATE::FADE_IN, STATE::FADE_OUT, STATE::WAIT}, 0.0f, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandTest, OnePointHandNeverLeavesIt) {
  // A round takes about 0.25 + 0.1 + 0.25 + 0.1 = 0.7 s, so the 3 s below cover about four,
  // restarts included.
  auto* tutorial = MakeHand({{1, 2, 0}}, 0.1f, 0.1f);
  tutorial->TriggerTutorial();
  for (int i = 0; i < 60; ++i) {
    t.Step(1, 0.05f);
    ASSERT_EQ(HandPosition(), Vector3(1, 2, 0)) << "frame " << i;
  }
}

TEST_F(HandTest, FadesOutToDoubleSizeAndTransparentThenWaitsInvisible) {
  auto* tutorial = MakeHand({{0, 0, 0}, {1, 0, 0}});
  tutorial->TriggerTutorial();
  // Stops on the frame that enters FADE_OUT, before the fade has moved anything. The cap turns a
  // hand that never gets there into a failed assert instead of an endless loop.
  for (int i = 0; i < 100 && tutorial->state != STATE::FADE_OUT; ++i) t.Step(1, 0.125f);
  ASSERT_EQ(tutorial->state, STATE::FADE_OUT);
  EXPECT_FLOAT_EQ(hand->color.a, 1.0f);
  t.Step(1, 0.125f);
  // Half the fade is again eased to 0.75: alpha falls to 1 - 0.75 and the scale grows to 1 + 0.75.
  EXPECT_FLOAT_EQ(hand->color.a, 0.25f);
  EXPECT_FLOAT_EQ(HandScale(), 1.75f);
  t.Step(1, 0.125f);
  EXPECT_EQ(tutorial->state, STATE::WAIT);
  EXPECT_FLOAT_EQ(hand->color.a, 0.0f);
  EXPECT_FLOAT_EQ(HandScale(), 2.0f);
  EXPECT_TRUE(HandShown()) << "the display stays up between rounds; the hand is just transparent";
}

TEST_F(HandTest, DismissHidesAtAnyPointAndStopsTheRounds) {
  auto* tutorial = MakeHand({{0, 0, 0}, {2, 0, 0}}, 0.2f);
  tutorial->TriggerTutorial();
  // 0.4 s is past the 0.25 s fade and well inside the path, which takes 1 s.
  t.Step(8, 0.05f);
  ASSERT_EQ(tutorial->state, STATE::PLAYING);
  tutorial->Dismiss();
  EXPECT_EQ(tutorial->state, STATE::HIDE);
  EXPECT_FALSE(HandShown());
  Vector3 at = HandPosition();
  // 5 s would hold two rounds of about 2.2 s, so a round still running would be noticed.
  t.Step(100, 0.05f);
  EXPECT_EQ(tutorial->state, STATE::HIDE);
  EXPECT_EQ(HandPosition(), at);

  // Resuming begins a new round at the first point, not where the hand was dismissed.
  tutorial->Resume();
  EXPECT_EQ(tutorial->state, STATE::FADE_IN);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(HandPosition(), Vector3(0, 0, 0));
}

TEST_F(HandTest, TriggeringWhileRunningStartsAFreshRound) {
  const float dt = 0.0625f;  // a fade is exactly four frames
  auto* tutorial = MakeHand({{0, 0, 0}, {2, 0, 0}});
  tutorial->TriggerTutorial();
  // Four frames of fade leave six on the path, enough to move the hand clear of the first point.
  t.Step(10, dt);
  ASSERT_EQ(tutorial->state, STATE::PLAYING);
  ASSERT_NE(HandPosition(), Vector3(0, 0, 0));

  tutorial->TriggerTutorial();
  EXPECT_EQ(tutorial->state, STATE::FADE_IN);
  EXPECT_EQ(HandPosition(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(hand->color.a, 0.0f);
  t.Step(3, dt);
  EXPECT_EQ(tutorial->state, STATE::FADE_IN) << "the fresh fade lasts its full 0.25 s";
  t.Step(1, dt);
  EXPECT_EQ(tutorial->state, STATE::PLAYING);

  // Triggering in the middle of a fade-in restarts that fade too.
  tutorial->TriggerTutorial();
  t.Step(2, dt);
  tutorial->TriggerTutorial();
  // Two frames before the trigger and three after make five, more than a whole fade, so still
  // being in FADE_IN proves the progress was reset.
  t.Step(3, dt);
  EXPECT_EQ(tutorial->state, STATE::FADE_IN);
  t.Step(1, dt);
  EXPECT_EQ(tutorial->state, STATE::PLAYING);
}

TEST_F(HandTest, WithoutPointsTheHandNeverShows) {
  auto* tutorial = MakeHand({});
  tutorial->TriggerTutorial();
  t.Step(30, 0.05f);
  EXPECT_FALSE(HandShown());
}

TEST_F(HandTest, SpeedFactorShortensThePath) {
  // Two points 2 apart: the path takes 1 / baseSpeed seconds.
  for (float baseSpeed : {0.5f, 1.0f, 2.0f}) {
    auto* tutorial = MakeHand({{0, 0, 0}, {2, 0, 0}}, 0, 0.5f, baseSpeed);
    tutorial->TriggerTutorial();
    // Five frames use up the fade, so the count below covers the path alone.
    t.Step(5, 0.05f);
    ASSERT_EQ(tutorial->state, STATE::PLAYING);
    int frames = 0;
    while (tutorial->state == STATE::PLAYING && frames < 1000) {
      t.Step(1, 0.05f);
      ++frames;
    }
    EXPECT_NEAR(frames * 0.05f, 1.0f / baseSpeed, 0.05f + 1e-4f) << "baseSpeed " << baseSpeed;
    // The old hand is destroyed and a frame stepped before the next pass builds its own.
    Destroy(tutorial->gameObject());
    t.Step();
  }
}
