// Characters in a small level: walking and turning at walls, falling and
// landing, the state machine's change rule and the contact rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/pullthepin/core/Level.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/physics2d/CapsuleCollider2D.h"

namespace core_test {
namespace {

using STATE = Character::STATE;
using PullThePinGame::Water2D::DROP_TYPE;

// The top face of the floor. The floor box is 0.5 high and centred 0.25 lower, so a character
// placed at this y starts with its feet on the ground.
constexpr float kFloorTop = -6.0f;

// Each test gets a fresh level with the floor already in it. The test adds its walls, ledges and
// characters, then calls Begin where it needs a running level. The table suites below have their
// own fixtures and lay the same floor themselves.
class Characters : public ::testing::Test {
 protected:
  Level level;
  GameObject* floor = nullptr;

  void SetUp() override { floor = level.Box("Floor", "Ground", {0.0f, kFloorTop - 0.25f}, {9.0f, 0.5f}); }
  // A wall 0.3 wide and 3 high standing on the floor. x is its centre, so Wall(2.0f) has its left
  // face at 1.85.
  GameObject* Wall(float x) { return level.Box("Wall", "Ground", {x, kFloorTop + 1.5f}, {0.3f, 3.0f}); }
  // Uses nextRotation, not the transform's own rotation. The result has x 1 when facing right, x
  // -1 when facing left and z -1 when facing the camera.
  static Vector3 Facing(const Character* c) { return c->nextRotation * Vector3::forward(); }
};

TEST_F(Characters, WalkerTurnsWithinOneStepOfBeingStoppedByAWall) {
  Wall(2.0f);
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 1.0f);
  level.Begin();
  EXPECT_EQ(c->GetState(), STATE::WALK);
  EXPECT_NEAR(Facing(c).x, 1.0f, 1e-4f);

