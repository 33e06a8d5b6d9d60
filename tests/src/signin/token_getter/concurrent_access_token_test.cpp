#include <future>
#include <vector>

#include "src/signin/token_getter.h"
#include "tests/src/signin/support/signin_fixture.h"

namespace quorvane {
namespace {

using ConcurrentAccessTokenTest = testing::SignInFixture;

// Callers that arrive while a refresh runs wait for it and reuse its token.
TEST_F(ConcurrentAccessTokenTest, SimultaneousCallsCauseOneRefresh) {
  state->signed_in = true;
  save("at-expired", "rt-saved", -100);
  // A slow reply keeps the first refresh running while the others arrive.
  issuer.script({{{"delayMs", 300}}});

  constexpr int kCallers = 6;
  std::vector<std::future<Result<std::optional<std::string>, std::string>>> calls;
  for (int i = 0; i < kCallers; ++i) {
    calls.push_back(std::async(std::launch::async, [&] { return access_token(*state); }));
  }
  std::vector<std::string> tokens;
  for (auto& call : calls) {
    auto token = call.get();
    ASSERT_TRUE(token.ok()) << token.error();
    ASSERT_TRUE(token->has_value());
    tokens.push_back(**token);
  }
  auto counters = issuer.counters();
  EXPECT_EQ(counters["refresh"], 1);
  for (const auto& token : tokens) EXPECT_EQ(token, counters["issuedAccess"][0]);
  EXPECT_EQ(saved()->access_token, tokens[0]);
}

}  // namespace
}  // namespace quorvane
