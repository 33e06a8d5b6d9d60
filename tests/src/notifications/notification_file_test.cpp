/*
 * Checks how the notification file is read, formatted and updated, with each test working on one
 * path inside its own temporary directory. Tests plant raw bytes there, or let the writer produce
 * them, then compare the parsed NativeFile or the exact text. Reading is all or nothing: one bad
 * part makes the whole file unreadable, which callers see as both kinds off and nothing delivered.
 * Saving delivered ids merges them into what is on file, within a limit on ids per workspace and
 * on workspaces.
 */
#include "src/notifications/notification_file.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// UUID text numbered n, e.g. uuid(7) == "00000000-0000-4000-8000-000000000007".
std::string uuid(int n) {
  // 24 characters of prefix, 12 digits and the terminating NUL make 37. The zero padding makes
  // text order follow number order for non-negative n, which the tests on dropped workspaces rely
  // on.
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "00000000-0000-4000-8000-%012d", n);
  return buffer;
}

// The members are initialized in declaration order and each path is built from the one before it,
// so temporary_, dir_ and path_ must stay in this order.
class NotificationFileTest : public ::testing::Test {
 protected:
  // Goes around the writer, so that a test can plant malformed or oddly spaced text that the
  // writer would not produce.
  void put(const std::string& contents) { testing_support::write_file_bytes(path_, contents); }
  std::string contents() const { return testing_support::read_file_bytes(path_); }

  testing_support::TemporaryDirectory temporary_{"notification-file"};
  fs::path dir_ = temporary_.path();
  fs::path path_ = notification_file_path(dir_);
};

// An object may carry unknown keys, but a known top-level key given twice, a wrong type, trailing
// text or a byte that is not UTF-8 refuses the whole file. The array form is positional: changes,
// intelligence, delivered. Trailing elements may be left out, so [true,false] reads as changes
// only, while a fourth element is refused.
TEST_F(NotificationFileTest, ReadsStrictly) {
  struct Case {
    std::string contents;
    std::optional<NativeFile> expected;
  };
  const NativeFile changes_only{true, false, {}};
  const std::vector<Case> cases = {
      {R"({"changes":true})", changes_only},
      {R"({"changes":true,"other":[1,{"x":null}],"zzz":null})", changes_only},
      {" \t\r\n{\"changes\":true}\r\n\t ", changes_only},
      {R"({})", NativeFile{}},
      {R"({"intelligence":true,"changes":false,"delivered":{"b":["x"],"a":[]}})",
       NativeFile{false, true, {{"a", {}}, {"b", {"x"}}}}},
      // A workspace named twice keeps its last list.
      {R"({"delivered":{"k":["1"],"k":["2"]}})", NativeFile{false, false, {{"k", {"2"}}}}},
      {R"([true,false])", changes_only},
      {R"([])", NativeFile{}},
      {R"([false,true,{"k":["1"]}])", NativeFile{false, true, {{"k", {"1"}}}}},
      {R"([true,false,{},1])", std::nullopt},
      {R"({"delivered":null})", std::nullopt},
      {R"({"changes":"true"})", std::nullopt},
      {R"({"changes":null})", std::nullopt},
      {R"({"changes":true,"changes":true})", std::nullopt},
      {R"({"changes":true} x)", std::nullopt},
      {R"({"changes":true}{})", std::nullopt},
      {R"({"delivered":{"k":[1]}})", std::nullopt},
      {R"({"delivered":{"k":"1"}})", std::nullopt},
      {R"({"delivered":[]})", std::nullopt},
      {R"("text")", std::nullopt},
      {R"(1)", std::nullopt},
      {R"(null)", std::nullopt},
      {R"(true)", std::nullopt},
      {"", std::nullopt},
      {"{\"delivered\":{\"k\":[\"\xff\"]}}", std::nullopt},
      {R"({"changes":true)", std::nullopt},
  };
  for (const auto& c : cases) {
    put(c.contents);
    EXPECT_EQ(read_notification_file(path_), c.expected) << c.contents;
  }
}

