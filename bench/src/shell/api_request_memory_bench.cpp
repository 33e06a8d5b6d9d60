// A 32 MiB reply from the socket to the finished api_request answer text: time and the peak of
// resident memory that the request adds (the server's copy of the body is made beforehand and
// not counted).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/http/http_client.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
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
  quorvane::AppState state(std::move(values));
  const nlohmann::json args = {{"request",
                                {{"method", "GET"},
                                 {"url", server.base_url() + "/v1/export"},
                                 {"headers", nlohmann::json::array()}}}};

  // As in the program, where start-up builds the token-endpoint client before any request.
  quorvane::make_token_endpoint_client();
  std::printf("32 MiB reply to answer text (%zu bytes of base64)\n", (kBody + 2) / 3 * 4);
  for (int run = 0; run < 5; ++run) {
    std::size_t answer_size = 0;
    bool ok = false;
    reset_peak();
    const long before = status_kib("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    quorvane::api_request(state, args,
                          quorvane::desktop::CommandResponder([&](bool good, std::string text) {
                            ok = good;
                            answer_size = text.size();
                          }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long peak = status_kib("VmHWM");
    std::printf("run %d: %s, %.3f s, answer %zu bytes, peak added %.1f MiB = %.2f x body\n", run,
                ok ? "ok" : "FAILED", seconds, answer_size, (peak - before) / 1024.0,
                (peak - before) * 1024.0 / static_cast<double>(kBody));
  }
  return 0;
}
