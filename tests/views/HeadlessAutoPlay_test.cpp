// The game binary run headless and offline, from a fresh data folder: with
// --autoplay the test driver answers the age gate and plays the first level's
// recorded solution, so the run wins level 1 and goes on to level 2; without it
// nothing is answered or played, and the run stays at the age gate over level 1.
// Every fourth level of a run that has wrong moves, from the second, is lost by
// them first, then won on the retry. With --stop-at-level a run plays a stretch
// of the list and ends at the level after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/FakeBackend.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FakeBackend;
using testing_support::GameProcess;

class HeadlessAutoPlayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("lumafox-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    FakeBackend::ClearDeploymentEnvironment();  // offline: the built-in level list
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs the game to its end; the exit status and everything it printed.
  std::pair<int, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
    GameProcess game(args, dir / "output");
    const int status = game.Wait(GameProcess::kWallSeconds + 30);
    return {status, game.Output()};
  }

  static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

  fs::path dir;
};

// The second level is played through too: its pins sit off the screen's centre,
// so its solution only wins when the touches go through the level's camera,
// not the boot scene's.
TEST_F(HeadlessAutoPlayRun, WithAutoplayTheFirstLevelsAreWonByTheirSolutionsOneAfterAnother) {
  auto [status, out] = Run({"--autoplay", "--until", "Start Level PULLTHEPIN_3", "--timeout",
                            std::to_string(static_cast<int>(GameProcess::kWallSeconds))});
  ASSERT_EQ(status, 0) << out;
  const size_t first = out.find("Start Level PULLTHEPIN_1");
  const size_t played = out.find("autoplay: playing the solution of PullThePin_1");
  const size_t won = out.find("Completed Level PullThePin_1");
  const size_t second = out.find("Start Level PULLTHEPIN_2");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(played, std::string::npos) << "the level is played by its recorded solution\n" << out;
  ASSERT_NE(won, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, played);
  EXPECT_LT(played, won);
  EXPECT_LT(won, second);
  const size_t secondWon = out.find("Completed Level PullThePin_2");
  ASSERT_NE(secondWon, std::string::npos) << out;
  EXPECT_LT(second, secondWon);
  EXPECT_TRUE(Has(out, "Set Age: ")) << "the age gate is answered\n" << out;
  EXPECT_FALSE(Has(out, "ERROR: AddressSanitizer")) << out;
}

// From PullThePin_2 (the run's first level, never played wrong) the second level
// with wrong moves is PullThePin_3: its first try is lost, and the level that
// starts again is won by its solution before the run goes on. The shop visit at
// the start of the second level comes first, as in any run.
TEST_F(HeadlessAutoPlayRun, TheSecondLevelWithWrongMovesIsLostFirstThenWonOnTheRetry) {
  auto [status, out] = Run({"--autoplay", "--level", "PullThePin_2", "--until", "Start Level PULLTHEPIN_4", "--timeout",
                            std::to_string(static_cast<int>(GameProcess::kWallSeconds))});
  ASSERT_EQ(status, 0) << out;
  const size_t firstWon = out.find("Completed Level PullThePin_2");
  ASSERT_NE(firstWon, std::string::npos) << out;
  EXPECT_FALSE(Has(out, "autoplay: playing the wrong moves of PullThePin_2")) << out;
  EXPECT_LT(out.find("autoplay: playing the solution of PullThePin_2"), firstWon) << out;
  const size_t wrong = out.find("autoplay: playing the wrong moves of PullThePin_3");
  const size_t lost = out.find("autoplay: lost PullThePin_3 by its wrong moves");
  const size_t solution = out.find("autoplay: playing the solution of PullThePin_3");
  const size_t won = out.find("Completed Level PullThePin_3");
  const size_t next = out.find("Start Level PULLTHEPIN_4");
  ASSERT_NE(wrong, std::string::npos) << out;
  ASSERT_NE(lost, std::string::npos) << "the wrong moves lose the level\n" << out;
  ASSERT_NE(solution, std::string::npos) << "the retry plays the solution\n" << out;
  ASSERT_NE(won, std::string::npos) << out;
  EXPECT_LT(firstWon, wrong);
  EXPECT_LT(wrong, lost);
  EXPECT_LT(lost, solution);
  EXPECT_LT(solution, won);
  EXPECT_LT(won, next);
  EXPECT_EQ(out.find("autoplay: playing the wrong moves of ", wrong + 1), std::string::npos)
      << "the level is lost once\n" << out;
  EXPECT_EQ(out.find("Completed Level PullThePin_3", won + 1), std::string::npos) << out;
  EXPECT_TRUE(Has(out, "autoplay: the shop from the home button")) << out;
  EXPECT_FALSE(Has(out, "ERROR: AddressSanitizer")) << out;
}

// A stretch of the list: from PullThePin_1 the run wins it, takes its reward
// with one tap on the reward screen (the driver taps once a finger would land
// on the button, and never again while the screen leaves), and ends by itself
// once PullThePin_2, reached through that reward screen, shows: not won.
TEST_F(HeadlessAutoPlayRun, AStretchEndsOnceTheLevelAfterItShowsAndEachRewardScreenIsTappedOnce) {
  auto [status, out] = Run({"--autoplay", "--level", "PullThePin_1", "--stop-at-level", "PullThePin_2", "--timeout",
                            std::to_string(static_cast<int>(GameProcess::kWallSeconds))});
  ASSERT_EQ(status, 0) << out;
  const size_t won = out.find("Completed Level PullThePin_1");
  const size_t tap = out.find("autoplay: tapped the reward screen's");
  const size_t next = out.find("Start Level PULLTHEPIN_2");
  const size_t end = out.find("autoplay: the run ends at PullThePin_2,");
  ASSERT_NE(won, std::string::npos) << out;
  ASSERT_NE(tap, std::string::npos) << out;
  ASSERT_NE(next, std::string::npos) << out;
  ASSERT_NE(end, std::string::npos) << "the driver ends the run\n" << out;
  EXPECT_LT(won, tap);
  EXPECT_LT(tap, next);
  EXPECT_LT(next, end);
  EXPECT_EQ(out.find("autoplay: tapped the reward screen's", tap + 1), std::string::npos) << "one tap\n" << out;
  EXPECT_FALSE(Has(out, "Completed Level PullThePin_2")) << out;
  EXPECT_FALSE(Has(out, "autoplay: stuck")) << out;
  EXPECT_FALSE(Has(out, "ERROR: AddressSanitizer")) << out;
}

TEST_F(HeadlessAutoPlayRun, WithoutAutoplayTheRunStaysAtTheAgeGate) {
  // Twenty seconds of game time: far past the splash and the first level's start,
  // and the driver would have answered the gate after half a second.
  auto [status, out] = Run({"--seconds", "20"});
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "Start Level PULLTHEPIN_1")) << out;
  EXPECT_TRUE(Has(out, "Age: ")) << "the age gate is shown\n" << out;
  EXPECT_FALSE(Has(out, "Set Age: ")) << "nobody answered it\n" << out;
  EXPECT_FALSE(Has(out, "autoplay: ")) << "nothing was played\n" << out;
  EXPECT_FALSE(Has(out, "Completed Level ")) << out;
  EXPECT_FALSE(Has(out, "Start Level PULLTHEPIN_2")) << out;
}

}  // namespace