// The raw reader reports failure as nullopt, while the two convenience readers turn the same
// failure into plain defaults, so their callers cannot tell a missing file from a broken one.
TEST_F(NotificationFileTest, MissingOrUnreadableFileMeansOffAndNothingDelivered) {
  EXPECT_EQ(read_notification_file(path_), std::nullopt);
  EXPECT_EQ(read_notification_preferences(path_), (NotificationPreferences{false, false}));
  EXPECT_TRUE(read_delivered(path_, uuid(1)).empty());

  // The valid "changes":true does not survive: the null list spoils the file as a whole, so both
  // preferences come back false.
  put(R"({"changes":true,"delivered":null})");
  EXPECT_EQ(read_notification_preferences(path_), (NotificationPreferences{false, false}));

  // The file has to go first, because a directory cannot be created under a name that a file still
  // holds.
  fs::remove(path_);
  fs::create_directory(path_);  // a directory where the file should be
  EXPECT_EQ(read_notification_file(path_), std::nullopt);
}

TEST_F(NotificationFileTest, ReadsPreferencesAndDeliveredIdsByExactWorkspace) {
  // Spelled out with letters because uuid() yields only digits and hyphens, which have no
  // upper-case form to test the exact match with.
  const std::string workspace = "abcdef00-0000-4000-8000-000000000001";
  put(R"({"intelligence":true,"delivered":{")" + workspace + R"(":[")" + uuid(1) + R"(",")" +
      uuid(2) + R"("]}})");
  EXPECT_EQ(read_notification_preferences(path_), (NotificationPreferences{false, true}));
  EXPECT_EQ(read_delivered(path_, workspace), (std::set<std::string>{uuid(1), uuid(2)}));
  EXPECT_TRUE(read_delivered(path_, "ABCDEF00-0000-4000-8000-000000000001").empty());
  EXPECT_TRUE(read_delivered(path_, uuid(9)).empty());
}

TEST_F(NotificationFileTest, WritesTheExactIndentedForm) {
  EXPECT_EQ(format_notification_file(NativeFile{}),
            "{\n"
            "  \"changes\": false,\n"
            "  \"intelligence\": false,\n"
            "  \"delivered\": {}\n"
            "}");

  // The workspaces are given as b, a and come out as a, b, since the map is ordered by key. An
  // empty list stays on one line as [], and the text ends at the closing brace without a newline.
  NativeFile file{true, false, {{"b-workspace", {"id-1", "id-2"}}, {"a-workspace", {}}}};
  ASSERT_TRUE(write_notification_file(path_, file).ok());
  EXPECT_EQ(contents(),
            "{\n"
            "  \"changes\": true,\n"
            "  \"intelligence\": false,\n"
            "  \"delivered\": {\n"
            "    \"a-workspace\": [],\n"
            "    \"b-workspace\": [\n"
            "      \"id-1\",\n"
            "      \"id-2\"\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(read_notification_file(path_), file);
}

TEST_F(NotificationFileTest, WritesKeysInByteOrderAndEscapesTexts) {
  // The first bytes are 0xc3, 0x5a and 0x61, so the written order is Z, a, then the two-byte
  // character. Comparing bytes as signed values would put 0xc3 first. Quote, backslash and newline
  // are escaped, but the non-ASCII character is written as it is.
  NativeFile file{false, true, {{"\xc3\xa9", {}}, {"Z", {}}, {"a\"\\\n", {}}}};
  EXPECT_EQ(format_notification_file(file),
            "{\n"
            "  \"changes\": false,\n"
            "  \"intelligence\": true,\n"
            "  \"delivered\": {\n"
            "    \"Z\": [],\n"
            "    \"a\\\"\\\\\\n\": [],\n"
            "    \"\xc3\xa9\": []\n"
            "  }\n"
            "}");
}

TEST_F(NotificationFileTest, WriteFailureGivesTheSentenceAndKeepsTheOldFile) {
  put(R"({"changes":true})");
  const fs::path blocked = path_ / "native-notifications";  // its parent is a file
  auto written = write_notification_file(blocked, NativeFile{});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Desktop notification preferences could not be saved.");
  // Saving delivered ids passes on the same sentence as the plain write. The last check then shows
  // that the file standing where a parent directory was needed has not been replaced.
  EXPECT_EQ(save_delivered(blocked, uuid(1), {uuid(2)}).error(),
            "Desktop notification preferences could not be saved.");
  EXPECT_EQ(contents(), R"({"changes":true})");
}

// An empty id list, a workspace that is no UUID and one cut to 35 characters all count as success,
// not as errors, and none of them creates the file.
TEST_F(NotificationFileTest, SaveWithNothingToSaveTouchesNothing) {
  EXPECT_TRUE(save_delivered(path_, uuid(1), {}).ok());
  EXPECT_TRUE(save_delivered(path_, "not-a-workspace", {uuid(2)}).ok());
  EXPECT_TRUE(save_delivered(path_, uuid(1).substr(1), {uuid(2)}).ok());
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(NotificationFileTest, SaveAppendsOnlyNewUuidIdsInOrderAndKeepsTheChoices) {
  const std::string workspace = uuid(100);
  put(R"({"changes":true,"intelligence":true,"delivered":{")" + workspace + R"(":[")" + uuid(1) +
      R"("]}})");
  // The stored list is 1 and the input is 3, bad, 1, 2, 3. The bad id is skipped, 1 is already
  // stored, and the second 3 repeats the first, which leaves 1, 3, 2: old ids first, new ones in
  // the order given.
  ASSERT_TRUE(
      save_delivered(path_, workspace, {uuid(3), "not-an-id", uuid(1), uuid(2), uuid(3)}).ok());
  EXPECT_EQ(read_notification_file(path_),
            (NativeFile{true, true, {{workspace, {uuid(1), uuid(3), uuid(2)}}}}));
}

