/*
 * Checks the file helpers against a real folder made fresh for each test: atomic writes, reads,
 * removal and folder creation. The write tests look at two things together, the content found at
 * the target and the number of entries in its folder, because a write that leaves a temporary file
 * beside a correct target still counts as wrong. Failures are provoked through the file system
 * itself, with a folder as the target, a folder without write permission, and a missing parent.
 */
#include "platform/storage/Files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TempFolder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Counts direct children only, without descending. A value-initialised iterator is the end marker,
// which is what the empty braces become.
size_t EntriesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(FilesTest, WriteThenReadRoundTrips) {
  TempFolder dir;
  const auto file = dir / "data.bin";
  // Zero bytes, one of them last, and a newline show that nothing is treated as text or cut at a
  // terminator.
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xff, '\n', 0};
  ASSERT_TRUE(WriteFileAtomic(file, bytes));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_TRUE(FileExists(file));

  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("")));
  EXPECT_EQ(ReadFileText(file), "");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left behind
}

TEST(FilesTest, ShorterContentReplacesALongerFileExactly) {
  TempFolder dir;
  const auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string(10000, 'a')));
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("{\"v\":1}")));
  EXPECT_EQ(ReadFileText(file), "{\"v\":1}");
}

TEST(FilesTest, FailedRenameKeepsTheTargetAndLeavesNoTemporary) {
  TempFolder dir;
  const auto target = dir / "target";
  // A file can't be renamed over a folder, so the write gets as far as its last step and then has
  // to clean up.
  ASSERT_TRUE(std::filesystem::create_directory(target));
  std::ofstream(target / "inside") << "old";

  EXPECT_FALSE(WriteFileAtomic(target, std::string_view("new")));
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(ReadFileText(target / "inside"), "old");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Runs the write as an unprivileged user when the tests run as root, since root ignores
// folder permissions. Returns the write's result.
bool WriteWithoutFolderRights(const std::filesystem::path& file, std::string_view text) {
  if (::geteuid() != 0) return WriteFileAtomic(file, text);
  pid_t child = ::fork();
  if (child == 0) {
    const uid_t nobody = 65534;
    // The group goes first: once the user id is dropped, the process may no longer change its
    // groups. Exit code 2 is kept for this setup failing, so it can't be mistaken for the write's
    // own result of 1 or 0.
    if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0) {
      ::_exit(2);
    }
    ::_exit(WriteFileAtomic(file, text) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "could not drop rights";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(FilesTest, UnwritableFolderKeepsTheOldFile) {
  TempFolder dir;
  const auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("old")));
  using std::filesystem::perms;
  // Read and execute stay, so the old file can still be opened and the folder listed; without
  // write permission no new entry can be made in it.
  std::filesystem::permissions(dir.Path(), perms::owner_read | perms::owner_exec |
                                               perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec);
  EXPECT_FALSE(WriteWithoutFolderRights(file, "new"));
  EXPECT_EQ(ReadFileText(file), "old");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(FilesTest, WriteIntoAMissingFolderFails) {
  TempFolder dir;
  EXPECT_FALSE(WriteFileAtomic(dir / "absent/file", std::string_view("x")));
  EXPECT_FALSE(FileExists(dir / "absent/file"));
}

TEST(FilesTest, ReadsOfMissingOrNonRegularPathsAreEmpty) {
  TempFolder dir;
  EXPECT_EQ(ReadFileBytes(dir / "missing"), std::nullopt);
  EXPECT_EQ(ReadFileText(dir.Path()), std::nullopt);
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_FALSE(FileExists(dir.Path()));
}

TEST(FilesTest, RemoveAndCreateDirectories) {
  TempFolder dir;
  const auto file = dir / "f";
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("x")));
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(RemoveFile(file));  // nothing left to remove is fine

  const auto nested = dir / "a/b/c";
  EXPECT_TRUE(CreateDirectories(nested));
  EXPECT_TRUE(CreateDirectories(nested));  // already there
  EXPECT_FALSE(RemoveFile(nested));        // folders are not files
  EXPECT_TRUE(std::filesystem::is_directory(nested));

  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("x")));
  // The path runs through a regular file, which can't have children.
  EXPECT_FALSE(CreateDirectories(file / "under-a-file"));  // a file blocks the path
}

}  // namespace
}  // namespace platform
