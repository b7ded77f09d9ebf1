// The pencil: the state requests of the game, the height it reaches at its own
// speed (both ways round: the cutting pencil and the road vehicle), and the
// walker scan that stops at the first walker out of play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/drawpath/Pencil.h"
#include "minigame/Game.h"
#include "platform/core/GameObject.h"
#include "support/TestEngine.h"

namespace PencilKind {

// Runs one pencil template in its cutting, laser and road styles against a minimal game kind
// declared here, without loading a level. MakePencil builds the pencil with round heights and
// speeds, and the tests then call its requests and UpdateGame directly, so they choose the length
// of each frame. Requests such as MoveDown change the state at once, while the height follows over
// later updates. The walker test also needs a game: its walkers must be in place before the pencil
// is set up, and its counter records the hits.
class Game;
class Item : public BaseGame::GameItem<Game, Item> {};
class Obstacle : public DrawPath::ObstacleT<Item> {};
using CutPencil = DrawPath::PencilT<Item, Obstacle, DrawPath::CutStyle>;
using LaserPencil = DrawPath::PencilT<Item, Obstacle, DrawPath::LaserCutStyle>;
using RoadPencil = DrawPath::PencilT<Item, Obstacle, DrawPath::RoadStyle>;

// Holds what the pencil takes from its game: the list of walkers and the call that reports a hit.
class Game : public BaseGame::Game<Game, Item> {
 public:
  std::vector<platform::Ref<Obstacle>> badBoys;
  // A plain count, with no change of state on a hit, so two hits in one update can be told from
  // one.
  int hits = 0;
  void TriggerHitBadBoy() { ++hits; }
};

}  // namespace PencilKind

namespace {

using platform::Vector3;
using State = PencilKind::CutPencil::State;

// Returns a pencil that is set up and hovering at upMaxDistance. A game passed in must already
// have its walkers, because the pencil takes its own copy of the list.
template <class P>
P* MakePencil(PencilKind::Game* game = nullptr) {
  auto* go = platform::GameObject::Create("Pencil");
  auto* display = platform::GameObject::Create("Display");
  display->transform()->SetParent(go->transform(), false);
  P* p = go->AddComponent<P>();
  p->display = display;
  p->upMaxDistance = 0.5f;
  p->upSpeed = 1;    // 0.5 s to lift
  p->downSpeed = 2;  // 0.25 s to lower
  // Joining the game comes before Setup, so the pencil knows its game while it is being set up.
  if (game) game->AddObject(p);
  // Position, direction and up vector: the pencil stands over (1, 0, 0) and faces along z, which
  // later checks rely on.
  p->Setup({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  return p;
}

TEST(Pencil, StateRequests) {
  struct Case {
    State from;
    State afterUp, afterDown, afterBack;
  };
  // A request for the state a pencil is in or heading for changes nothing, and one for the
  // opposite turns it round even in mid-move. MOVE_BACK accepts no request at all: it ends when
  // the pencil reaches its height.
  const std::vector<Case> cases = {
      {State::UP, State::UP, State::MOVE_DOWN, State::MOVE_BACK},
      {State::MOVE_UP, State::MOVE_UP, State::MOVE_DOWN, State::MOVE_BACK},
      {State::DOWN, State::MOVE_UP, State::DOWN, State::MOVE_BACK},
      {State::MOVE_DOWN, State::MOVE_UP, State::MOVE_DOWN, State::MOVE_BACK},
      {State::MOVE_BACK, State::MOVE_BACK, State::MOVE_BACK, State::MOVE_BACK},
  };
  testing_support::TestEngine engine;
  auto* p = MakePencil<PencilKind::CutPencil>();
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.from));
    // The start state is forced before each request, and no update runs in between, so the result
    // depends on that one request.
    p->SetState(k.from);
    p->MoveUp();
    EXPECT_EQ(p->state, k.afterUp);
    p->SetState(k.from);
    p->MoveDown();
    EXPECT_EQ(p->state, k.afterDown);
    p->SetState(k.from);
    p->MoveBack();
    EXPECT_EQ(p->state, k.afterBack);
  }
}

// Frames of 0.05 s until the pencil settles, and where it sits then.
template <class P>
void Settle(P* p, int frames) {
  // At the speeds set in MakePencil, one frame moves the height by 0.05 at upSpeed or by 0.1 at
  // downSpeed.
  for (int i = 0; i < frames; ++i) p->UpdateGame(0.05f);
}

TEST(Pencil, CuttingPencilLowersOntoThePathAndLiftsToHover) {
  testing_support::TestEngine engine;
  auto* p = MakePencil<PencilKind::CutPencil>();
  EXPECT_TRUE(p->IsUp());
  EXPECT_FLOAT_EQ(p->transform()->localPosition().y, 0.5f);
  p->MoveDown();
  Settle(p, 4);  // 0.2 s at 2 units a second: not there yet
  EXPECT_EQ(p->state, State::MOVE_DOWN);
  EXPECT_NEAR(p->transform()->localPosition().y, 0.1f, 1e-5f);
  Settle(p, 2);  // the step past the path clamps there
  EXPECT_TRUE(p->IsDown());
  EXPECT_FLOAT_EQ(p->upDistance, 0);
  p->MoveBack();
  // Backing off rises at upSpeed: nine frames give 0.45 of the 0.5, so the pencil is still on its
  // way, and the tenth completes it.
  Settle(p, 9);
  EXPECT_EQ(p->state, State::MOVE_BACK);
  Settle(p, 1);
  EXPECT_TRUE(p->IsUp());
  EXPECT_FLOAT_EQ(p->upDistance, 0.5f);
}

