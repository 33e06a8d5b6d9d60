// The path that runs for every connection to the sign-in listener: the judgement of a full 8 KiB
// request head.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "oauth/callback_request.h"

namespace {

void JudgeFullRequestHead(benchmark::State& bench) {
  const std::string state = "Zk3uQ2l-b_Hn5xVjRr8mYc1TfW4gEiPo6dLsKqAS7a0";
  std::string head = "GET /callback?code=" + std::string(2048, 'c') + "&state=" + state +
                     " HTTP/1.1\r\nUser-Agent: " + std::string(5800, 'u') + "\r\n\r\n";
  head.resize(8192, 'x');
  for (auto _ : bench) {
    auto decision = quorvane::judge_callback_request(head, state);
    benchmark::DoNotOptimize(decision);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * head.size()));
}
BENCHMARK(JudgeFullRequestHead);

}  // namespace

BENCHMARK_MAIN();