TEST_F(NotificationFileTest, ListKeepsTheNewest200) {
  NativeFile file;
  std::vector<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(uuid(i));
  file.delivered[uuid(999)] = ids;
  ASSERT_TRUE(write_notification_file(path_, file).ok());

  // 200 stored ids plus 3 new ones make 203, so the three oldest, 0 to 2, fall off the front and
  // the list runs from 3 to 202.
  ASSERT_TRUE(save_delivered(path_, uuid(999), {uuid(200), uuid(201), uuid(202)}).ok());
  auto list = read_notification_file(path_)->delivered.at(uuid(999));
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.front(), uuid(3));
  EXPECT_EQ(list.back(), uuid(202));
}

TEST_F(NotificationFileTest, MapKeepsTwentyWorkspacesDroppingThoseThatSortFirst) {
  struct Case {
    std::string saved;             // workspace being saved
    std::string expected_dropped;  // the one that leaves the map
  };
  // Workspaces 1..20 are on file; 1 sorts first.
  const std::vector<Case> cases = {
      {uuid(21), uuid(1)},                                // new key: the first of the others goes
      {"00000000-0000-0000-0000-000000000000", uuid(1)},  // sorts first itself, but stays
      {uuid(1), ""},                                      // an existing key: still 20, nothing goes
  };
  for (const auto& c : cases) {
    // The file is rebuilt with its twenty workspaces for each case, so that a workspace dropped in
    // one case is not missing in the next.
    NativeFile file;
    for (int i = 1; i <= 20; ++i) file.delivered[uuid(i)] = {uuid(1000 + i)};
    ASSERT_TRUE(write_notification_file(path_, file).ok());
    const std::string& saved = c.saved;
    ASSERT_TRUE(save_delivered(path_, saved, {uuid(5000)}).ok());
    auto after = read_notification_file(path_)->delivered;
    EXPECT_EQ(after.size(), 20u) << saved;
    EXPECT_TRUE(after.count(saved)) << saved;
    if (!c.expected_dropped.empty()) {
      EXPECT_FALSE(after.count(c.expected_dropped)) << saved;
    }
  }
}

TEST_F(NotificationFileTest, SaveOntoUnreadableFileStartsAFreshRecord) {
  // The repeated key makes the file unreadable, so the save starts from defaults: the old choice
  // and workspace x are both gone, and only the new workspace is left.
  put(R"({"changes":true,"changes":true,"delivered":{"x":["y"]}})");
  ASSERT_TRUE(save_delivered(path_, uuid(7), {uuid(8)}).ok());
  EXPECT_EQ(read_notification_file(path_), (NativeFile{false, false, {{uuid(7), {uuid(8)}}}}));
}

}  // namespace
}  // namespace quorvane
