// The path of sign-in that runs for every service request: access_token answered from the cache
// (one short lock, no I/O), also with many callers at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "src/shell/app_state.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/token_getter.h"
#include "src/signin/unix_clock.h"

namespace {

quorvane::AppState& signed_in_state() {
  static quorvane::AppState* state = [] {
    quorvane::StartupValues values;
    values.oauth = std::make_shared<quorvane::OAuthConfig>(
        quorvane::OAuthConfig{"https://issuer.invalid", "client"});
    values.http_agent = quorvane::make_token_endpoint_client(quorvane::kTokenEndpointTimeout);
    values.token_cache = std::make_shared<quorvane::TokenCache>();
    auto* s = new quorvane::AppState(std::move(values));
    s->signed_in = true;
    quorvane::cache_access_token(*s->token_cache, std::string(900, 'a'),
                                 quorvane::unix_now().value() + 3600);
    return s;
  }();
  return *state;
}

void AccessTokenFromCache(benchmark::State& bench) {
  auto& state = signed_in_state();
  for (auto _ : bench) {
    auto token = quorvane::access_token(state);
    benchmark::DoNotOptimize(token);
  }
}
BENCHMARK(AccessTokenFromCache);
BENCHMARK(AccessTokenFromCache)->Threads(8);

}  // namespace

BENCHMARK_MAIN();
