/*
 * Checks how the index page is served with a content security policy that admits its own scripts
 * and styles. serve_index_page writes the same nonces into the page's placeholders and into the
 * policy, adding directives that are missing, while random_nonce and sha256_source produce the
 * kinds of value it is given.
 */
#include "platform/desktop/pages/content_security_policy.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane::desktop {
namespace {

TEST(ServeIndexPage, AddsNoncesAndDigestToTheirDirectives) {
  struct Case {
    const char* name;
    std::string policy;
    std::string expected;
  } cases[] = {
      {"both directives present",
       "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' https://a.example",
       "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-T'; script-src 'self' "
       "https://a.example 'nonce-S' 'sha256-D'"},
      {"missing directives are added", "default-src 'self'",
       "default-src 'self'; script-src 'nonce-S' 'sha256-D'; style-src 'nonce-T'"},
      {"blanks around parts and a trailing separator", " script-src 'self' ;  style-src 'self';",
       "script-src 'self' 'nonce-S' 'sha256-D'; style-src 'self' 'nonce-T'"},
      // "script-src-elem" is another directive, not "script-src".
      {"prefix of another directive", "script-src-elem 'self'; script-src 'self'",
       "script-src-elem 'self'; script-src 'self' 'nonce-S' 'sha256-D'; style-src 'nonce-T'"},
  };
  for (const auto& c : cases) {
    // The digest is passed already quoted, but the nonces are bare: "S" appears in the policy as
    // 'nonce-S'. The html is empty because only the policy matters here.
    auto page = serve_index_page("", c.policy, "'sha256-D'", "S", "T");
    EXPECT_EQ(page.policy, c.expected) << c.name;
  }
}

TEST(ServeIndexPage, ReplacesEveryPlaceholder) {
  std::string html =
      "<script nonce=\"__QUORVANE_SCRIPT_NONCE__\"></script>"
      "<style nonce=\"__QUORVANE_STYLE_NONCE__\"></style>"
      "<script nonce=\"__QUORVANE_SCRIPT_NONCE__\"></script>";
  // An empty digest adds nothing to script-src, not even a blank.
  auto page = serve_index_page(html, "default-src 'self'", "", "abc", "xyz");
  EXPECT_EQ(page.html,
            "<script nonce=\"abc\"></script><style nonce=\"xyz\"></style>"
            "<script nonce=\"abc\"></script>");
  EXPECT_EQ(page.policy, "default-src 'self'; script-src 'nonce-abc'; style-src 'nonce-xyz'");
}

TEST(RandomNonce, FreshBase64OfSixteenBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto nonce = random_nonce();
    // Sixteen bytes are five groups of three plus one byte, so Base64 gives 20 characters and then
    // a padded group of 4 ending in "==".
    ASSERT_EQ(nonce.size(), 24u);
    EXPECT_EQ(nonce.substr(22), "==");
    EXPECT_EQ(nonce.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    seen.insert(nonce);
  }
  // A set drops duplicates, so 64 entries mean no nonce came twice.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(Sha256Source, KnownDigests) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // A 32-byte digest is 44 Base64 characters; the prefix "sha256-" adds 7 and the two quotes 2,
  // making 53 whatever the input.
  EXPECT_EQ(sha256_source("anything").size(), 53u);
}

}  // namespace
}  // namespace quorvane::desktop
