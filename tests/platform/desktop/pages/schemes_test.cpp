/*
 * Checks that interface_address joins a path to the interface origin with exactly one slash,
 * whether or not the path begins with one, and leaves queries, fragments and wildcards as they
 * are.
 */
#include "platform/desktop/pages/schemes.h"

#include <gtest/gtest.h>

namespace quorvane::desktop {
namespace {

TEST(Schemes, PagesOfTheInterfaceSchemeHangOffTheOrigin) {
  EXPECT_EQ(interface_origin(), "quorvane://localhost");
  const std::pair<const char*, const char*> cases[] = {
      {"/", "quorvane://localhost/"},
      {"", "quorvane://localhost/"},
      {"/settings", "quorvane://localhost/settings"},
      {"settings", "quorvane://localhost/settings"},
      {"/a/b?c=1#d", "quorvane://localhost/a/b?c=1#d"},
      {"/*", "quorvane://localhost/*"},
  };
  for (const auto& [path, address] : cases) EXPECT_EQ(interface_address(path), address) << path;
}

}  // namespace
}  // namespace quorvane::desktop
