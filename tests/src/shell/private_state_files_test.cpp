/*
 * Checks how two on/off markers are written to and read from small files in a private directory.
 * Writing goes through a temporary file that is renamed onto the target, and failures of the
 * sign-in marker carry one fixed error. Reading never fails: a marker that is missing, unreadable
 * or holds other text takes its default, which is off for automatic sign-in and on for background
 * running. The write tests provoke real refusals by the file system, one of them in a child
 * process without write access.
 */
#include "src/shell/private_state_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/file_reading.h"
#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing_support::file_mode;
using testing_support::read_file_bytes;
using testing_support::TemporaryDirectory;
using testing_support::write_file_bytes;

// When the rename is refused (the target is a non-empty directory), the temporary file stays
// behind under its own name, which makes the naming rule visible.
TEST(WriteAutomaticSignIn, GoesThroughItsOwnTemporaryName) {
  // Both targets leave the same "automatic-sign-in.tmp" beside them, so the temporary name is
  // fixed and not derived from the target's name.
  for (const std::string target_name : {"automatic-sign-in", "another-marker"}) {
    SCOPED_TRACE(target_name);
    TemporaryDirectory home;
    const fs::path target = home.path() / target_name;
    fs::create_directories(target / "blocker");
    EXPECT_EQ(write_automatic_sign_in(target, true).error(), kAutomaticSignInNotSaved);
    EXPECT_EQ(read_file_bytes(home.path() / "automatic-sign-in.tmp"), "enabled\n");
    EXPECT_TRUE(fs::is_directory(target / "blocker"));
  }
}

TEST(WriteAutomaticSignIn, WritesTheTwoMarkerTexts) {
  TemporaryDirectory home;
  // The "app" directory does not exist yet, so the first write also has to create it.
  const fs::path target = home.path() / "app" / "automatic-sign-in";
  ASSERT_TRUE(write_automatic_sign_in(target, true).ok());
  EXPECT_EQ(read_file_bytes(target), "enabled\n");
  ASSERT_TRUE(write_automatic_sign_in(target, false).ok());
  EXPECT_EQ(read_file_bytes(target), "disabled\n");
  // Only the owner may read or write the file, and this still holds after the second write has
  // replaced the first.
  EXPECT_EQ(file_mode(target), 0600u);
  EXPECT_FALSE(fs::exists(home.path() / "app" / "automatic-sign-in.tmp"));

  // This function takes the directory and adds the file name itself, unlike the sign-in one, which
  // takes the full path.
  ASSERT_TRUE(write_background_running(home.path() / "app", false).ok());
  EXPECT_EQ(read_file_bytes(home.path() / "app" / "background-running"), "disabled\n");
}

