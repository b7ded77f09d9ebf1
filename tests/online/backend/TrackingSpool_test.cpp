// The spool "tracking.bin": the main queue written on pause in the record
// file form, deleted when the queue is empty, and read back by the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/Utils.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

using LumaFox::Utils;
using LumaFox::SDK::TrackingEvents;
using LumaFox::SDK::TrackingManager;

namespace {

// A data folder shared by several runs of the game, one engine after another.
class TrackingSpoolTest : public ::testing::Test {
 protected:
  // The folder name carries the process id and the test's name, so tests running side by side do
  // not share a spool. Clearing it here as well as in TearDown covers a run that ended before its
  // cleanup.
  void SetUp() override {
    dataDir = std::filesystem::temp_directory_path() /
              ("lumafox-spool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
  }
  platform::EngineOptions Run() const {
    platform::EngineOptions options;
    options.dataDir = dataDir;
    return options;
  }
  std::filesystem::path Spool() const { return dataDir / "tracking.bin"; }

  std::filesystem::path dataDir;
};

TEST_F(TrackingSpoolTest, PauseWritesTheQueueAndTheNextRunReadsItBack) {
  // Declared outside both scopes because it has to outlive the first engine: the second run is
  // compared with this copy.
  std::vector<LumaFox::SDK::TrackingEvent> written;
  {
    testing_support::TestEngine t(Run());
    TrackingManager* tracking = TrackingManager::Instance();
    tracking->SendEvent("loading_start");
    tracking->SendEvent("selected_age", "12");
    tracking->SendEvent("sound_mode", "normal", "user-1");
    // The pause triggers the write. The file is checked while this engine is still alive, so a
    // write at shutdown could not satisfy the test.
    t->SetPaused(true);
    ASSERT_TRUE(std::filesystem::exists(Spool()));
    std::optional<TrackingEvents> saved = Utils::LoadFile<TrackingEvents>("tracking.bin");
    ASSERT_TRUE(saved);
    written.assign(tracking->GetQueue().begin(), tracking->GetQueue().end());
    EXPECT_EQ(*saved, written) << "exactly the queue, oldest first";
    EXPECT_EQ(tracking->GetQueue().size(), 3u) << "writing keeps the queue";
  }
  {
    testing_support::TestEngine t(Run());
    TrackingManager* tracking = TrackingManager::Instance();
    tracking->SendEvent("loading_start");
    const auto& queue = tracking->GetQueue();
    // Three restored events plus the one just sent make four, with the restored ones in front.
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(std::vector(queue.begin(), queue.begin() + 3), written);
    EXPECT_EQ(queue.back().eventName, "loading_start");
    EXPECT_NE(queue.back().id, written.front().id) << "a new run, a new session";
    EXPECT_TRUE(std::filesystem::exists(Spool())) << "reading leaves the file";
  }
}

TEST_F(TrackingSpoolTest, AnUnreadableSpoolStartsAnEmptyQueue) {
  // An ofstream does not create missing folders, so without this the garbage file would not be
  // written.
  std::filesystem::create_directories(dataDir);
  std::ofstream(Spool(), std::ios::binary) << "not a record file";
  testing_support::TestEngine t(Run());
  // The capture has to stand before the first Instance() call, because the spool is read and the
  // error logged from there on.
  platform::LogCapture log;
  EXPECT_TRUE(TrackingManager::Instance()->GetQueue().empty());
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1u);
}

}  // namespace
