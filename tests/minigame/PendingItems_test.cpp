// Items marked for destruction but not yet freed take no further part in the
// item passes, whether they were marked before the pass or by an item earlier
// in it, through their own component or through their object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "minigame/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace platform;

namespace PendingKind {

class Item;
std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

class Game : public BaseGame::Game<Game, Item> {};

class Item : public BaseGame::GameItem<Game, Item> {
 public:
  std::string tag_;
  // Marked from this item's update: a component, or a whole object.
  Ref<Item> destroysItem;
  Ref<GameObject> destroysObject;
  void UpdateGame(float) override {
    Note(tag_ + ":update");
    if (Item* i = destroysItem.get()) platform::Destroy(i);
    if (GameObject* go = destroysObject.get()) platform::Destroy(go);
  }
  void FixedUpdateGame(float) override { Note(tag_ + ":fixed"); }
  void LateUpdateGame(float) override { Note(tag_ + ":late"); }
};

}  // namespace PendingKind

static auto regPendingGame = Register<PendingKind::Game>("Tests.PendingKindGame");

namespace {

class PendingItems : public ::testing::Test {
 protected:
  void SetUp() override {
    PendingKind::gLog = &log;
    game = GameObject::Create("game")->AddComponent<PendingKind::Game>();
    for (const char* tag : {"a", "b", "c"}) {
      auto* it = GameObject::Create(tag)->AddComponent<PendingKind::Item>();
      it->tag_ = tag;
      items.push_back(it);
    }
    t.Step(1);
    game->BeginGame(false);
    ASSERT_EQ(game->gameItems.size(), 3u);
    log.clear();
  }
  void TearDown() override { PendingKind::gLog = nullptr; }

  testing_support::TestEngine t;
  PendingKind::Game* game = nullptr;
  std::vector<PendingKind::Item*> items;
  std::vector<std::string> log;
};

TEST_F(PendingItems, MarkedBeforeThePassGetNoHooks) {
  platform::Destroy(items[1]);                 // the item itself
  platform::Destroy(items[2]->gameObject());   // its object
  game->UpdateGame(0.02f);
  game->FixedUpdateGame(0.02f);
  game->LateUpdateGame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:fixed", "a:late"}));
  t->RunDestroyPoint();
  game->UpdateGame(0.02f);
  ASSERT_EQ(game->gameItems.size(), 1u) << "the freed items leave the list";
  EXPECT_EQ(game->gameItems[0].get(), items[0]);
}

TEST_F(PendingItems, MarkedByAnEarlierItemInThePassAreSkippedInThatPass) {
  items[0]->destroysItem = items[1];
  items[0]->destroysObject = items[2]->gameObject();
  game->UpdateGame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"a:update"}));
}

TEST_F(PendingItems, InAFrameTheMarkedItemsGoQuietlyAndTheRestPlayOn) {
  items[0]->destroysItem = items[2];
  t.Step(3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "c:update"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "c:late"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "b:update"), 3);
  ASSERT_EQ(game->gameItems.size(), 2u);
}

}  // namespace
