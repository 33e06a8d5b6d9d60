// A 32 MiB reply from the socket to the finished api_request answer: time and the peak of
// resident memory that the request adds (the server's copy of the body is made beforehand and
// not counted). Measured for the answer the command gives (the bytes beside a small JSON text)
// and for the all-text form that smaller bodies take (base64 inside the JSON text).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/http/http_client.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
#include "src/signin/token_endpoint.h"
#include "tests/support/loopback_http_server.h"

namespace {

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Resets VmHWM (the peak) to the current resident size.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The command answers once the reply's head is in and its body goes on arriving beside the
// answer: the measure ends when the last byte is in.
bool wait_for_all_bytes(quorvane::desktop::AnswerBytes& bytes) {
  std::mutex mutex;
  std::condition_variable arrived;
  bool woken = false;
  bytes.on_arrival([&] {
    std::lock_guard lock(mutex);
    woken = true;
    arrived.notify_one();
  });
  std::size_t offset = 0;
  bool whole = false;
  for (;;) {
    const auto now = bytes.from(offset);
    offset += now.bytes.size();
    if (now.failed || offset == bytes.size()) {
      whole = !now.failed;
      break;
    }
    if (now.bytes.empty()) {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return woken; });
      woken = false;
    }
  }
  bytes.on_arrival({});
  return whole;
}

}  // namespace

int main() {
  constexpr std::size_t kBody = std::size_t{32} << 20;
  const std::string body(kBody, 'm');
  quorvane::testing::LoopbackHttpServer server(
      [&](const quorvane::testing::ReceivedRequest&, quorvane::testing::ReplyWriter& out) {
        out.reply(200, {{"Content-Type", "application/octet-stream"}}, body);
      });
  quorvane::StartupValues values;
  values.api_base_url = server.base_url();
  values.api_client = quorvane::make_api_client();
  quorvane::AppState state(std::move(values));
  const nlohmann::json args = {{"request",
                                {{"method", "GET"},
                                 {"url", server.base_url() + "/v1/export"},
                                 {"headers", nlohmann::json::array()}}}};

  // As in the program, where start-up builds the token-endpoint client before any request.
  quorvane::make_token_endpoint_client(quorvane::kTokenEndpointTimeout);
  auto measure = [&](const char* label, auto&& answer) {
    std::printf("%s\n", label);
    for (int run = 0; run < 5; ++run) {
      reset_peak();
      const long before = status_kib("VmRSS");
      const auto started = std::chrono::steady_clock::now();
      const quorvane::desktop::CommandAnswer given = answer();
      const bool whole = !given.bytes || wait_for_all_bytes(*given.bytes);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      const long peak = status_kib("VmHWM");
      std::printf(
          "  run %d: %s, %.3f s, text %zu bytes + %zu bytes beside, peak added %.1f MiB"
          " = %.2f x body\n",
          run, given.ok && whole ? "ok" : "FAILED", seconds, given.payload.size(),
          given.bytes ? given.bytes->size() : 0, (peak - before) / 1024.0,
          (peak - before) * 1024.0 / static_cast<double>(kBody));
    }
  };
  measure("api_request command (body beside the answer):", [&] {
    quorvane::desktop::CommandAnswer given;
    quorvane::api_request(state, args,
                          quorvane::desktop::CommandResponder(
                              [&](quorvane::desktop::CommandAnswer a) { given = std::move(a); }));
    return given;
  });
  measure("all-text answer (base64 inside the JSON text):", [&] {
    quorvane::desktop::CommandAnswer given;
    auto response = quorvane::execute_api_request(
        *state.api_client, server.base_url(), {"GET", server.base_url() + "/v1/export", {}, {}});
    if (!response) return given;
    given.payload = quorvane::api_response_json(*response);
    response->body = std::string();
    given.ok = true;
    return given;
  });
  return 0;
}
