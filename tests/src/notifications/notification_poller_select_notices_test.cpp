/*
 * Runs select_notices over a table of notices, already delivered ids and flags, and compares the
 * ids to show with the ids to record. In an ordinary pass a notice must be new, of an enabled kind
 * and well formed to be picked, and a focused window empties only the list to show. A recording
 * pass ignores kinds and earlier deliveries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/notifications/notification_poller.h"

namespace quorvane {
namespace {

std::string uuid(int n) {
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "0b6f1f3e-0000-4000-8000-%012d", n);
  return buffer;
}

// Without a change argument the change id is uuid(1000 + n), valid and distinct from the notice
// id. Passing text such as "nope" makes a notice with a good id but a bad change id.
RawNotice notice(int n, std::string kind = "change", std::string change = "") {
  return {uuid(n), std::move(kind), change.empty() ? uuid(1000 + n) : change, "t", "c", "s"};
}

std::vector<std::string> ids(const std::vector<RawNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices) out.push_back(n.id);
  return out;
}

TEST(SelectNoticesTest, Table) {
  struct Case {
    const char* name;
    std::vector<RawNotice> notices;
    std::set<std::string> delivered;
    // The rows set these flags by position, so changing this order would silently alter the
    // meaning of each row.
    bool changes, intelligence, focused, recording;
    std::vector<std::string> shown, recorded;
  };
  // Its change id is valid, so the notice id alone is what keeps it out of the recorded list.
  const RawNotice bad_id{"x", "change", uuid(1), "", "", ""};
  const std::vector<Case> cases = {
      {"recording takes every UUID id, any kind, repeats too",
       {notice(1), notice(2, "other"), notice(1), bad_id, notice(3, "change", "c")},
       {uuid(1)},
       false,
       false,
       false,
       true,
       {},
       {uuid(1), uuid(2), uuid(1), uuid(3)}},
      {"both kinds off", {notice(1)}, {}, false, false, false, false, {}, {}},
      {"new of enabled kinds",
       {notice(1), notice(2, "intelligence"), notice(3)},
       {uuid(3)},
       true,
       true,
       false,
       false,
       {uuid(1), uuid(2)},
       {uuid(1), uuid(2)}},
      {"kind off is neither shown nor recorded",
       {notice(1), notice(2, "intelligence")},
       {},
       false,
       true,
       false,
       false,
       {uuid(2)},
       {uuid(2)}},
      {"focused records without showing",
       {notice(1), notice(2)},
       {},
       true,
       true,
       true,
       false,
       {},
       {uuid(1), uuid(2)}},
      {"first of an id counts even when passed over for its kind",
       {notice(1, "intelligence"), notice(1, "change")},
       {},
       true,
       false,
       false,
       false,
       {},
       {}},
      {"bad change id is passed over",
       {notice(1, "change", "nope"), notice(2)},
       {},
       true,
       true,
       false,
       false,
       {uuid(2)},
       {uuid(2)}},
      {"unknown kind", {notice(1, "Change")}, {}, true, true, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    auto selection =
        select_notices(c.notices, c.delivered, c.changes, c.intelligence, c.focused, c.recording);
    EXPECT_EQ(ids(selection.to_show), c.shown) << c.name;
    // Compared as a list, so order and repeats count: the recording row expects 1, 2, 1, 3.
    EXPECT_EQ(selection.to_record, c.recorded) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
