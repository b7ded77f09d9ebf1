// The character's train and walk: minions fill a ring of 8 before the next
// ring, the train stops at 12 while pick-ups still give their feedback, and a
// character pushed against a corner of the floor stands still and lays no paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "games/walkpaint/WalkPaintFixture.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderSystem.h"
#include "ui/sound/HapticFeedback.h"

namespace {

using platform::Vector3;
using walkpaint_test::Level;
using State = WalkPaint::Game::State;

TEST(WalkPaintCharacter, MinionsFillRingsAndStopAtTwelve) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  level.StepUntil([&] { return level.game->state == State::DRAW; }, 100);
  WalkPaint::Character* c = level.character();
  ASSERT_TRUE(c->IsActive());
  LumaFox::HapticFeedback::ClearCues();
  for (int i = 0; i < 13; ++i) c->SpawnMinion();

  struct Slot {
    float degrees, radius;
  };
  // 360 div 16 = 22 degrees apart in the second ring.
  const std::vector<Slot> slots = {{22.5f, 1}, {67.5f, 1},  {112.5f, 1}, {157.5f, 1}, {202.5f, 1}, {247.5f, 1},
                                   {292.5f, 1}, {337.5f, 1}, {22.5f, 2},  {44.5f, 2},  {66.5f, 2},  {88.5f, 2}};
  ASSERT_EQ(c->minions.size(), slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3 p = c->minions[i]->originalLocalPosition;
    EXPECT_NEAR(p.magnitude(), slots[i].radius, 1e-4f);
    float degrees = std::atan2(p.x, p.z) * 180.0f / 3.14159265f;
    if (degrees < 0) degrees += 360;
    EXPECT_NEAR(degrees, slots[i].degrees, 1e-3f);
    EXPECT_TRUE(c->minions[i]->gameObject()->activeSelf());
  }
  EXPECT_EQ(c->level, 2);
  EXPECT_EQ(c->minionCount, 4);
  const auto& cues = LumaFox::HapticFeedback::LastCues();
  EXPECT_EQ(std::count(cues.begin(), cues.end(), LumaFox::UIFeedbackType::ImpactMedium), 13);
}

// Brush stamps the canvas camera drew since the last call.
int Stamps() {
  platform::GraphicsDevice& device = platform::RenderSystem::Get()->device();
  int n = 0;
  for (const platform::RecordedCall& c : device.recorded())
    if (c.kind == platform::RecordedCall::Kind::Draw && c.shader == "Custom/Brush") ++n;
  device.ClearRecorded();
  return n;
}

TEST(WalkPaintCharacter, AtACornerTheCharacterStandsStillAndPaintsNothing) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  level.StepUntil([&] { return level.game->state == State::DRAW; }, 100);
  WalkPaint::Character* c = level.character();
  const float edge = c->LIMIT_RANGE;
  c->transform()->SetLocalPosition(Vector3(edge, edge, c->transform()->localPosition().z));
  c->MoveDirection(Vector3(1, 1, 0));  // further out: the clamped target is where it stands
  platform::RenderSystem::Get()->SetRecording(true);
  level.Step();
  Stamps();
  level.Step(5);
  EXPECT_EQ(Stamps(), 0);
  EXPECT_EQ(c->transform()->localPosition().x, edge);
  EXPECT_EQ(c->transform()->localPosition().y, edge);
  EXPECT_FALSE(c->animator->GetBool("IsWalking"));
  EXPECT_EQ(level.game->CoveredRatio(), 0.0f);

  c->MoveDirection(Vector3(-1, 0, 0));  // along the edge: it walks again
  level.Step(5);
  EXPECT_GE(Stamps(), 4);  // one stamp per step, drawn a frame later
  EXPECT_LT(c->transform()->localPosition().x, edge);
  EXPECT_TRUE(c->animator->GetBool("IsWalking"));
}

}  // namespace
