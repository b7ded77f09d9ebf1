// The framework every puzzle kind stands on: run states, the item pass with
// in-place compaction, pointer routing and the template cache.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "minigame/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace platform;
using RunState = BaseGame::BaseGame::RunState;

namespace Kind {

// Declared ahead because Game's base takes Item as a template argument and Item's base takes Game.
class Item;
// The hooks have no other way to reach the running test's log. The fixture sets this in SetUp and
// clears it in TearDown, and Note drops entries while it is null.
std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

class Game : public BaseGame::Game<Game, Item> {
 public:
  int downs = 0;
  void ProcessPointerDown(PointerEventData*) override { ++downs; }
};

// Logs each hook as tag:hook, so a test can compare whole passes by order. The two flags let an
// update win the game or add an item in the middle of a pass.
class Item : public BaseGame::GameItem<Game, Item> {
 public:
  std::string tag_;
  bool winInUpdate = false;
  bool spawnInUpdate = false;
  // Starts true, so false can only come from an EndGame that ran with no game attached.
  bool endSawGame = true;
  void BeginGame() override {
    GameItem::BeginGame();
    Note(tag_ + ":begin");
  }
  void EndGame() override {
    endSawGame = static_cast<bool>(game);
    Note(tag_ + ":end");
  }
  void UpdateGame(float) override {
    Note(tag_ + ":update");
    if (winInUpdate) SetWin();
    if (spawnInUpdate) {
      // Cleared first, so one request spawns a single item, not one per frame.
      spawnInUpdate = false;
      auto* go = GameObject::Create("spawned");
      auto* it = go->AddComponent<Item>();
      // Tagged before AddObject, so hooks that follow from the add log under the right name.
      it->tag_ = "spawned";
      game->AddObject(it);
    }
  }
  void FixedUpdateGame(float) override { Note(tag_ + ":fixed"); }
  void LateUpdateGame(float) override { Note(tag_ + ":late"); }
};

}  // namespace Kind

static auto regGame = Register<Kind::Game>("Tests.KindGame");

namespace {

// Holds the log but no engine: each test creates its own before calling MakeItem or MakeGame, as
// one needs a fresh engine per row and another needs special options.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { Kind::gLog = &log; }
  void TearDown() override { Kind::gLog = nullptr; }

  // Only creates the item; it joins the game's list when BeginGame collects it.
  Kind::Item* MakeItem(const std::string& tag) {
    auto* it = GameObject::Create(tag)->AddComponent<Kind::Item>();
    it->tag_ = tag;
    return it;
  }
  Kind::Game* MakeGame() { return GameObject::Create("game")->AddComponent<Kind::Game>(); }
  std::vector<std::string> log;
};

TEST_F(FrameworkTest, RunStateTable) {
  struct Case {
    const char* name;
    bool begin;
    int first;   // 0 none, 1 win, 2 lose
    int second;  // applied after the first
    RunState expect;
  };
  const Case cases[] = {
      {"win while running", true, 1, 0, RunState::WIN},
      {"lose while running", true, 2, 0, RunState::LOSE},
      {"lose after win changes nothing", true, 1, 2, RunState::WIN},
      {"win after lose changes nothing", true, 2, 1, RunState::LOSE},
      {"win while idle does nothing", false, 1, 0, RunState::IDLE},
      {"lose while idle does nothing", false, 2, 0, RunState::IDLE},
  };
  for (const auto& c : cases) {
    testing_support::TestEngine t;
    Kind::Game* g = MakeGame();
    // WIN is the zero value, so a game that has not yet had a frame already counts as ended.
    EXPECT_EQ(g->runState, RunState::WIN) << "a fresh component reads as the zero value";
    EXPECT_TRUE(g->HasEnd());
    // The first frame brings the game to IDLE. The tests here step once before BeginGame for that
    // reason.
    t.Step(1);
    ASSERT_EQ(g->runState, RunState::IDLE) << c.name;
    if (c.begin) g->BeginGame(false);
    // Zero matches neither branch. The row {1, 2} calls SetWin, then SetLose, and must stay at
    // WIN.
    for (int op : {c.first, c.second}) {
      if (op == 1) g->SetWin();
      if (op == 2) g->SetLose();
    }
    EXPECT_EQ(g->runState, c.expect) << c.name;
  }
}

TEST_F(FrameworkTest, WinningInsideThePassFinishesThePassThenNothingTicks) {
  testing_support::TestEngine t;
  Kind::Game* g = MakeGame();
  Kind::Item* a = MakeItem("a");
  Kind::Item* b = MakeItem("b");
  a->winInUpdate = true;
  t.Step(1);
  g->BeginGame(false);  // collects a, then b
  log.clear();
  t.Step(1, 0.02f);
  // a wins in its update; b still gets its update in that pass.
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:update"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "b:update"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:late"), 0) << "late hooks stop once the game has ended";
  EXPECT_TRUE(g->HasWon());
  log.clear();
  // Two more frames must log nothing, not even an update.
  t.Step(2);
  EXPECT_TRUE(log.empty());
  (void)b;
}

TEST_F(FrameworkTest, FlaggedItemsGetNoPhysicsOrLateHookAndLeaveInTheNextPass) {
  testing_support::TestEngine t;
  Kind::Game* g = MakeGame();
  Kind::Item* a = MakeItem("a");
  Kind::Item* b = MakeItem("b");
  t.Step(1);
  g->BeginGame(false);
  // Taken while the object is alive, to show at the end that it was really freed.
  Ref<GameObject> aObject = a->gameObject();
  a->Delete();
  log.clear();
  // The passes are called directly, not through Step, so each can be checked alone.
  g->FixedUpdateGame(0.02f);
  g->LateUpdateGame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"b:fixed", "b:late"}));
  EXPECT_EQ(g->gameItems.size(), 2u) << "still listed until the frame pass";
  log.clear();
  g->UpdateGame(0.02f);
  // The frame pass ends a in its place in the list instead of updating it, then goes on to b.
  EXPECT_EQ(log, (std::vector<std::string>{"a:end", "b:update"}));
  EXPECT_FALSE(a->endSawGame) << "detached before its EndGame";
  ASSERT_EQ(g->gameItems.size(), 1u);
  EXPECT_EQ(g->gameItems[0].get(), b);
  // Until this point a is out of the list but not freed, which is why endSawGame could still be
  // read above.
  t->RunDestroyPoint();
  EXPECT_FALSE(aObject);
}

