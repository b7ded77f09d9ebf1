/*
 * Exercises the typed key-value store both in memory and on a file. Values go in through one store
 * and are read back through another opened on the same path, so a passing check proves what the
 * file holds and not just what the first object remembers. Changes stay in the store until a flush
 * or its destructor writes them, and several tests depend on scopes or reset calls to trigger that
 * last write. The closing tests cover damaged files and unusable paths, where opening still
 * returns a working store.
 */
#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "TempFolder.h"

namespace platform {
namespace {

using testing::TempFolder;

// A key holds one value with one type. Asking with another type's getter gives the caller's
// default, with no conversion: the integer 42 read as a string comes back as "def".
TEST(KeyValueStoreTest, TypedValuesAnswerOnlyTheirOwnGetter) {
  auto store = KeyValueStore::InMemory();
  store->SetString("s", "text");
  store->SetInt("i", 42);
  store->SetFloat("f", 0.5f);

  struct Case {
    const char* key;
    std::string asString;
    int32_t asInt;
    float asFloat;
  };
  // Defaults used below: "def", -1, -1.5f.
  const Case cases[] = {
      {"s", "text", -1, -1.5f},
      {"i", "def", 42, -1.5f},
      {"f", "def", -1, 0.5f},
      {"missing", "def", -1, -1.5f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store->GetString(c.key, "def"), c.asString) << c.key;
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(store->GetFloat(c.key, -1.5f), c.asFloat) << c.key;
  }
  // Without an explicit default, the getters fall back to an empty string or zero.
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetFloat("missing"), 0.0f);

  // Setting another type replaces the value and its type.
  store->SetInt("s", 7);
  EXPECT_EQ(store->GetString("s", "def"), "def");
  EXPECT_EQ(store->GetInt("s"), 7);
  EXPECT_FALSE(store->IsPersistent());
}

TEST(KeyValueStoreTest, DeleteAndDeleteAll) {
  auto store = KeyValueStore::InMemory();
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->Delete("a");
  // Deleting a key that was never set has to be harmless.
  store->Delete("never-set");
  EXPECT_FALSE(store->Contains("a"));
  EXPECT_TRUE(store->Contains("b"));
  store->DeleteAll();
  EXPECT_FALSE(store->Contains("b"));
  EXPECT_TRUE(store->Keys().empty());
}

TEST(KeyValueStoreTest, FlushedValuesSurviveReopening) {
  TempFolder dir;
  const auto file = dir / "nested/folder/prefs.db";
  // Quotes, a semicolon and a comment marker would break or alter a statement built by pasting the
  // key into SQL text.
  const std::string awkwardKey = "it's \"x\"; DROP TABLE key_values; --";
  {
    auto store = KeyValueStore::OpenFile(file);
    ASSERT_TRUE(store->IsPersistent());
    // The explicit length of 15 keeps the embedded zero and what follows it: 4 + 1 + 5 + 1 + 4
    // characters. Built from the literal alone, the string would stop after "break".
    store->SetString(awkwardKey, std::string("line\nbreak\0zero", 15));
    store->SetString("", "empty key");
    store->SetInt("max", INT32_MAX);
    store->SetInt("min", INT32_MIN);
    store->SetFloat("tenth", 0.1f);
    // Smaller than the least normal float, so it also checks that subnormal values come back
    // unchanged.
    store->SetFloat("tiny", 1e-38f);
    store->SetInt("gone", 5);
    // The key has to be in the file before it is deleted; otherwise the second flush would have no
    // stored entry to remove.
    store->Flush();
    store->Delete("gone");
    store->Flush();
    EXPECT_FALSE(store->HasUnflushedChanges());
  }
  auto again = KeyValueStore::OpenFile(file);
  EXPECT_EQ(again->GetString(awkwardKey), std::string("line\nbreak\0zero", 15));
  EXPECT_EQ(again->GetString(""), "empty key");
  EXPECT_EQ(again->GetInt("max"), INT32_MAX);
  EXPECT_EQ(again->GetInt("min"), INT32_MIN);
  EXPECT_EQ(again->GetFloat("tenth"), 0.1f);
  EXPECT_EQ(again->GetFloat("tiny"), 1e-38f);
  EXPECT_EQ(again->GetString("max", "def"), "def");  // types survive too
  EXPECT_FALSE(again->Contains("gone"));
  // Six of the seven keys remain, the empty one included; only "gone" is missing.
  EXPECT_EQ(again->Keys().size(), 6u);
}

TEST(KeyValueStoreTest, UnflushedChangesReachTheFileOnlyWithFlushOrDestruction) {
  TempFolder dir;
  const auto file = dir / "prefs.db";
  auto writer = KeyValueStore::OpenFile(file);
  writer->SetInt("level", 3);
  writer->Flush();
  writer->SetInt("level", 4);
  writer->SetString("name", "late");
  EXPECT_TRUE(writer->HasUnflushedChanges());

  // These stores are opened while the writer is still alive with pending changes, so they see the
  // last flushed state: level 3 and no name.
  EXPECT_EQ(KeyValueStore::OpenFile(file)->GetInt("level"), 3);
  EXPECT_FALSE(KeyValueStore::OpenFile(file)->Contains("name"));

  writer.reset();  // the destructor flushes
  auto reader = KeyValueStore::OpenFile(file);
  EXPECT_EQ(reader->GetInt("level"), 4);
  EXPECT_EQ(reader->GetString("name"), "late");
}

TEST(KeyValueStoreTest, DeleteAllThenSetIsWhatTheFileKeeps) {
  TempFolder dir;
  const auto file = dir / "prefs.db";
  {
    auto store = KeyValueStore::OpenFile(file);
    store->SetInt("old1", 1);
    store->SetInt("old2", 2);
    store->Flush();
    // No flush separates the clearing from the new value. The destructor at the end of the scope
    // must write both in that order, or "new" would be lost or the old keys would remain.
    store->DeleteAll();
    store->SetInt("new", 3);
  }
  auto store = KeyValueStore::OpenFile(file);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"new"}));
}

