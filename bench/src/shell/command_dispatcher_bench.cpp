// What the dispatcher adds to a command: the hop to the command thread or to the pool and back.
// The burst cases show that blocking commands run side by side: 100 commands that each block
// for 2 ms should take about as long as one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/fake_app_handle.h"
#include "src/shell/command_dispatcher.h"

namespace quorvane {
namespace {

class Countdown {
 public:
  explicit Countdown(int n) : left_(n) {}
  void done() {
    std::lock_guard lock(mutex_);
    if (--left_ == 0) cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int left_;
};

CommandTable bench_table() {
  CommandTable table;
  (void)table.add("sync_noop", CommandMode::synchronous, [](CommandCall c) { c.resolve(nullptr); });
  (void)table.add("async_noop", CommandMode::asynchronous,
                  [](CommandCall c) { c.resolve(nullptr); });
  (void)table.add("async_block", CommandMode::asynchronous, [](CommandCall c) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.resolve(nullptr);
  });
  return table;
}

void run_commands(benchmark::State& state, const char* name, int count) {
  BlockingPool pool;
  CommandDispatcher dispatcher(bench_table(), pool);
  dispatcher.attach(std::make_shared<desktop::FakeAppHandle>());
  const nlohmann::json args = nlohmann::json::object();
  for (auto _ : state) {
    Countdown countdown(count);
    for (int i = 0; i < count; ++i) {
      dispatcher.dispatch_command(
          {name, args,
           desktop::CommandResponder([&](desktop::CommandAnswer) { countdown.done(); })});
    }
    countdown.wait();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_SynchronousRoundTrip(benchmark::State& state) {
  run_commands(state, "sync_noop", 1);
}
void BM_AsynchronousRoundTrip(benchmark::State& state) {
  run_commands(state, "async_noop", 1);
}
void BM_BlockingCommandsTogether(benchmark::State& state) {
  run_commands(state, "async_block", static_cast<int>(state.range(0)));
}

BENCHMARK(BM_SynchronousRoundTrip)->UseRealTime();
BENCHMARK(BM_AsynchronousRoundTrip)->UseRealTime();
BENCHMARK(BM_BlockingCommandsTogether)
    ->Arg(1)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
