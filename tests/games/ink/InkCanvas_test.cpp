// The colour-fill rules on shipped levels, played by tapping the picture: the
// dropper's stack (suck a coloured zone, pour the top into an empty one), the
// opening, and the taps the game must ignore.
#include "InkFixture.h"

#include <algorithm>
#include <set>

#include "games/ink/HUD.h"
#include "games/ink/SelectButton.h"
#include "minigame/helpers/HandTutorialPath.h"

namespace {

using ink_test::Level;
using platform::Vector3;

// House: sky, grass, wall, roof, door; each opens holding another's colour.
const char* const kHouse = "Ink_4";
const std::vector<int> kHouseOpening = {2, 3, 4, 1, 0};

TEST(InkStack, SuckAndPourFollowTheStack) {
  struct Step {
    int zone;
    std::vector<int> stack;  // bottom to top
    std::vector<int> held;   // -1: empty
    const char* what;
  };
  const std::vector<Step> steps = {
      {0, {2}, {-1, 3, 4, 1, 0}, "sucking a coloured zone empties it onto the stack"},
      {0, {}, {2, 3, 4, 1, 0}, "pouring it straight back restores the zone"},
      {0, {2}, {-1, 3, 4, 1, 0}, "sucked again"},
      {4, {2, 0}, {-1, 3, 4, 1, -1}, "a second suck goes on top"},
      {0, {2}, {0, 3, 4, 1, -1}, "a pour takes the top, not the bottom"},
      {2, {2, 4}, {0, 3, -1, 1, -1}, ""},
      {4, {2}, {0, 3, -1, 1, 4}, ""},
      {2, {}, {0, 3, 2, 1, 4}, "the last colour of the stack"},
      {1, {3}, {0, -1, 2, 1, 4}, ""},
      {3, {3, 1}, {0, -1, 2, -1, 4}, ""},
      {1, {3}, {0, 1, 2, -1, 4}, ""},
  };
  Level level(kHouse);
  level.Open();
  ASSERT_EQ(level.Held(), kHouseOpening);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("tap zone ") + std::to_string(s.zone) + ": " + s.what);
    level.TapZone(s.zone);
    level.Settle();
    EXPECT_EQ(level.canvas->dropColor, s.stack);
    EXPECT_EQ(level.Held(), s.held);
    // The dropper shows the stack, its top in layer 0.
    ASSERT_EQ(level.dropper->ShownLayers(), static_cast<int>(s.stack.size()));
    if (!s.stack.empty()) {
      EXPECT_EQ(level.dropper->liquidMaterials[0]->GetColor("_Color"), level.canvas->drawColors[s.stack.back()]);
    }
    EXPECT_FALSE(level.game->HasEnd());
  }
  level.TapZone(3);
  level.Settle();
  EXPECT_EQ(level.canvas->rightColorCount, 5);
  EXPECT_TRUE(level.game->HasWon()) << "every zone in its own colour wins";
}

TEST(InkStack, APourOfAnEmptyDropperPoursNothingAndFreesTheNextTap) {
  // The door opens empty: a negative colour index leaves it uncoloured.
  Level level(kHouse, [](InkGame::Game& g) { g.drawCanvas->fillMasks[4].curColorId = -1; });
  level.Open();
  ASSERT_EQ(level.Held(), (std::vector<int>{2, 3, 4, 1, -1}));
  level.TapZone(4);
  EXPECT_FALSE(level.canvas->IsFilling()) << "nothing animates";
  EXPECT_FALSE(level.game->isDrawing) << "the next tap is taken at once";
  EXPECT_EQ(level.Held()[4], -1);
  level.TapZone(0);
  EXPECT_TRUE(level.canvas->isDeFilling) << "the next tap sucks";
  level.Settle();
  EXPECT_EQ(level.canvas->dropColor, (std::vector<int>{2}));
}