TEST(KeyValueStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  TempFolder dir;
  const auto file = dir / "prefs.db";
  const std::string garbage(4096, 'x');
  std::ofstream(file, std::ios::binary) << garbage;

  auto store = KeyValueStore::OpenFile(file);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_TRUE(store->IsPersistent());

  // The damaged bytes are kept whole under the original name plus ".corrupt", while a new database
  // takes over the original path.
  std::ifstream aside(dir / "prefs.db.corrupt", std::ios::binary);
  ASSERT_TRUE(aside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);

  store->SetInt("fresh", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::OpenFile(file)->GetInt("fresh"), 1);
}

TEST(KeyValueStoreTest, ASecondDamagedFileIsKeptBesideTheFirst) {
  TempFolder dir;
  const auto file = dir / "prefs.db";
  for (const char* garbage : {"first damaged file....", "second damaged file..."}) {
    // On the second pass this overwrites the healthy database that the first pass left at the
    // path, after its store was closed at the end of the loop body.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(garbage) + std::string(4096, 'x');
    auto store = KeyValueStore::OpenFile(file);
    EXPECT_TRUE(store->IsPersistent());
  }
  // The first copy keeps the plain suffix and the next one gets "-2", so neither replaces the
  // other.
  for (const auto& [name, start] : {std::pair{"prefs.db.corrupt", "first"}, std::pair{"prefs.db.corrupt-2", "second"}}) {
    std::ifstream aside(dir / name, std::ios::binary);
    ASSERT_TRUE(aside) << name;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}).rfind(start, 0), 0u) << name;
  }
}

TEST(KeyValueStoreTest, UnusablePathFallsBackToMemory) {
  TempFolder dir;
  // A plain file where the folder should be: nothing can be created under it.
  std::ofstream(dir / "blocker") << "file";
  auto store = KeyValueStore::OpenFile(dir / "blocker/prefs.db");
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("k", 1);
  // With no file behind the store, a flush must neither fail nor drop the value.
  store->Flush();
  EXPECT_EQ(store->GetInt("k"), 1);
}

}  // namespace
}  // namespace platform
