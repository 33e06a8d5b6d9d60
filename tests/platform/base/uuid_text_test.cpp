/*
 * Checks that is_uuid_text accepts 36 characters, hex digits of either case with hyphens at
 * offsets 8, 13, 18 and 23.
 */
#include "platform/base/uuid_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorvane {
namespace {

TEST(IsUuidText, Shapes) {
  // The braced row keeps the length at 36, since the braces replace the first and last digits, so
  // length alone cannot refuse it.
  const std::pair<std::string, bool> cases[] = {
      {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
      {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
      {"00000000-0000-0000-0000-000000000000", true},
      {"", false},
      {"3f2504e004f89-41d3-9a0c-0305e82c3301", false},  // position 8 a hex digit
      {"3f2504e0-4f89-41d3-9a0c-0305e82c330", false},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c33011", false},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c330g", false},
      {"3f2504e0-4f89-41d3-9a0c0-305e82c3301", false},
      {"{f2504e0-4f89-41d3-9a0c-0305e82c330}", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_uuid_text(text), expected) << text;
}

}  // namespace
}  // namespace quorvane
