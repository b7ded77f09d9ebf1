// Drops: which kinds destroy each other on contact, and a drop's death
// reported exactly once whether it burns, falls into a dead zone, or both.
#include <algorithm>

#include "LiquidsFixture.h"
#include "foundation/pool/ParticleSystemLifeCheck.h"
#include "ui/sound/HapticFeedback.h"

namespace liquids_test {
namespace {

// The first test loops over this list twice, once for the left drop and once for the right, which
// gives 16 ordered pairs, same-kind pairs included.
constexpr DROP_TYPE kKinds[] = {DROP_TYPE::WATER, DROP_TYPE::LAVA, DROP_TYPE::PAPER, DROP_TYPE::GAS};

class Drops : public LiquidsFixture {
 protected:
  void SetUp() override {
    MakeGame();
    // MakeGame adds a bare Game component instead of loading a template, so the smoke effect has
    // to be assigned by hand.
    game->smokeFXPrefab = platform::Resources::Load<platform::Prefab>("Prefabs/PullThePin/Core/SmokeFX");
    game->BeginGame(false);
  }
  // The smoke effects playing now, from the game's pool.
  std::vector<Vector3> SmokeAt() const {
    std::vector<Vector3> out;
    // Pooled effects sit below the game object. The active check leaves out those waiting in the
    // pool, so the result depends on the moment of the call.
    for (auto* fx : game->GetComponentsInChildren<LumaFox::ParticleSystemLifeCheck>())
      if (fx->gameObject()->activeInHierarchy() && fx->gameObject()->name.find("Smoke") != std::string::npos)
        out.push_back(fx->transform()->position());
    return out;
  }
};

TEST_F(Drops, KindsThatReactDestroyEachOtherAndTheOthersMeetUnharmed) {
  // Water quenches lava, both soak paper, gas passes everything.
  auto reacts = [](DROP_TYPE a, DROP_TYPE b) {
    // Matches in either order: lava on the left and water on the right still fits pair(WATER,
    // LAVA). Two drops of the same kind fit none of the three pairs.
    auto pair = [&](DROP_TYPE x, DROP_TYPE y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(DROP_TYPE::WATER, DROP_TYPE::LAVA) || pair(DROP_TYPE::WATER, DROP_TYPE::PAPER) ||
           pair(DROP_TYPE::LAVA, DROP_TYPE::PAPER);
  };
  struct Meeting {
    DROP_TYPE left = DROP_TYPE::WATER, right = DROP_TYPE::WATER;
    platform::Ref<DropItem> a, b;
    int deaths = 0;
    float closest = 1e9f;
  };
  // Meetings stand 5 apart from x = -40 to 35, and the drops of one start 0.8 apart. Closing at 4
  // per second they need at most about 10 of the 40 frames, and neighbouring meetings stay out of
  // reach.
  std::vector<Meeting> meetings;
  // Every ordered pair at once, far apart, the two drops floating towards each other.
  float x = -40.0f;
  for (DROP_TYPE l : kKinds)
    for (DROP_TYPE r : kKinds) {
      Meeting m;
      m.left = l;
      m.right = r;
      DropItem* a = Drop(l, {x - 0.4f, 0.0f});
      DropItem* b = Drop(r, {x + 0.4f, 0.0f});
      ASSERT_TRUE(a && b);
      // Without gravity both drops stay on the line y = 0 and run into each other.
      for (DropItem* d : {a, b}) d->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
      a->GetComponent<platform::Rigidbody2D>()->SetVelocity({2.0f, 0.0f});
      b->GetComponent<platform::Rigidbody2D>()->SetVelocity({-2.0f, 0.0f});
      m.a = a;
      m.b = b;
      meetings.push_back(m);
      x += 5.0f;
    }
  // Subscribed in a second loop because the handlers keep a reference to the meeting: a later
  // push_back could move the vector's elements and leave it dangling.
  for (Meeting& m : meetings) {
    m.a->itemDeadEvent += [&m] { ++m.deaths; };
    m.b->itemDeadEvent += [&m] { ++m.deaths; };
  }
  LumaFox::HapticFeedback::ClearCues();
  for (int frame = 0; frame < 40; ++frame) {
    for (Meeting& m : meetings)
      if (m.a && m.b)
        m.closest = std::min(m.closest, Vector3::Distance(m.a->transform()->position(), m.b->transform()->position()));
    Step();
  }

  int reacting = 0;
  for (const Meeting& m : meetings) {
    SCOPED_TRACE(std::string(KindName(m.left)) + " meets " + KindName(m.right));
    const bool expected = reacts(m.left, m.right);
    EXPECT_EQ(!m.a, expected) << "left drop destroyed";
    EXPECT_EQ(!m.b, expected) << "right drop destroyed";
    // Both drops share one counter, so a reacting pair must give exactly 2; a death reported twice
    // would give 3.
    EXPECT_EQ(m.deaths, expected ? 2 : 0) << "deaths reported";
    if (!expected) {
      // Guards against an empty pass: two drops that missed each other would also survive.
      EXPECT_LT(m.closest, 0.3f) << "the drops did meet";
    }
    reacting += expected ? 1 : 0;
  }
  const auto& cues = LumaFox::HapticFeedback::LastCues();
  // Six of the 16 ordered pairs react, so 12 light cues are expected.
  EXPECT_EQ(std::count(cues.begin(), cues.end(), LumaFox::UIFeedbackType::ImpactLight), 2 * reacting)
      << "a light haptic for each burned drop";
}

TEST_F(Drops, LavaAndWaterThatMeetGoUpInSmoke) {
  DropItem* lava = Drop(DROP_TYPE::LAVA, {0.0f, 0.0f});
  DropItem* water = Drop(DROP_TYPE::WATER, {0.0f, 1.0f});
  ASSERT_TRUE(lava && water);
  lava->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
  platform::Ref<DropItem> a = lava, b = water;
  LumaFox::HapticFeedback::ClearCues();
  // Stops on the first frame that lacks either drop. Both must be gone by then, and the smoke is
  // looked up while it still plays.
  for (int frame = 0; frame < 50 && a && b; ++frame) Step();
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  std::vector<Vector3> smoke = SmokeAt();
  ASSERT_EQ(smoke.size(), 2u) << "one puff for each drop";
  for (const Vector3& p : smoke) EXPECT_LT(Vector3::Distance(p, Vector3(0.0f, 0.13f, 0.0f)), 0.3f) << "where they met";
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues(),
            (std::vector<LumaFox::UIFeedbackType>{LumaFox::UIFeedbackType::ImpactLight, LumaFox::UIFeedbackType::ImpactLight}));
}

TEST_F(Drops, EachDropReportsItsDeathOnce) {
  // Covers y from -6 to -4, so a drop made at the origin starts outside it and has to fall in.
  GameObject* zone = DeadZone({0.0f, -5.0f}, {20.0f, 2.0f});
  ASSERT_NE(zone, nullptr);
  struct Case {
    const char* name;
    DROP_TYPE kind;
    bool burnFirst;  // burned (as by a reaction) before it reaches the dead zone
    bool burnTwice;
  };
  const Case cases[] = {
      {"water falls into a dead zone", DROP_TYPE::WATER, false, false},
      {"paper falls into a dead zone", DROP_TYPE::PAPER, false, false},
      {"burned lava then touches a dead zone", DROP_TYPE::LAVA, true, false},
      {"burned water then touches a dead zone", DROP_TYPE::WATER, true, false},
      {"a drop burned twice", DROP_TYPE::PAPER, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropItem* drop = Drop(c.kind, {0.0f, 0.0f});
    ASSERT_NE(drop, nullptr);
    int deaths = 0;
    drop->itemDeadEvent += [&deaths] { ++deaths; };
    platform::Ref<DropItem> ref = drop;
    if (c.burnFirst) {
      // The death is reported inside the call, before any frame runs, and a second burn must leave
      // the count at 1.
      drop->SelfBurned();
      if (c.burnTwice) drop->SelfBurned();
      EXPECT_EQ(deaths, 1);
      // Into the dead zone before the game clears the burned drop away.
      drop->transform()->SetPosition(Vector3(0.0f, -5.0f, 0.0f));
    }
    Step(60);
    EXPECT_FALSE(ref) << "the drop is gone";
    EXPECT_EQ(deaths, 1);
  }
}

}  // namespace
}  // namespace liquids_test