TEST(InkOpening, TheShuffleNeverOpensSolved) {
  std::set<std::vector<int>> openings;
  for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Level level(kHouse, [](InkGame::Game& g) { g.drawCanvas->isShuffleColor = true; }, seed);
    level.Open();
    std::vector<int> held = level.Held();
    std::vector<int> sorted = held;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4})) << "every colour once";
    EXPECT_NE(held, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(level.game->HasEnd());
    openings.insert(held);
  }
  EXPECT_GT(openings.size(), 1u) << "the opening is drawn, not fixed";
}

TEST(InkOpening, ASingleZoneOpensInItsOwnColourAndWins) {
  Level level("Ink_1", [](InkGame::Game& g) {
    g.drawCanvas->isShuffleColor = true;
    g.drawCanvas->fillMasks.resize(1);
  });
  level.Open();
  EXPECT_EQ(level.Held(), (std::vector<int>{0}));
  EXPECT_TRUE(level.game->HasWon());
}

TEST(InkOpening, AConfiguredSolvedOpeningWinsAtOnce) {
  Level level("Ink_2", [](InkGame::Game& g) {
    for (size_t i = 0; i < g.drawCanvas->fillMasks.size(); ++i)
      g.drawCanvas->fillMasks[i].curColorId = static_cast<int>(i);
  });
  level.Open();
  EXPECT_TRUE(level.game->HasWon());
}

// Taps the game must not take: each leaves the picture, the stack, the
// dropper and the tutorial as they were.
TEST(InkTaps, IgnoredTapsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Level&)> before;  // from an opened level 1
    std::function<void(Level&)> tap;
    size_t stack;  // the stack afterwards
    int tutorial;  // the tutorial hand afterwards
  };
  const std::vector<Case> cases = {
      {"beside the picture, where the aim finds no floor", [](Level&) {},
       [](Level& l) { l.Tap(Vector3(4.3f, -0.3f, 0)); }, 0, 0},
      {"during a suck, with its tutorial step", [](Level& l) { l.TapZone(0); },
       [](Level& l) { l.TapZone(1); }, 1, 1},
      {"after the win", [](Level& l) {
         for (int z : {1, 2, 1, 2}) {
           l.TapZone(z);
           l.Settle();
         }
         ASSERT_TRUE(l.game->HasWon());
       },
       [](Level& l) { l.TapZone(0); }, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level("Ink_1");
    level.Open();
    c.before(level);
    const std::vector<int> held = level.Held();
    const Vector3 dropperAt = level.dropper->transform()->position();
    const bool animating = level.canvas->IsFilling();
    c.tap(level);
    if (!animating) {
      EXPECT_FALSE(level.canvas->IsFilling());
      EXPECT_FALSE(level.game->isDrawing);
      EXPECT_EQ(level.dropper->transform()->position(), dropperAt);
    }
    level.Settle();
    EXPECT_EQ(level.canvas->dropColor.size(), c.stack);
    EXPECT_EQ(level.game->tutorialIndex, c.tutorial);
    if (!animating) { EXPECT_EQ(level.Held(), held); }
  }
}

TEST(InkTaps, TapsWaitForTheOpeningFill) {
  Level level(kHouse);
  ASSERT_TRUE(level.canvas->IsSettingUp());
  level.TapZone(0);
  level.Open();
  level.Settle();
  EXPECT_TRUE(level.canvas->dropColor.empty());
  EXPECT_EQ(level.Held(), kHouseOpening);
}

TEST(InkTutorial, EachTapMovesTheHandOn) {
  Level level("Ink_1");
  level.Open();
  const auto& hands = level.game->tutorialPath;
  ASSERT_EQ(hands.size(), 4u);
  auto shown = [&] {
    std::vector<int> out;
    for (size_t i = 0; i < hands.size(); ++i)
      if (hands[i]->state != HandTutorialPath::STATE::HIDE) out.push_back(static_cast<int>(i));
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<int>{0}));
  int step = 0;
  for (int z : {1, 2, 1, 2}) {
    level.TapZone(z);
    level.Settle();
    ++step;
    EXPECT_EQ(level.game->tutorialIndex, step);
    EXPECT_EQ(shown(), step < 4 ? std::vector<int>{step} : std::vector<int>{}) << "after tap " << step;
  }
  EXPECT_TRUE(level.game->HasWon());
}

