// The progress file "game.bin": its byte layout, first start, repeatable and
// failing saves, and the 16-bit count limit (files that cannot be read:
// UnreadableProgress_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "app/AppTestUtil.h"
#include "app/ProgressFile.h"
#include "online/accounts/UserData.h"
#include "platform/core/Log.h"

using app_test::Bytes;
using app_test::StartItemHashes;

namespace {

// Pins the progress file byte by byte and checks what loading and saving do around it. The tests
// build a file with Bytes or let the application write one, then compare it with the played
// levels, cash and owned items in memory. Both hash lists are written in ascending order, which
// makes saves repeatable, and loading adds the start items and saves again. Failing saves are
// forced with a file size limit and with too many hashes; in both cases the old file must survive
// while memory keeps the new state.
class ProgressFileTest : public app_test::AppTest {
 protected:
  // Owned afterwards: the file's items and the catalogue's start items.
  std::set<LevelHash> OwnedWithStartItems(std::initializer_list<const char*> names) {
    std::set<LevelHash> out = StartItemHashes();
    for (const char* n : names) out.insert(LevelHash::Of(n));
    return out;
  }
};

// The start items in ascending hash order: guy_default (high 0x4e9f...),
// hat_cap (0x5ff1...), girl_default (0x9f04...), pin_default (0xbf79...).
Bytes& StartItems(Bytes& b) { return b.Digest("guy_default").Digest("hat_cap").Digest("girl_default").Digest("pin_default"); }

TEST_F(ProgressFileTest, SavedBytesFollowTheLayout) {
  LoadCatalogueAndProgress();
  app->GenerateLevelList({"TestWin_2", "TestWin_3", "PullThePin_1"});
  app->BeginLevel();
  app->NextLevel();  // TestWin_2
  app->NextLevel();  // TestWin_3
  app->AddCash(1234, true);

  Bytes expected;
  expected.U16(1).U16(2);
  expected.Digest("TestWin_3").Digest("TestWin_2");  // ascending: high 0x3861... before 0xf04b...
  expected.I32(1234).U16(4);
  StartItems(expected);
  EXPECT_EQ(FileBytes(), expected.data);
  // Two 16-bit fields, the 32-bit cash and the 16-bit item count make the 10 fixed bytes; each
  // hash adds 16, so this file has 106.
  EXPECT_EQ(FileBytes().size(), 10u + 16u * (2 + 4));
}

TEST_F(ProgressFileTest, HandBuiltFileIsReadAndTheStartItemsJoinIt) {
  Bytes file;
  file.U16(1).U16(2).Digest("TestWin_3").Digest("TestWin_2").I32(777).U16(1).Digest("guy_ninja");
  WriteSaveFile(file.data);
  LoadCatalogueAndProgress();

  EXPECT_EQ(app->SavedLevelHashes(), (std::set<LevelHash>{LevelHash::Of("TestWin_2"), LevelHash::Of("TestWin_3")}));
  EXPECT_EQ(app->GetCashAmount(), 777);
  EXPECT_EQ(app->SavedItemHashes(), OwnedWithStartItems({"guy_ninja"}));
  EXPECT_TRUE(app->HasShopItem(app->FindShopItemData("guy_ninja")));
  for (const ShopItemPtr& item : app->Shop().UnownedItems()) EXPECT_FALSE(app->HasShopItem(*item)) << item->name;
  // The 5 are the four start items and guy_ninja from the file.
  EXPECT_EQ(app->Shop().UnownedItems().size(), app->Shop().Items().size() - 5);
  // The start items became owned, so the file was written again with them.
  EXPECT_EQ(FileBytes().size(), 10u + 16u * (2 + 5));
}

TEST_F(ProgressFileTest, FirstStartOwnsTheStartItemsWithNoCashAndWritesTheFile) {
  // With no file the loaded cash is 0 whatever the asset held. This differs from a file that
  // stores 0, which leaves the asset's value in place.
  app->playerData->totalCash = 300;  // whatever the asset starts with
  LoadCatalogueAndProgress();

  EXPECT_TRUE(app->SavedLevelHashes().empty());
  EXPECT_EQ(app->GetCashAmount(), 0);
  EXPECT_EQ(app->SavedItemHashes(), StartItemHashes());
  Bytes expected;
  expected.U16(1).U16(0).I32(0).U16(4);
  StartItems(expected);
  EXPECT_EQ(FileBytes(), expected.data);
}

TEST_F(ProgressFileTest, OnlyACashOfAtLeastOneReplacesTheStartingValue) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 300}, {-5, 300}, {1, 1}, {900, 900}};
  for (auto [stored, expected] : cases) {
    Bytes file;
    file.U16(1).U16(0).I32(stored).U16(0);
    WriteSaveFile(file.data);
    // Set again in each round, because the round before may have left its own stored cash here.
    app->playerData->totalCash = 300;
    LoadCatalogueAndProgress();
    EXPECT_EQ(app->GetCashAmount(), expected) << "stored " << stored;
  }
}