// Runs `body` in a child process that cannot write into `read_only` (as root, by dropping to
// an unprivileged user, since root ignores permission bits) and returns its exit status.
int in_child_without_write_access(const fs::path& read_only, int (*body)(const fs::path&)) {
  ::chmod(read_only.c_str(), 0555);
  // The child leaves through _exit on every path. Returning would run the rest of the tests a
  // second time and destroy the parent's TemporaryDirectory object from the child.
  const pid_t child = ::fork();
  if (child == 0) {
    // Work from inside the home: its ancestors (such as a private /tmp) need not be reachable.
    if (::chdir(read_only.c_str()) != 0) ::_exit(102);
    // The group is changed first, because once the user is no longer root the process may not
    // change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(body("."));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(read_only.c_str(), 0700);
  // The helper's own codes, 100 to 102, lie apart from the small numbers the body returns, so a
  // failed test shows which step went wrong. 101 means that the child did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(WriteAutomaticSignIn, ReadOnlyHomeFailsWithTheSentence) {
  TemporaryDirectory home;
  // The lambda captures nothing, as it has to convert to a plain function pointer. Its own "home"
  // parameter is "." inside the child, not the outer object.
  const int status = in_child_without_write_access(home.path(), [](const fs::path& home) {
    if (::access(home.c_str(), X_OK) != 0) return 3;  // must fail for the right reason
    const Status written = write_automatic_sign_in(
        home / "Library" / "Application Support" / "io.quorvane.app" / "automatic-sign-in", true);
    if (written.ok()) return 1;
    // 0 means refused with the expected error, 1 that the write succeeded, 2 that the error was
    // another one.
    return written.error() == kAutomaticSignInNotSaved ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  // The failed write has not left even the first of the missing parent directories.
  EXPECT_FALSE(fs::exists(home.path() / "Library"));
}

// One content is written to both files, so a row shows how the two markers read the same bytes.
struct MarkerCase {
  const char* name;
  std::optional<std::string> content;  // none: no file
  bool automatic_sign_in;
  bool background_running;
};

class MarkerReading : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerReading, FollowsTheReadRules) {
  const MarkerCase& c = GetParam();
  TemporaryDirectory home;
  if (c.content) {
    write_file_bytes(home.path() / "automatic-sign-in", *c.content);
    write_file_bytes(home.path() / "background-running", *c.content);
  }
  EXPECT_EQ(read_automatic_sign_in(home.path() / "automatic-sign-in"), c.automatic_sign_in);
  EXPECT_EQ(read_background_running(home.path()), c.background_running);
}

// After trimming, only exactly "enabled" turns sign-in on and only exactly "disabled" turns
// background running off. "Enabled" is neither, so both markers take their defaults, false and
// true. The row with a NUL gives its length, 8, because the string would otherwise end before the
// NUL and be a plain "enabled". Row names use underscores because GoogleTest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkerReading,
    testing::Values(MarkerCase{"missing", std::nullopt, false, true},
                    MarkerCase{"enabled_line", "enabled\n", true, true},
                    MarkerCase{"enabled_bare", "enabled", true, true},
                    MarkerCase{"enabled_padded", " enabled \n", true, true},
                    MarkerCase{"enabled_unicode_spaces", "\xC2\xA0\tenabled\xE3\x80\x80\r\n", true,
                               true},
                    MarkerCase{"enabled_capital", "Enabled\n", false, true},
                    MarkerCase{"enabled_with_nul", std::string("enabled\0", 8), false, true},
                    MarkerCase{"enabled_not_utf8", "enabled\n\xff", false, true},
                    MarkerCase{"disabled_line", "disabled\n", false, false},
                    MarkerCase{"disabled_bare", "disabled", false, false},
                    MarkerCase{"disabled_padded", "\t disabled \n\n", false, false},
                    MarkerCase{"disabled_capital", "DISABLED\n", false, true},
                    MarkerCase{"disabled_not_utf8", "disabled\xc0", false, true},
                    MarkerCase{"empty", "", false, true},
                    MarkerCase{"other_text", "yes\n", false, true}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(MarkerReading, UnreadableMarkersTakeTheirDefaults) {
  TemporaryDirectory home;
  // A directory at the marker's path exists but cannot be read as a file, so it counts as
  // unreadable and not as missing.
  fs::create_directories(home.path() / "automatic-sign-in");
  fs::create_directories(home.path() / "background-running");
  EXPECT_FALSE(read_automatic_sign_in(home.path() / "automatic-sign-in"));
  EXPECT_TRUE(read_background_running(home.path()));
  // Pipes and devices are not read (a pipe without writer would block for ever).
  const fs::path pipes = home.path() / "pipes";
  fs::create_directories(pipes);
  ASSERT_EQ(::mkfifo((pipes / "automatic-sign-in").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((pipes / "background-running").c_str(), 0600), 0);
  EXPECT_FALSE(read_automatic_sign_in(pipes / "automatic-sign-in"));
  EXPECT_TRUE(read_background_running(pipes));
  // This device never reports an end, so reading it to the end would not return.
  EXPECT_FALSE(read_utf8_file("/dev/zero").has_value());
  // A file where the directory should be.
  write_file_bytes(home.path() / "app", "not a directory");
  // The parent is a plain file, so the marker's path cannot be resolved. The result is the same
  // defaults, not an error.
  EXPECT_FALSE(read_automatic_sign_in(home.path() / "app" / "automatic-sign-in"));
  EXPECT_TRUE(read_background_running(home.path() / "app"));
}

}  // namespace
}  // namespace quorvane
