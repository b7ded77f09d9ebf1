// Every level with an orders file beside its scene passes the explorer's coarse
// sweep: its winning orders win and every other order loses, at every gap and
// every phase of the physics step.
// The release build plays the whole coarse set of gaps (a replay costs it a few
// hundredths of a second); the sanitized debug build, at about a second a
// replay, plays one gap of it, so that the debug run still catches a level that
// breaks while the release run proves every gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;

fs::path ScenesDir() { return fs::path(LUMAFOX_SOURCE_DIR) / "resources/Scenes"; }

std::vector<std::string> Levels() {
  std::vector<std::string> out;
  const std::string suffix = ".orders.json";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ScenesDir(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(name.substr(0, name.size() - suffix.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

#ifdef NDEBUG
const char* const kSweep = "--sweep ci";
const char* const kGapsLine = "gaps 6 7 9 10 12 14 17 20 31 60 121 240, phases 0..5:";
#else
const char* const kSweep = "--gaps 60";
const char* const kGapsLine = "gaps 60:";
#endif

class LevelOrders : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelOrders, EndAsExpectedAtEveryGap) {
  const std::string level = GetParam();
  const fs::path orders = ScenesDir() / (level + ".orders.json");
  const std::string cmd = std::string("\"") + LUMAFOX_EXPLORER_BINARY + "\" " + kSweep + " --level " + level +
                          " --orders \"" + orders.string() + "\" 2>/dev/null";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) report.append(buf, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << report;
  // The report is the test's output either way: CI shows it for every level.
  std::printf("%s", report.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << report;
  EXPECT_NE(report.find(kGapsLine), std::string::npos) << "the sweep this build promises\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelOrders, ::testing::ValuesIn(Levels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelOrders);

}  // namespace
