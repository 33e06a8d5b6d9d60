/*
 * Drives write_private_file against real files in temporary directories and reads back contents,
 * modes and leftovers. The first test makes two writes to one target, the second has the final
 * rename refused so that the temporary file can be seen, and the third goes through targets that
 * cannot be written. Where a write fails, the error must be exactly the sentence passed in as the
 * third argument.
 */
#include "platform/base/file_writing.h"

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing_support::file_mode;
using testing_support::read_file_bytes;
using testing_support::TemporaryDirectory;
using testing_support::write_file_bytes;

TEST(WritePrivateFile, CreatesMissingDirectoriesOwnerOnlyAndTheTargetAt0600) {
  TemporaryDirectory home;
  const fs::path dir = home.path() / "Library" / "Application Support" / "io.quorvane.app";
  const fs::path target = dir / "background-running";

  ASSERT_TRUE(
      write_private_file(target, "enabled\n", "Background running could not be saved.").ok());
  EXPECT_EQ(read_file_bytes(target), "enabled\n");
  EXPECT_EQ(file_mode(dir), 0700u);
  EXPECT_EQ(file_mode(target), 0600u);
  EXPECT_FALSE(fs::exists(dir / ".background-running.tmp"));

  // A wider directory and a wider leftover temporary file are narrowed by the next write.
  fs::permissions(dir, fs::perms::all);
  // Longer than "disabled\n", so a write that did not cut the old file short would carry its tail
  // into the target and fail the content check.
  write_file_bytes(dir / ".background-running.tmp", "leftover from an interrupted write, longer");
  // perms::all is 0777. The temporary file becomes the target, so unless its mode is narrowed the
  // target would end up open to everyone.
  fs::permissions(dir / ".background-running.tmp", fs::perms::all);
  ASSERT_TRUE(
      write_private_file(target, "disabled\n", "Background running could not be saved.").ok());
  EXPECT_EQ(read_file_bytes(target), "disabled\n");
  EXPECT_EQ(file_mode(dir), 0700u);
  EXPECT_EQ(file_mode(target), 0600u);
}

// When the rename is refused (the target is a non-empty directory), the temporary file stays
// behind under its own name, which makes the naming rule visible.
TEST(WritePrivateFile, TemporaryFileNames) {
  struct Case {
    std::string target_name;
    std::string temporary_name;
  };
  // A name that is not valid UTF-8 gets the fixed .quorvane.tmp; the others become a dot, the name
  // and .tmp.
  const Case cases[] = {
      {"background-running", ".background-running.tmp"},
      {"native-notifications", ".native-notifications.tmp"},
      {"not-utf8-\xff", ".quorvane.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temporary_name);
    TemporaryDirectory home;
    const fs::path target = home.path() / c.target_name;
    fs::create_directories(target / "blocker");
    const Status written = write_private_file(target, "enabled\n", "Sentence.");
    EXPECT_EQ(written.error(), "Sentence.");
    EXPECT_EQ(read_file_bytes(home.path() / c.temporary_name), "enabled\n");
    EXPECT_TRUE(fs::is_directory(target / "blocker"));
  }
}

TEST(WritePrivateFile, FailuresAnswerTheCallersSentenceAndChangeNothing) {
  TemporaryDirectory home;
  const fs::path file_as_directory = home.path() / "io.quorvane.app";
  write_file_bytes(file_as_directory, "I am a file");
  const fs::path existing = home.path() / "kept";
  // No case names this file as its target; it shows that failed writes leave a neighbour alone.
  write_file_bytes(existing, "old");
  // Inside the test's own directory: a write narrows the target's parent to 0700.
  const fs::path directory_target = home.path() / "occupied";
  fs::create_directories(directory_target / "content");

  struct Case {
    const char* name;
    fs::path target;
  };
  // file_as_directory stands where a directory is needed, once as the direct parent and once
  // further up, where "deeper" would have to be created below a file.
  const Case cases[] = {
      {"no parent", "background-running"},
      {"root", "/"},
      {"empty", ""},
      {"directory is a file", file_as_directory / "background-running"},
      {"ancestor is a file", file_as_directory / "deeper" / "background-running"},
      {"target is a directory", directory_target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status written = write_private_file(c.target, "enabled\n", "Could not save it.");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Could not save it.");
  }
  EXPECT_EQ(read_file_bytes(file_as_directory), "I am a file");
  EXPECT_EQ(read_file_bytes(existing), "old");
  EXPECT_TRUE(fs::is_directory(directory_target / "content"));
}

}  // namespace
}  // namespace quorvane
