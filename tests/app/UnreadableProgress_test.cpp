// A progress file "game.bin" that cannot be read as a whole is never half
// trusted: it is kept aside under a name of its own, the log line names it,
// and the game starts as on a first start with a fresh file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTestUtil.h"
#include "app/ProgressFile.h"
#include "platform/core/Log.h"

using app_test::Bytes;
using app_test::StartItemHashes;

namespace {

// Feeds whole and damaged progress files to the application and to ProgressFile::Decode. FullFile
// builds a complete file, Cut takes its first bytes, and the table of cases spoils version, length
// and counts in turn. A case writes its bytes, loads the catalogue and the progress, then checks
// the reset state, the single file put aside, the error line and the newly written file. The files
// put aside are found by scanning the save folder, so they have to be cleared between counted
// cases.
class UnreadableProgressTest : public app_test::AppTest {
 protected:
  // The files kept aside in the data folder.
  std::vector<std::filesystem::path> KeptAside() const {
    // The order of a directory listing is unspecified, so callers must not rely on which file
    // comes first.
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile().parent_path()))
      if (entry.path().filename().string().rfind("game.bin.unreadable-", 0) == 0) out.push_back(entry.path());
    return out;
  }
  void RemoveKeptAside() const {
    // KeptAside has returned its whole list before the first removal, so the folder does not
    // change while it is being walked.
    for (const auto& p : KeptAside()) std::filesystem::remove(p);
  }
};

// 2 played levels, cash 500, 2 owned items: 74 bytes.
std::vector<uint8_t> FullFile() {
  Bytes b;
  // With 16-byte digests the fields start at these offsets: version 0, level count 2, levels 4 and
  // 20, cash 36, item count 40, items 42 and 58, end 74. The cut lengths below are built from
  // them.
  b.U16(1).U16(2).Digest("TestWin_3").Digest("TestWin_2").I32(500).U16(2).Digest("hat_crown").Digest("pin_gold");
  return b.data;
}

std::vector<uint8_t> Cut(size_t length) {
  std::vector<uint8_t> full = FullFile();
  // The length must not exceed 74, or the end iterator would pass the end of the vector.
  return {full.begin(), full.begin() + static_cast<long>(length)};
}

TEST_F(UnreadableProgressTest, IsKeptAsideLoggedByNameAndReplacedByAFreshStart) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"cut inside the version", Cut(1)},
      {"cut inside the level count", Cut(3)},
      {"cut inside the second level", Cut(4 + 16 + 8)},
      {"cut inside the cash", Cut(4 + 32 + 2)},
      {"cut inside the item count", Cut(4 + 32 + 4 + 1)},
      {"cut inside the second item", Cut(42 + 16 + 5)},
      {"a byte too many", [] {
         auto b = FullFile();
         // At 75 bytes each field can be read in full, so only a check for leftover bytes turns
         // this file down.
         b.push_back(0);
         return b;
       }()},
      {"version 0", [] {
         auto b = FullFile();
         // This is the low byte of the 16-bit version, so the change turns 1 into 0.
         b[0] = 0;
         return b;
       }()},
      {"version 2", [] {
         auto b = FullFile();
         b[0] = 2;
         return b;
       }()},
  };
  // The level count one too low: the last level's bytes are read as the cash
  // and the item count, and an item record comes out of the rest.
  {
    Bytes b;
    // The file has 42 bytes. The one counted level ends at offset 20, the cash takes 20 to 23 and
    // the item count 24 and 25, which leaves 16 bytes, just the size of one digest.
    b.U16(1).U16(1).Digest("TestWin_3").Digest("TestWin_2").I32(500).U16(0);
    cases.push_back({"level count one too low", b.data});
  }
  {
    Bytes b;
    // Three levels would need 4 + 48 = 52 bytes, but the file has only 42.
    b.U16(1).U16(3).Digest("TestWin_3").Digest("TestWin_2").I32(500).U16(0);
    cases.push_back({"level count one too high", b.data});
  }
  {
    Bytes b;
    // The one counted item ends at offset 26 of 42, so 16 bytes are left over.
    b.U16(1).U16(0).I32(500).U16(1).Digest("hat_crown").Digest("pin_gold");
    cases.push_back({"item count one too low", b.data});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left by the case before would break the count of exactly one below.
    RemoveKeptAside();
    WriteSaveFile(c.bytes);
    // A non-zero amount first, so that the 0 checked later shows a real reset.
    app->playerData->totalCash = 300;
    platform::LogCapture cap;
    LoadCatalogueAndProgress();

    EXPECT_TRUE(app->SavedLevelHashes().empty()) << "nothing of the file is trusted";
    EXPECT_EQ(app->SavedItemHashes(), StartItemHashes());
    EXPECT_EQ(app->GetCashAmount(), 0) << "as on a first start";

    const auto aside = KeptAside();
    ASSERT_EQ(aside.size(), 1u) << "the file is kept";
    EXPECT_EQ(platform::ReadFileBytes(aside[0]), c.bytes) << "byte for byte";
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[Exception Catched]"));
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, SaveFile().string() + " cannot be read"))
        << "the line names the file";
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, aside[0].string())) << "and where it went";

    // A fresh file is written, and it reads back whole.
    const ProgressFile::Contents fresh = ProgressFile::Decode(FileBytes());
    EXPECT_TRUE(fresh.readable()) << fresh.error;
    EXPECT_EQ(fresh.ownedItems, StartItemHashes());
    EXPECT_TRUE(fresh.playedLevels.empty());
  }
}