// In the road style the lowered state sits at upMaxDistance and the lifted one at 0, the reverse
// of the cutting pencil.
TEST(Pencil, RoadVehicleRisesWhenLowered) {
  testing_support::TestEngine engine;
  auto* p = MakePencil<PencilKind::RoadPencil>();
  EXPECT_FLOAT_EQ(p->upDistance, 0.5f);
  p->MoveDown();  // already at the top: done in the first frame
  Settle(p, 1);
  EXPECT_TRUE(p->IsDown());
  p->MoveUp();
  // MoveUp sinks the vehicle, and does so at downSpeed: four frames take 0.4 off 0.5, and the next
  // two cover the rest. At upSpeed, six frames would take off just 0.3.
  Settle(p, 4);
  EXPECT_EQ(p->state, State::MOVE_UP);
  Settle(p, 2);
  EXPECT_TRUE(p->IsUp());
  EXPECT_FLOAT_EQ(p->upDistance, 0);
}

TEST(Pencil, RotationFollowsThePathAtOnceOrTurnsTowardIt) {
  testing_support::TestEngine engine;
  auto* cut = MakePencil<PencilKind::CutPencil>();
  cut->SetTransform({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(cut->transform()->forward().x, 1, 1e-5f);
  auto* road = MakePencil<PencilKind::RoadPencil>();
  road->SetTransform({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(road->transform()->forward().z, 1, 1e-5f) << "placing does not turn the vehicle";
  // Placing the vehicle sets the direction to turn to, and the update does the turning. One short
  // frame must turn it part of the way, hence a lower and an upper bound.
  road->UpdateGame(0.02f);
  const Vector3 f = road->transform()->forward();
  EXPECT_GT(f.x, 0.1f);
  EXPECT_LT(f.x, 0.9f);
}

TEST(Pencil, LaserShowsWhileLowering) {
  testing_support::TestEngine engine;
  auto* p = MakePencil<PencilKind::LaserPencil>();
  auto* laser = platform::GameObject::Create("Laser");
  // Hidden before the pencil gets it, so that a laser seen later must have been switched on by a
  // request.
  laser->SetActive(false);
  p->lazerFX = laser;
  p->MoveUp();  // no change of state: the laser stays as it is
  EXPECT_FALSE(laser->activeSelf());
  p->MoveDown();
  EXPECT_TRUE(laser->activeSelf());
  p->MoveBack();  // backing off does not hide it
  EXPECT_TRUE(laser->activeSelf());
  // One second is more than the 0.5 s needed to back off. Without this wait the next MoveDown
  // would be ignored, since the pencil would still be in MOVE_BACK.
  Settle(p, 20);
  p->MoveDown();
  Settle(p, 20);
  // No update follows, so the laser has to go out on the request itself, not when the pencil
  // arrives at the top.
  p->MoveUp();
  EXPECT_FALSE(laser->activeSelf());
}

// A walker that is merely far away is passed over, but an inactive one ends the scan for those
// behind it. The order of the list therefore decides which walkers can knock.
TEST(Pencil, WalkerScanStopsAtTheFirstWalkerOutOfPlay) {
  struct Case {
    const char* name;
    bool firstActive;
    bool firstNear, secondNear;
    int hits;
  };
  const std::vector<Case> cases = {
      {"the near first walker knocks", true, true, false, 1},
      {"a near second walker behind a far first one knocks", true, false, true, 1},
      {"both near: both knock", true, true, true, 2},
      {"a near walker behind an inactive one is not tested", false, false, true, 0},
      {"nothing near", true, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::TestEngine engine;
    auto* game = platform::GameObject::Create("Game")->AddComponent<PencilKind::Game>();
    // The walker serves as its own display, so setting its position also moves the display.
    auto walker = [](Vector3 at) {
      auto* o = platform::GameObject::Create("Walker")->AddComponent<PencilKind::Obstacle>();
      o->transform()->SetPosition(at);
      o->display = o->transform();
      return o;
    };
    const Vector3 here(1, 0.5f, 0);  // the pencil hovers at (1, 0.5, 0)
    // A near walker is 0.05 away from the hovering pencil, and a far one at least 4 units. The
    // near positions include the hover height of 0.5.
    auto* a = walker(k.firstNear ? here + Vector3(0.05f, 0, 0) : Vector3(5, 0, 0));
    auto* b = walker(k.secondNear ? here - Vector3(0, 0, 0.05f) : Vector3(-5, 0, 0));
    // In the inactive case the first walker is also far away, so the count of 0 shows that the
    // near second one was never reached.
    a->gameObject()->SetActive(k.firstActive);
    game->badBoys = {a, b};
    auto* p = MakePencil<PencilKind::CutPencil>(game);
    ASSERT_EQ(p->badBoys.size(), 2u) << "the pencil copies the game's walkers";
    // A single update is enough, and both walkers can report a hit within it: the scan does not
    // stop after the first hit.
    p->UpdateGame(0.02f);
    EXPECT_EQ(game->hits, k.hits);
  }
}

}  // namespace
