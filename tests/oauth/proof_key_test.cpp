/*
 * Checks the challenge computed for one fixed verifier, and the length, alphabet and uniqueness of
 * random tokens over 200 draws.
 */
#include "oauth/proof_key.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane {
namespace {

TEST(ProofKey, ChallengeOfTheKnownVerifier) {
  // The worked example of the proof-key standard.
  EXPECT_EQ(code_challenge_s256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(ProofKey, RandomTokensAre43UrlSafeCharactersAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto token = random_token();
    ASSERT_TRUE(token.ok());
    ASSERT_EQ(token->size(), 43u);
    for (char c : *token) {
      bool url_safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
      ASSERT_TRUE(url_safe) << c;
    }
    // insert() gives false in second when the set already holds the token, so one repeat among the
    // 200 fails the test.
    EXPECT_TRUE(seen.insert(*token).second);
  }
}

}  // namespace
}  // namespace quorvane
