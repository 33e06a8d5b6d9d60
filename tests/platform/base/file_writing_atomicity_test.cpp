#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/base/file_writing.h"
#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// A writer killed at any moment must leave the target whole: the old or the new content.
TEST(PrivateWriteAtomicity, TargetIsAlwaysWholeWhenTheWriterIsKilled) {
  const testing_support::TemporaryDirectory temporary("quorvane-atomic");
  const fs::path& home = temporary.path();
  const fs::path target = home / "app" / "native-notifications";
  // Large and of different sizes, so that a torn write could not pass for either.
  const std::string first(300 * 1024, 'a');
  const std::string second(200 * 1024, 'b');
  ASSERT_TRUE(write_private_file(target, first, "not saved").ok());

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 4000);
  int saw_first = 0;
  int saw_second = 0;
  int torn_temporaries = 0;
  for (int round = 0; round < 300; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (bool flip = false;; flip = !flip) {
        (void)write_private_file(target, flip ? first : second, "not saved");
      }
    }
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);

    const std::string content = testing_support::read_file_bytes(target);
    ASSERT_TRUE(content == first || content == second)
        << "round " << round << ": torn target of " << content.size() << " bytes";
    (content == first ? saw_first : saw_second)++;
    const std::string leftover =
        testing_support::read_file_bytes(home / "app" / ".native-notifications.tmp");
    if (!leftover.empty() && leftover != first && leftover != second) ++torn_temporaries;
  }
  // How often the kill landed where it matters; for the record, not a condition.
  RecordProperty("saw_first", saw_first);
  RecordProperty("saw_second", saw_second);
  RecordProperty("torn_temporaries", torn_temporaries);
  std::printf("old/new seen %d/%d, killed mid-write of the temporary file %d times\n", saw_first,
              saw_second, torn_temporaries);
}

}  // namespace
}  // namespace quorvane