TEST_F(FrameworkTest, ItemsSpawnedDuringThePassStartUpdatingNextFrame) {
  testing_support::TestEngine t;
  Kind::Game* g = MakeGame();
  Kind::Item* a = MakeItem("a");
  Kind::Item* b = MakeItem("b");
  a->spawnInUpdate = true;
  b->Delete();  // forces a compaction in the same pass
  t.Step(1);
  g->BeginGame(false);
  // Flagged again after BeginGame, so b is sure to be marked when the pass starts.
  b->Delete();
  log.clear();
  // The list goes from a, b to a, b, spawned during a's update; dropping b then moves spawned from
  // index 2 to index 1.
  g->UpdateGame(0.02f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "spawned:update"), 0);
  ASSERT_EQ(g->gameItems.size(), 2u);
  EXPECT_EQ(g->gameItems[0].get(), a);
  EXPECT_EQ(g->gameItems[1]->tag_, "spawned") << "appended items move down behind the survivors";
  log.clear();
  g->UpdateGame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "spawned:update"}));
}

TEST_F(FrameworkTest, AddingAListedItemBeginsItAgainButListsItOnce) {
  testing_support::TestEngine t;
  Kind::Game* g = MakeGame();
  Kind::Item* a = MakeItem("a");
  t.Step(1);
  g->BeginGame(false);
  a->Delete();
  // Adding a flagged item again takes the deletion flag off and leaves a single entry in the list.
  g->AddObject(a);
  EXPECT_FALSE(a->IsDeleted());
  EXPECT_EQ(g->gameItems.size(), 1u);
  // RemoveObject takes effect at once, with no frame pass needed.
  g->RemoveObject(a);
  EXPECT_TRUE(g->gameItems.empty());
  // A detached item reports an end and ignores win and lose.
  EXPECT_TRUE(a->HasEnd());
  a->SetWin();
  EXPECT_EQ(g->runState, RunState::RUNNING);
}

TEST_F(FrameworkTest, PointerInputReachesTheGameOnlyOnceBegunAndOnlyAsPointerData) {
  testing_support::TestEngine t;
  Kind::Game* g = MakeGame();
  PointerEventData pointer;
  BaseEventData general;
  // The run state reads WIN here just as it does after SetWin below, yet this press is ignored and
  // that one counts: having begun decides, not the run state.
  g->OnPointerDown(&pointer);
  EXPECT_EQ(g->downs, 0);
  t.Step(1);
  g->BeginGame(false);
  g->OnPointerDown(&general);
  EXPECT_EQ(g->downs, 0);
  // Through a content binding, as a level's touch surface calls it.
  EventBinding binding{Ref<Object>(g), "OnPointerDown", Json()};
  binding.Invoke(static_cast<EventDataBase*>(&pointer));
  EXPECT_EQ(g->downs, 1);
  g->SetWin();
  g->OnPointerDown(&pointer);
  EXPECT_EQ(g->downs, 2) << "input keeps flowing after the end";
}

TEST_F(FrameworkTest, TemplateCacheRemembersAbsences) {
  // The process id keeps test runs at the same time out of each other's directory.
  auto res = std::filesystem::temp_directory_path() / ("lumafox-prefabs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(res / "Prefabs" / "Kind");
  std::ofstream(res / "Prefabs" / "Kind" / "Box.prefab.json") << R"({"name": "Box", "components": [{"$type": "Tests.KindItem"}]})";
  EngineOptions o;
  o.resourcesDir = res;
  {
    testing_support::TestEngine t(o);
    Kind::Game* g = MakeGame();
    g->SetPrefabPath("Prefabs/Kind");
    EXPECT_NE(g->GetPrefab("Box"), nullptr);
    LogCapture cap;
    // This miss is what gets cached. The file must be written after it, or the lookup would simply
    // find the template.
    EXPECT_EQ(g->GetPrefab("Late"), nullptr);
    // The file appears afterwards: the cached absence still answers.
    std::ofstream(res / "Prefabs" / "Kind" / "Late.prefab.json") << R"({"name": "Late"})";
    EXPECT_EQ(g->GetPrefab("Late"), nullptr);
    t.Step(1);
    g->BeginGame(false);
    Kind::Item* spawned = g->SpawnItem<Kind::Item>("Box", Vector3(1, 2, 0), Quaternion::identity(), nullptr);
    ASSERT_NE(spawned, nullptr);
    // A spawned item is listed right away, at the end, without another BeginGame.
    EXPECT_EQ(g->gameItems.back().get(), spawned);
    EXPECT_TRUE(spawned->transform()->position() == Vector3(1, 2, 0));
    EXPECT_EQ(g->SpawnItem<Kind::Item>("Missing", nullptr), nullptr);
    EXPECT_TRUE(cap.Contains("Level data is faulty"));
  }
  // Runs after the inner scope has closed, so the engine is gone before its resource directory is.
  std::filesystem::remove_all(res);
}

}  // namespace

// The Box template names its component by this string, so the name here and in the JSON must
// agree.
static auto regItem = Register<Kind::Item>("Tests.KindItem");