TEST_F(UnreadableProgressTest, AnEarlierFileKeptAsideIsNeverOverwritten) {
  // The lengths 5 and 7 make the two files tell apart by content, whatever their names are.
  WriteSaveFile(Cut(5));
  LoadCatalogueAndProgress();
  WriteSaveFile(Cut(7));
  LoadCatalogueAndProgress();
  const auto aside = KeptAside();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::vector<uint8_t>> contents;
  for (const auto& p : aside) contents.push_back(*platform::ReadFileBytes(p));
  EXPECT_NE(contents[0], contents[1]);
  // Either order is accepted; together with the inequality above, this proves that both files
  // survived.
  for (const auto& bytes : contents) EXPECT_TRUE(bytes == Cut(5) || bytes == Cut(7));
}

TEST_F(UnreadableProgressTest, AWholeFileIsReadAndNothingIsKeptAside) {
  WriteSaveFile(FullFile());
  platform::LogCapture cap;
  LoadCatalogueAndProgress();
  EXPECT_EQ(app->SavedLevelHashes().size(), 2u);
  EXPECT_EQ(app->GetCashAmount(), 500);
  EXPECT_TRUE(app->SavedItemHashes().count(LevelHash::Of("hat_crown")));
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_EQ(cap.Count(platform::LogLevel::Error), 0u);
}

TEST(ProgressFileDecode, ReadsAllOrNothing) {
  const ProgressFile::Contents whole = ProgressFile::Decode(FullFile());
  EXPECT_TRUE(whole.readable()) << whole.error;
  EXPECT_EQ(whole.cash, 500);
  // Lengths 0 to 73 cut inside and at the edge of each field. Cut(41) still holds both levels and
  // the cash in full, yet none of them may be handed out, and the cash stays unset instead of 0.
  for (size_t length = 0; length < FullFile().size(); ++length) {
    SCOPED_TRACE(length);
    const ProgressFile::Contents cut = ProgressFile::Decode(Cut(length));
    EXPECT_FALSE(cut.readable());
    EXPECT_TRUE(cut.playedLevels.empty());
    EXPECT_TRUE(cut.ownedItems.empty());
    EXPECT_FALSE(cut.cash.has_value());
  }
}

}  // namespace