  // -1 means not seen yet, so both values must leave it for the assertions below to pass.
  int stoppedAt = -1, turnedAt = -1;
  float lastX = c->transform()->position().x;
  for (int step = 0; step < 200 && turnedAt < 0; ++step) {
    level.t.Step();
    const float x = c->transform()->position().x;
    // The first step that gains less than 1e-4 counts as the stop. It is noted before the
    // direction is looked at, so a turn in the same step gives a difference of 0.
    if (stoppedAt < 0 && x - lastX < 1e-4f) stoppedAt = step;
    if (c->direction.x < 0) turnedAt = step;
    lastX = x;
  }
  ASSERT_GE(stoppedAt, 0);
  // Also catches a walker that never turns: turnedAt would still be -1 after the 200 steps.
  ASSERT_GE(turnedAt, stoppedAt);
  EXPECT_LE(turnedAt - stoppedAt, 1);
  // The wall's face is at 1.85, so a turn made early, in open ground, would fail here.
  EXPECT_GT(lastX, 1.5f);  // it did reach the wall
  EXPECT_NEAR(Facing(c).x, -1.0f, 1e-4f);
  // It walks away again.
  level.t.Step(10);
  EXPECT_LT(c->transform()->position().x, lastX - 0.1f);
}

TEST_F(Characters, StandingCharacterNeverTurns) {
  // The wall's face is at 0.35, 0.3 from the character's centre line. The speed of 0 is what makes
  // this character stand and not walk.
  Wall(0.5f);  // right against it
  Character* c = level.AddCharacter({0.05f, kFloorTop}, 0.0f);
  level.Begin();
  level.t.Step(60);
  EXPECT_EQ(c->GetState(), STATE::IDLE);
  EXPECT_EQ(c->direction, Vector2(1.0f, 0.0f));
  EXPECT_NEAR(Facing(c).z, -1.0f, 1e-4f);  // towards the camera
}

// The ledge's top is at y 0 and the floor's at -6, so removing the ledge gives a drop of six
// units. The watcher stands at x 3.5, clear of the ledge, and counts its own ray casts.
TEST_F(Characters, FallFromARemovedLedgeEndsOnTheFloorWithALook) {
  GameObject* ledge = level.Box("Ledge", "Ground", {0.0f, -0.25f}, {2.0f, 0.5f});
  ProbeCharacter* watcher = level.AddProbe({3.5f, kFloorTop}, ROLE::BAD_BOY, false);
  Character* c = level.AddCharacter({0.0f, 0.0f}, 0.0f);
  level.Begin();
  level.t.Step(10);
  ASSERT_EQ(c->GetState(), STATE::IDLE);
  // Taken after the level has settled, so looks made at the start don't count towards the one
  // expected from the landing.
  const int looks = watcher->rayCasts;

  ledge->SetActive(false);
  level.t.Step(2);
  EXPECT_EQ(c->GetState(), STATE::FALL);
  EXPECT_EQ(c->lastState, STATE::IDLE);
  level.t.Step(100);
  EXPECT_EQ(c->GetState(), STATE::IDLE);
  EXPECT_NEAR(c->transform()->position().y, kFloorTop, 0.02f);
  EXPECT_EQ(watcher->rayCasts, looks + 1);  // the landing let everyone look round once
}

// A nudge restarts the count of six, so the last nudge decides the landing: with {3, 7}, steps 8
// to 13 are still and the fall ends at 13. A nudge at 6 spoils the very step that would have
// landed, which gives 12.
struct LandingCase {
  std::vector<int> nudges;  // steps (after the fall began) at which the character drops a hair
  int landsAfter;           // steps after the fall began
};

// Google Test finds this overload by the argument's type and uses it to describe a failing case.
void PrintTo(const LandingCase& c, std::ostream* os) {
  *os << c.nudges.size() << " nudges, lands after " << c.landsAfter;
}

class Landing : public ::testing::TestWithParam<LandingCase> {};

// A settled character is moved down by a hair: that alone starts a fall, which
// ends after six steps in a row without descent; another hair starts the count again.
TEST_P(Landing, SixStillStepsInARowEndAFall) {
  const LandingCase c = GetParam();
  Level level;
  level.Box("Floor", "Ground", {0.0f, kFloorTop - 0.25f}, {9.0f, 0.5f});
  Character* ch = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Begin();
  // Lets the character come to rest first, so that the hair is the one descent that can start the
  // fall.
  level.t.Step(30);
  ASSERT_EQ(ch->GetState(), STATE::IDLE);
  // Lowers the character by 0.0005 and leaves x and z alone.
  auto hair = [&] {
    Vector3 p = ch->transform()->position();
    ch->transform()->SetPosition({p.x, p.y - 0.0005f, p.z});
  };
  hair();
  level.t.Step();
  // The step that starts the fall is step 0 of the table; the count of still steps begins with the
  // next one.
  ASSERT_EQ(ch->GetState(), STATE::FALL);
  int landed = -1;
  // Twenty steps leave room beyond the longest case, 13. A fall that doesn't end leaves -1, which
  // matches no row.
  for (int step = 1; step <= 20 && landed < 0; ++step) {
    // The nudge comes before the step, so the step with that number is the one that sees the
    // descent.
    if (std::find(c.nudges.begin(), c.nudges.end(), step) != c.nudges.end()) hair();
    level.t.Step();
    if (ch->GetState() == STATE::IDLE) landed = step;
  }
  EXPECT_EQ(landed, c.landsAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, Landing,
                         ::testing::Values(LandingCase{{}, 6}, LandingCase{{3}, 9}, LandingCase{{3, 7}, 13},
                                           LandingCase{{6}, 12}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores: {3, 7}
                           // becomes Nudges_3_7.
                           std::string name = "Nudges";
                           for (int n : info.param.nudges) name += "_" + std::to_string(n);
                           return info.param.nudges.empty() ? std::string("NoNudge") : name;
                         });

TEST_F(Characters, SettingTheSameStateAgainDoesNothing) {
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Begin();
  ASSERT_EQ(c->GetState(), STATE::IDLE);
  c->SetState(STATE::WIN);
  ASSERT_TRUE(c->emojiHandler);
  SpriteRenderer* bubble = c->emojiHandler->spriteRenderer.get();
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->sprite.get(), c->emojiHandler->sprites[0].get());  // in love
  EXPECT_EQ(c->lastState, STATE::IDLE);

  // Clearing the bubble leaves a mark: if the second SetState ran the state's actions again, the
  // sprite would come back. lastState would also change from IDLE to WIN.
  bubble->sprite = nullptr;
  c->SetState(STATE::WIN);
  EXPECT_EQ(bubble->sprite.get(), nullptr);
  EXPECT_EQ(c->lastState, STATE::IDLE);
}

TEST_F(Characters, SealedAndDeadCharactersIgnoreLaterStates) {
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Begin();
  // APPAL already counts as dead, though it is a different state from DEAD.
  c->SetState(STATE::APPAL);
  EXPECT_TRUE(c->IsDead());
  // The change of state is refused, so APPAL stays, but the rest of TriggerDead still runs: the
  // colliders are swapped and the layer changes.
  c->TriggerDead();
  EXPECT_EQ(c->GetState(), STATE::APPAL);
  // The death switch happens all the same.
  EXPECT_TRUE(c->deadCol->enabled());
  EXPECT_FALSE(c->groundCheckCol->enabled());
  EXPECT_EQ(c->gameObject()->layer, LayerMask::NameToLayer("Ghost"));
}

// ---------------------------------------------------------------- contacts

struct ContactCase {
  const char* name;
  DROP_TYPE drop;
  bool dies;
  // Smoke effects in use five steps after the drop appears. Lava makes one; gas kills without any.
  int smokes;
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class DropContacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(DropContacts, DropsHarmByTheirKind) {
  const ContactCase k = GetParam();
  Level level;
  level.Box("Floor", "Ground", {0.0f, kFloorTop - 0.25f}, {9.0f, 0.5f});
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Begin();
  level.t.Step(5);
  // Added after Begin, since contacts before it have no effect. The drop starts beside the body,
  // 0.35 to the right and 0.9 above the floor.
  level.Drop(k.drop, {0.35f, kFloorTop + 0.9f});
  level.t.Step(5);
  EXPECT_EQ(c->IsDead(), k.dies);
  EXPECT_EQ(c->GetState(), k.dies ? STATE::DEAD : STATE::IDLE);
  ASSERT_TRUE(level.game->smokeFXPool);
  EXPECT_EQ(static_cast<int>(level.game->smokeFXPool->activeGroup.size()), k.smokes);
}

INSTANTIATE_TEST_SUITE_P(Table, DropContacts,
                         ::testing::Values(ContactCase{"gas", DROP_TYPE::GAS, true, 0},
                                           ContactCase{"lava", DROP_TYPE::LAVA, true, 1},
                                           ContactCase{"water", DROP_TYPE::WATER, false, 0},
                                           ContactCase{"paper", DROP_TYPE::PAPER, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Characters, DeadZoneTakesTheCharacterOut) {
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Begin();
  level.t.Step(3);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  // The pit reaches from the floor's top to one unit above it, so the character is standing inside
  // it as soon as it exists. The character is switched off, not destroyed, and c can still be read
  // afterwards.
  level.Box("Pit", "DeadZone", {0.0f, kFloorTop + 0.5f}, {2.0f, 1.0f}, true);
  level.t.Step(2);
  EXPECT_FALSE(c->gameObject()->activeSelf());
}

struct MeetCase {
  const char* name;
  // Used for the bare box; the character case doesn't read it.
  const char* layer;
  bool isCharacter;
  int meetings;
};

void PrintTo(const MeetCase& c, std::ostream* os) { *os << c.name; }

class Meetings : public ::testing::TestWithParam<MeetCase> {};

// Only a character counts as met; another collider on those layers is nothing.
TEST_P(Meetings, OnlyCharactersAreMet) {
  const MeetCase k = GetParam();
  Level level;
  level.Box("Floor", "Ground", {0.0f, kFloorTop - 0.25f}, {9.0f, 0.5f});
  ProbeCharacter* probe = level.AddProbe({0.0f, kFloorTop}, ROLE::GIRL);
  level.Begin();
  level.t.Step(3);
  if (k.isCharacter) {
    level.AddProbe({0.7f, kFloorTop}, ROLE::BAD_BOY);
  } else {
    // The box stands on the floor at the same x as the other character would, so the two kinds of
    // case differ in what is met and not in where.
    level.Box("Prop", k.layer, {0.7f, kFloorTop + 0.6f}, {0.6f, 1.2f});
  }
  level.t.Step(3);
  // The count stays at 1 after three steps side by side: a lasting contact is one meeting, not one
  // per step.
  EXPECT_EQ(probe->othersMet, k.meetings);
}

INSTANTIATE_TEST_SUITE_P(Table, Meetings,
                         ::testing::Values(MeetCase{"character", "Character", true, 1},
                                           MeetCase{"bare_on_character", "Character", false, 0},
                                           MeetCase{"bare_on_item", "Item", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same pit as in the dead zone test, but Begin is never called, so the character stays active.
TEST_F(Characters, ContactsWaitForTheLevelToBegin) {
  Character* c = level.AddCharacter({0.0f, kFloorTop}, 0.0f);
  level.Box("Pit", "DeadZone", {0.0f, kFloorTop + 0.5f}, {2.0f, 1.0f}, true);
  level.t.Step(3);
  EXPECT_TRUE(c->gameObject()->activeSelf());
}

TEST_F(Characters, AGirlOnARopeHangsStillBeforeTheLevelBegins) {
  // The first level of a run waits for the start-up with its physics running.
  GameObject* rope = Instantiate(Level::Template("Prefabs/PullThePin/Pieces/RopeCharacter"), {0, 0, 0},
                                 Quaternion::identity(), level.characters);
  ASSERT_NE(rope, nullptr);
  Character* girl = rope->GetComponentInChildren<Character>();
  ASSERT_NE(girl, nullptr);
  ASSERT_TRUE(girl->IsTiedUp());
  // Taken before any step, so even a small sag in the 60 steps that follow would show.
  const float y = girl->transform()->position().y;
  level.t.Step(60);
  EXPECT_NEAR(girl->transform()->position().y, y, 1e-3f);
}

TEST_F(Characters, APortalDownIsNotAFall) {
  level.Box("Ledge", "Ground", {3.0f, -0.25f}, {2.0f, 0.5f});
  Character* c = level.AddCharacter({3.0f, 0.0f}, 0.0f);
  level.Begin();
  level.t.Step(10);
  ASSERT_EQ(c->GetState(), STATE::IDLE);
  c->TransportTo({0.0f, kFloorTop, 0.0f});
  // Three steps are too few for a fall to end, since that takes six still ones. Had the six-unit
  // move down started a fall, the state would still be FALL here.
  level.t.Step(3);
  EXPECT_EQ(c->GetState(), STATE::IDLE);
}

}  // namespace
}  // namespace core_test
