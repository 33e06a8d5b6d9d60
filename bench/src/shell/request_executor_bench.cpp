// The request executor against a bare libcurl request with a fresh handle, on the same loopback
// server and in the same run; and 100 api_request commands started together against one.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/runtime/runtime.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
#include "tests/support/loopback_http_server.h"

namespace {

using quorvane::testing::LoopbackHttpServer;

// One server per reply size and service delay, kept for the whole run.
LoopbackHttpServer& server_for(std::size_t size, std::chrono::milliseconds delay = {}) {
  static std::mutex mutex;
  static std::map<std::pair<std::size_t, long>, std::unique_ptr<LoopbackHttpServer>> servers;
  std::lock_guard lock(mutex);
  auto& server = servers[{size, static_cast<long>(delay.count())}];
  if (!server) {
    auto body = std::make_shared<std::string>(size, 'r');
    server = std::make_unique<LoopbackHttpServer>(
        [body, delay](const quorvane::testing::ReceivedRequest&,
                      quorvane::testing::ReplyWriter& out) {
          if (delay.count() > 0) std::this_thread::sleep_for(delay);
          out.reply(200, {{"Content-Type", "application/octet-stream"}}, *body);
        },
        /*serving_threads=*/128);
  }
  return *server;
}

std::size_t discard_into(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

bool bare_curl_get(const std::string& url, std::size_t expected_size) {
  std::string body;
  body.reserve(expected_size);  // as the executor does from the announced length
  CURL* h = curl_easy_init();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard_into);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  const bool ok = curl_easy_perform(h) == CURLE_OK;
  curl_easy_cleanup(h);
  benchmark::DoNotOptimize(body.data());
  return ok;
}

// The program's one client, as start-up builds it.
const quorvane::HttpClient& api_client() {
  static const std::shared_ptr<quorvane::HttpClient> client = quorvane::make_api_client();
  return *client;
}

bool executor_get(const std::string& base) {
  auto reply = quorvane::execute_api_request(
      api_client(), base,
      {"GET", base + "/v1/items", {{"accept", "application/json"}}, std::nullopt});
  benchmark::DoNotOptimize(reply);
  return reply.ok();
}

void BareCurlFreshHandle(benchmark::State& state) {
  const std::string url = server_for(state.range(0)).base_url() + "/v1/items";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    if (!bare_curl_get(url, static_cast<std::size_t>(state.range(0))))
      state.SkipWithError("request failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

// Both kinds in alternation, so that the load of a shared machine falls on both alike; the
// counters are the medians in microseconds and their ratio.
void ExecutorAgainstBareCurlPaired(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string base = server_for(size).base_url();
  const std::string url = base + "/v1/items";
  std::vector<double> bare;
  std::vector<double> ours;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool bare_ok = bare_curl_get(url, size);
    const auto t1 = Clock::now();
    const bool ours_ok = executor_get(base);
    const auto t2 = Clock::now();
    if (!bare_ok || !ours_ok) state.SkipWithError("request failed");
    bare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ours.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (bare.empty()) return;
  const double bare_median = median(bare);
  const double ours_median = median(ours);
  state.counters["bare_us"] = bare_median;
  state.counters["executor_us"] = ours_median;
  state.counters["ratio"] = ours_median / bare_median;
}

void ExecuteApiRequest(benchmark::State& state) {
  const std::string base = server_for(state.range(0)).base_url();
  for (auto _ : state) {
    if (!executor_get(base)) state.SkipWithError("request failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

// `count` api_request commands handed to the blocking pool at once; done when all have answered.
// The second argument is the service's own time per reply in milliseconds: with 0 the run
// measures how fast this machine's cores get through the exchanges, with a real service's
// delay it shows whether requests wait for each other.
void ApiRequestsTogether(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  quorvane::StartupValues values;
  values.api_base_url = server_for(1024, std::chrono::milliseconds(state.range(1))).base_url();
  values.api_client = quorvane::make_api_client();
  quorvane::AppState app_state(std::move(values));
  const nlohmann::json args = {{"request",
                                {{"method", "GET"},
                                 {"url", *app_state.api_base_url + "/v1/items"},
                                 {"headers", nlohmann::json::array()}}}};
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0;
    bool all_ok = true;
    for (int i = 0; i < count; ++i) {
      auto submitted = quorvane::spawn_blocking([&] {
        quorvane::desktop::CommandResponder responder([&](quorvane::desktop::CommandAnswer answer) {
          std::lock_guard lock(mutex);
          all_ok = all_ok && answer.ok;
          if (++answered == count) done.notify_one();
        });
        quorvane::api_request(app_state, args, responder);
      });
      if (!submitted) state.SkipWithError("pool refused");
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return answered == count; });
    if (!all_ok) state.SkipWithError("a request failed");
  }
}

BENCHMARK(BareCurlFreshHandle)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExecuteApiRequest)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExecutorAgainstBareCurlPaired)
    ->Arg(1024)
    ->Arg(1 << 20)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ApiRequestsTogether)
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({1, 10})
    ->Args({100, 10})
    ->Args({1, 50})
    ->Args({100, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
