// The per-frame item pass when an item's update removes items from the game:
// removed items are neither updated nor written back, the others are each
// updated once and keep their order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "minigame/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace platform;

namespace Removal {

class Item;

class Game : public BaseGame::Game<Game, Item> {};

std::vector<std::string>* gLog = nullptr;
std::map<std::string, Item*>* gItems = nullptr;

class Item : public BaseGame::GameItem<Game, Item> {
 public:
  std::string name_;
  std::vector<std::string> removes;  // items this one removes in its update
  void EndGame() override {
    if (gLog) gLog->push_back(name_ + ":end");
  }
  void UpdateGame(float) override {
    if (gLog) gLog->push_back(name_);
    Game* g = game.get();
    for (const auto& other : removes) g->RemoveObject((*gItems)[other]);
    removes.clear();
  }
};

}  // namespace Removal

static auto regRemovalGame = Register<Removal::Game>("Tests.RemovalGame");

namespace {

struct RemovalCase {
  const char* name;
  const char* actor;
  std::vector<std::string> removes;
  const char* flagged;  // an item flagged for deletion before the pass, or ""
  std::vector<std::string> updated;
  std::vector<std::string> listed;
};

TEST(ItemPass, AnItemsUpdateThatRemovesItemsLeavesThePassCorrect) {
  const RemovalCase cases[] = {
      {"the first removes the next", "a", {"b"}, "", {"a", "c", "d"}, {"a", "c", "d"}},
      {"the first removes itself", "a", {"a"}, "", {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"a later one removes the first", "c", {"a"}, "", {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"the first removes the last", "a", {"d"}, "", {"a", "b", "c"}, {"a", "b", "c"}},
      {"the first removes all the others", "a", {"b", "c", "d"}, "", {"a"}, {"a"}},
      {"one removes an item flagged for deletion", "a", {"c"}, "c", {"a", "b", "d"}, {"a", "b", "d"}},
      {"one removes the next after a flagged one", "b", {"c"}, "a", {"a:end", "b", "d"}, {"b", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    std::map<std::string, Removal::Item*> items;
    Removal::gLog = &log;
    Removal::gItems = &items;
    {
      testing_support::TestEngine t;
      auto* game = GameObject::Create("game")->AddComponent<Removal::Game>();
      for (const char* n : {"a", "b", "c", "d"}) {
        auto* item = GameObject::Create(n)->AddComponent<Removal::Item>();
        item->name_ = n;
        items[n] = item;
      }
      t.Step(1);
      game->BeginGame(false);
      items[c.actor]->removes = c.removes;
      if (*c.flagged) items[c.flagged]->Delete();
      game->UpdateGame(0.02f);
      EXPECT_EQ(log, c.updated);
      std::vector<std::string> listed;
      for (auto& ref : game->gameItems) listed.push_back(ref ? ref->name_ : "(none)");
      EXPECT_EQ(listed, c.listed);
      // The next pass updates exactly the listed items, once each.
      log.clear();
      game->UpdateGame(0.02f);
      EXPECT_EQ(log, c.listed);
    }
    Removal::gLog = nullptr;
    Removal::gItems = nullptr;
  }
}

}  // namespace
