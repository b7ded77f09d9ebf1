// A level scene loaded additively: its game has run its first-run routine
// (state IDLE) by the time the routine that loaded it resumes, so BeginGame
// is never overwritten.
#include <gtest/gtest.h>

#include "minigame/Game.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"
#include "games/testwin/TestWinGame.h"

using namespace platform;
using RunState = BaseGame::BaseGame::RunState;

namespace {

class Loader : public MonoBehaviour {
 public:
  // Both fields start at WIN, which neither check expects, so a value that was never recorded
  // fails the test.
  RunState seenBeforeBegin = RunState::WIN;
  RunState afterBegin = RunState::WIN;
  bool done = false;
  // Takes the name by value: the coroutine keeps its own copy across the wait, when the caller's
  // temporary is gone.
  Routine Load(std::string name) {
    auto op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    co_await op;
    Scene* scene = op->scene.get();
    BaseGame::BaseGame* game = nullptr;
    for (GameObject* root : scene->GetRootGameObjects())
      if (!game) game = root->GetComponentInChildren<BaseGame::BaseGame>();
    // Has to be read before BeginGame, which moves the state on to RUNNING.
    seenBeforeBegin = game->runState;
    game->BeginGame(false);
    afterBegin = game->runState;
    done = true;
  }
};

TEST(LevelSceneLoad, GameIsIdleBeforeTheLoaderResumesAndStaysRunningAfterBegin) {
  testing_support::TestEngine t;
  auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
  loader->StartCoroutine(loader->Load("TestWin_2"));
  // Waits at most five frames, so a load that never finishes fails the check below instead of
  // hanging.
  for (int i = 0; i < 5 && !loader->done; ++i) t.Step(1);
  ASSERT_TRUE(loader->done);
  EXPECT_EQ(loader->seenBeforeBegin, RunState::IDLE);
  EXPECT_EQ(loader->afterBegin, RunState::RUNNING);
  // Gives the first-run routine time for its later step, which would show here if it reset the
  // state.
  t.Step(3);
  auto games = FindObjectsOfType<TestWinGame::Game>();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0]->runState, RunState::RUNNING) << "the first-run routine's second step leaves the state alone";
}

TEST(LevelSceneLoad, TestKindWinsAfterItsQuickestItem) {
  testing_support::TestEngine t;
  LogCapture cap;
  SceneManager::LoadScene("TestWin_1");
  // No win after 58 frames and a win by 63 pins it to frames 59 to 63.
  t.Step(58);
  EXPECT_FALSE(cap.Contains("WIN!"));
  t.Step(5);
  EXPECT_TRUE(cap.Contains("WIN!"));
  EXPECT_TRUE(FindObjectOfType<TestWinGame::Game>()->HasWon());
}

}  // namespace