TEST(InkDropper, ShowsAtMostItsLayers) {
  Level level("Ink_1");
  const int layers = static_cast<int>(level.dropper->liquids.size());
  ASSERT_GT(layers, 0);
  for (int n : {0, 1, layers, layers + 4}) {
    SCOPED_TRACE("colours " + std::to_string(n));
    std::vector<platform::Color> colors;
    for (int i = 0; i < n; ++i) colors.emplace_back(i / 16.0f, 0.5f, 1.0f, 1.0f);
    level.dropper->SetColors(colors);
    EXPECT_EQ(level.dropper->ShownLayers(), std::min(n, layers));
    if (n > 0) {
      EXPECT_EQ(level.dropper->liquidMaterials[0]->GetColor("_Color"), colors.back()) << "the top in layer 0";
    }
  }
}

}  // namespace

namespace {

TEST(InkDropper, LayerZeroEmptiesWhileItPoursAndFillsWhileItSucks) {
  Level level(kHouse);
  level.Open();
  const Vector3 full = level.dropper->originalLocalScale;
  auto layer0 = [&] { return level.dropper->liquids[0]->transform()->localScale().x / full.x; };
  struct Phase {
    int zone;
    bool pour;
  };
  for (const Phase& p : std::vector<Phase>{{0, false}, {0, true}}) {
    SCOPED_TRACE(p.pour ? "pour" : "suck");
    level.TapZone(p.zone);
    std::vector<float> seen;
    while (level.canvas->IsFilling()) {
      seen.push_back(layer0());
      level.Step();
    }
    ASSERT_GE(seen.size(), 5u);
    EXPECT_TRUE(p.pour ? std::is_sorted(seen.rbegin(), seen.rend()) : std::is_sorted(seen.begin(), seen.end()))
        << "layer 0 " << (p.pour ? "shrinks" : "grows") << " steadily";
    EXPECT_NEAR(seen.front(), p.pour ? 1.0f : 0.0f, 0.05f);
    EXPECT_NEAR(seen.back(), p.pour ? 0.0f : 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(layer0(), 1.0f) << "at the end it is full size again";
  }
  EXPECT_EQ(level.dropper->ShownLayers(), 0);
}

}  // namespace

namespace {

// The HUD's colour choice in play: it sets the game's colour and the dropper's
// brush to that colour, but a pour takes the top of the stack. An empty zone
// means its colour is on the stack, so no pour ever finds the stack empty and
// the chosen colour never reaches the picture.
TEST(InkHudColour, TheChoiceSetsTheBrushButPoursTakeTheStack) {
  Level level(kHouse);
  level.Open();
  ASSERT_EQ(level.Held(), kHouseOpening);
  InkGame::HUD* hud = level.game->hud.get();
  auto choose = [&](int id) {
    if (hud && id < static_cast<int>(hud->colorButtons.size())) hud->colorButtons[static_cast<size_t>(id)]->OnClicked();
    else level.game->OnColorChanged(id);
    level.Step(10);
  };
  // Sucked: zone 1 held colour 3.
  level.TapZone(1);
  level.Settle();
  ASSERT_EQ(level.canvas->dropColor, std::vector<int>({3}));
  choose(0);
  EXPECT_EQ(level.game->colorId, 0);
  EXPECT_EQ(level.canvas->curColorId, 0);
  EXPECT_EQ(level.canvas->brushMaterial->GetColor("_Color"), level.canvas->drawColors[0]);
  // The pour into the emptied zone brings the stack's colour, not the chosen one.
  level.TapZone(1);
  level.Settle();
  EXPECT_EQ(level.Held()[1], 3);
  EXPECT_EQ(level.canvas->curColorId, 3);
}

}  // namespace