TEST_F(ProgressFileTest, TwoSavesWithNoChangeAreByteIdentical) {
  LoadCatalogueAndProgress();
  app->GenerateLevelList(Names("L", 12));
  app->BeginLevel();
  for (int i = 0; i < 7; ++i) app->NextLevel();
  app->AddCash(42, false);
  ASSERT_TRUE(app->SaveData());
  const std::vector<uint8_t> first = FileBytes();
  ASSERT_TRUE(app->SaveData());
  EXPECT_EQ(FileBytes(), first);
}

// Lets no file grow past `bytes` while it lives; writes beyond fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so an
    // oversized write returns an error instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so no write can meet the default signal
    // action while the limit still holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(ProgressFileTest, FailedSaveKeepsTheOldFile) {
  LoadCatalogueAndProgress();
  app->GenerateLevelList(Names("L", 5));
  app->BeginLevel();
  app->NextLevel();  // 1 level + 4 items: 90 bytes
  const std::vector<uint8_t> before = FileBytes();
  ASSERT_EQ(before.size(), 90u);
  {
    FileSizeLimit limit(100);  // the next file (106 bytes) cannot be written
    platform::LogCapture cap;
    // The failure ends up in the log and does not reach the caller as an exception, so the run
    // goes on with L2 recorded in memory.
    app->NextLevel();
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[Exception Catched]"));
  }
  EXPECT_EQ(FileBytes(), before);
  for (const auto& entry : std::filesystem::directory_iterator(SaveFile().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".game.bin.tmp"), std::string::npos) << "no temporary file stays";
  // The levels are still recorded in memory; the next save writes them.
  ASSERT_TRUE(app->SaveData());
  EXPECT_EQ(FileBytes().size(), 106u);
}

TEST_F(ProgressFileTest, ASetOfMoreThan65535HashesIsNotWritten) {
  // 65,535 played levels: the most a file can hold.
  Bytes file;
  file.U16(1).U16(0xFFFF);
  // The counter is the low half and the high half is 0, so the hashes are distinct and already in
  // ascending order.
  for (uint32_t i = 0; i < 0xFFFF; ++i) file.Put(i, 8).Put(0, 8);
  file.I32(0).U16(0);
  WriteSaveFile(file.data);
  LoadCatalogueAndProgress();
  ASSERT_EQ(app->SavedLevelHashes().size(), 65535u);
  const std::vector<uint8_t> saved = FileBytes();
  EXPECT_EQ(saved.size(), 10u + 16u * (65535 + 4)) << "the start items were added and saved";

  // The hash of "Extra" is not among the made-up ones, so the level counts as unplayed and winning
  // it adds one more hash.
  app->GenerateLevelList({"Extra"});
  app->BeginLevel();
  platform::LogCapture cap;
  app->NextLevel();  // a 65,536th played level
  EXPECT_EQ(app->SavedLevelHashes().size(), 65536u);
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "Too many played levels"));
  EXPECT_EQ(FileBytes(), saved) << "the old file stays";
}

