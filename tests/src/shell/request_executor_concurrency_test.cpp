#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "platform/http/http_client.h"
#include "src/shell/request_executor.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// The server answers nobody until both requests have arrived: if one request waited for the
// other on their one shared client, neither would finish (each gives up after its time-out).
TEST(ExecuteApiRequestConcurrency, TwoRequestsInFlightTogetherBothFinish) {
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  testing::LoopbackHttpServer server(
      [&](const testing::ReceivedRequest& request, testing::ReplyWriter& out) {
        std::unique_lock lock(mutex);
        ++waiting;
        arrived.notify_all();
        const bool both = arrived.wait_for(lock, 10s, [&] { return waiting >= 2; });
        lock.unlock();
        out.reply(both ? 200 : 504, {}, request.target);
      });
  const std::string base = server.base_url();
  const std::shared_ptr<HttpClient> client = make_api_client();
  Result<ApiResponse> first = Failure{"not run"};
  Result<ApiResponse> second = Failure{"not run"};
  std::thread a([&] { first = execute_api_request(*client, base, {"GET", base + "/a", {}, {}}); });
  std::thread b([&] { second = execute_api_request(*client, base, {"GET", base + "/b", {}, {}}); });
  a.join();
  b.join();
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(second->status, 200);
  EXPECT_EQ(first->body, "/a");
  EXPECT_EQ(second->body, "/b");
}

}  // namespace
}  // namespace quorvane
