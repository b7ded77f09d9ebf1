#pragma once
// The game binary as a child process, for tests that must wait for something
// outside the game's own clock (a loopback reply, a request reaching a fake
// backend): the test polls for it with a wall-clock bound while the game
// runs, then stops the game (SIGTERM ends it cleanly, exit 0).
//
//   GameProcess game({"--headless", "--data-dir", dir});
//   ASSERT_TRUE(game.WaitUntil([&] { return backend.CountTo("game/config") > 0; }));
//   EXPECT_EQ(game.Stop(), 0) << game.Output();
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "lumafox_paths.h"

namespace testing_support {

class GameProcess {
 public:
  // The bound every wait of these tests gets: far above what a run needs on
  // a loaded machine, so that only a game that never gets there fails.
  static constexpr double kWallSeconds = 90.0;

  // Starts the game with `args`; stdout and stderr go to `outputFile`.
  GameProcess(const std::vector<std::string>& args, std::filesystem::path outputFile)
      : outputFile_(std::move(outputFile)) {
    std::vector<std::string> argv{LUMAFOX_GAME_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Built before the fork: the child only opens, duplicates and executes.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const std::string out = outputFile_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
      }
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
  }
  ~GameProcess() {
    if (Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // Polls `done` until it holds (true), the game ends, or `wallSeconds` of
  // real time pass (false); `done` is asked once more after the game ended.
  bool WaitUntil(const std::function<bool()>& done, double wallSeconds = kWallSeconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      if (!Running()) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  // Asks the game to end (SIGTERM) and returns its exit status (-1: killed).
  int Stop(double wallSeconds = kWallSeconds) {
    if (Running()) ::kill(pid_, SIGTERM);
    return Wait(wallSeconds);
  }

  // Waits for the game to end by itself; kills it after `wallSeconds`.
  int Wait(double wallSeconds = kWallSeconds) {
    if (!Started()) return -1;
    WaitUntil([this] { return !Running(); }, wallSeconds);
    if (Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  std::string Output() const { return Read(outputFile_); }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  bool Running() {
    if (!Started() || exited_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }

  std::filesystem::path outputFile_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

}  // namespace testing_support