TEST(ProgressFileCodec, CountsAreLimitedTo65535PerSet) {
  std::set<LevelHash> full, over;
  for (uint64_t i = 0; i < 65535; ++i) full.insert(LevelHash(i, 1));
  over = full;
  // The high half 2 sets it apart from the others, which have 1, so the set grows to 65,536.
  over.insert(LevelHash(0, 2));
  std::string error;
  // Both sets are full at once: the limit holds for each set and not for their sum.
  EXPECT_TRUE(ProgressFile::Encode(full, 0, full).has_value());
  EXPECT_FALSE(ProgressFile::Encode({}, 0, over, &error).has_value());
  EXPECT_NE(error.find("owned items"), std::string::npos);
  EXPECT_FALSE(ProgressFile::Encode(over, 0, {}, &error).has_value());
  EXPECT_NE(error.find("played levels"), std::string::npos);
}

TEST_F(ProgressFileTest, CashAndEggChanges) {
  LoadCatalogueAndProgress();
  // Loading wrote the file, so it is removed here and its presence afterwards shows that a call
  // saved.
  ASSERT_TRUE(platform::RemoveFile(SaveFile()));
  app->AddCash(0, true);
  EXPECT_FALSE(platform::FileExists(SaveFile())) << "adding nothing neither changes nor saves";
  app->AddCash(250, false);
  EXPECT_FALSE(platform::FileExists(SaveFile()));
  // 250 - 1000 would be -750 and is held at 0.
  app->AddCash(-1000, true);
  EXPECT_EQ(app->GetCashAmount(), 0) << "never below 0";
  EXPECT_TRUE(platform::FileExists(SaveFile()));
  app->AddEgg(3, false);
  EXPECT_EQ(app->GetEggAmount(), 3);
}

TEST_F(ProgressFileTest, TheEggTotalOutlivesTheProcessEarnedAndSpent) {
  LoadCatalogueAndProgress();
  struct Case {
    int32_t change;
    int32_t total;
  } cases[] = {{3, 3}, {3, 6}, {-4, 2}, {-5, 0}};
  for (const Case& c : cases) {
    app->AddEgg(c.change, false);
    // Wipes the total in memory, so the value after InitGiftProgress must come from storage. It
    // cannot be the progress file, whose layout has no field for eggs, and it is kept even though
    // AddEgg was called with false. The last case takes 5 from 2 and stops at 0.
    app->playerData->SetEgg(0);  // a new process starts from the asset's value
    app->InitGiftProgress();
    EXPECT_EQ(app->GetEggAmount(), c.total) << c.change;
  }
}

TEST_F(ProgressFileTest, SaveShopItemDataOwnsEachItemOnce) {
  LoadCatalogueAndProgress();
  const ShopItemPtr ninja = app->FindShopItemData("guy_ninja");
  ASSERT_TRUE(ninja);
  EXPECT_FALSE(app->SaveShopItemData(nullptr, true));
  EXPECT_FALSE(app->SaveShopItemData(app->FindShopItemData("guy_default"), true)) << "a start item is owned";
  const auto sizeBefore = FileBytes().size();
  EXPECT_TRUE(app->SaveShopItemData(ninja, false));
  EXPECT_EQ(FileBytes().size(), sizeBefore) << "not saved when not asked";
  // The answer is true only when the item becomes owned by this call, so a second call gives false
  // whatever the save flag says.
  EXPECT_FALSE(app->SaveShopItemData(ninja, true));
  EXPECT_TRUE(app->HasShopItem(ninja));
  for (const ShopItemPtr& item : app->Shop().UnownedItems()) EXPECT_NE(item, ninja);
}

TEST_F(ProgressFileTest, MirrorWritesCashAndAddsOwnedNamesOnce) {
  LoadCatalogueAndProgress();
  app->SaveShopItemData(app->FindShopItemData("guy_ninja"), false);
  app->AddCash(640, false);
  LumaFox::UserData record;
  record.AddSavedItem("guy_ninja");
  record.AddSavedItem("retired_item");  // names are never removed
  app->MirrorToUserData(record);
  EXPECT_EQ(record.gem, 640);
  // Names already in the record keep their places and the missing owned ones follow, so guy_ninja
  // appears once and retired_item stays although the player does not own it.
  EXPECT_EQ(*record.savedItems, (std::vector<std::string>{"guy_ninja", "retired_item", "guy_default", "girl_default",
                                                          "pin_default", "hat_cap"}));
  // Without an account service there is no record: saving still works.
  EXPECT_EQ(app->GetUserData(), nullptr);
  EXPECT_TRUE(app->SaveData());
}

}  // namespace
