// Stars: a shown star grows the train when the character reaches it; an
// easter-egg star that is not shown is out of play and never collected.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "games/walkpaint/WalkPaintFixture.h"

namespace {

using walkpaint_test::Level;
using State = WalkPaint::Game::State;

// Inactive objects are searched too, since a hidden egg or the stars of a later layer could not be
// found otherwise. The first match wins, and an unknown name gives null.
platform::GameObject* Named(const std::string& name) {
  for (platform::Transform* t : platform::FindObjectsOfType<platform::Transform>(true))
    if (t->gameObject()->name == name) return t->gameObject();
  return nullptr;
}

TEST(WalkPaintStar, EasterEggIsCollectedOnlyWhenShown) {
  struct Case {
    bool shown;
    size_t minions;
  };
  for (const Case& k : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(k.shown ? "shown" : "hidden");
    bool caught = false;
    // Added before the level loads and removed at the end of each round, so each case counts only
    // its own messages.
    const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) {
      if (e.message.find("Catch Easter Egg") != std::string::npos) caught = true;
    });
    Level level("WalkPaint_5", k.shown);
    ASSERT_NE(level.game, nullptr);
    // Cleared after the load, so that a gift view found open at the end was opened during play.
    GameApplication::Instance()->SetShowGiftView(false);
    platform::GameObject* egg = Named("Egg Star");
    ASSERT_NE(egg, nullptr);
    // The egg belongs to the first layer the player paints.
    level.StepUntil([&] { return level.game->state == State::DRAW && level.game->paintStep == 1; }, 300);
    ASSERT_EQ(level.game->state, State::DRAW);
    level.Step();
    EXPECT_EQ(egg->activeInHierarchy(), k.shown);
    // Lay the egg at the character's feet.
    egg->transform()->SetPosition(level.character()->transform()->position());
    // No finger is down, so the character stays where the egg was laid and only the egg's own
    // state decides whether it is collected.
    level.Step(3);
    EXPECT_EQ(level.character()->minions.size(), k.minions);
    // The log message, the gift view and the extra minion must agree: all three come with a shown
    // egg and none with a hidden one.
    EXPECT_EQ(caught, k.shown);
    EXPECT_EQ(GameApplication::Instance()->IsShowGiftView(), k.shown);
    platform::Log::RemoveSink(sink);
  }
}

TEST(WalkPaintStar, StarsOfALaterLayerWaitForIt) {
  Level level("WalkPaint_3");
  ASSERT_NE(level.game, nullptr);
  level.StepUntil([&] { return level.game->state == State::DRAW; }, 200);
  ASSERT_EQ(level.game->paintStep, 0);
  platform::GameObject* later = Named("Stars 2");
  ASSERT_NE(later, nullptr);
  // The group's own flag is checked, because the group itself is switched off until its layer's
  // turn.
  EXPECT_FALSE(later->activeSelf());
  platform::GameObject* star = later->transform()->GetChild(0)->gameObject();
  // The star is moved to the character although its group is inactive, so distance cannot be what
  // keeps it from being collected.
  star->transform()->SetPosition(level.character()->transform()->position());
  level.Step(3);
  EXPECT_TRUE(level.character()->minions.empty());

  // The same move with a star of the current layer serves as the control: it does add a minion,
  // which shows that the empty train above was due to the layer and not to the placement.
  platform::GameObject* now = Named("Stars 1")->transform()->GetChild(0)->gameObject();
  now->transform()->SetPosition(level.character()->transform()->position());
  level.Step(3);
  EXPECT_EQ(level.character()->minions.size(), 1u);
}

}  // namespace
