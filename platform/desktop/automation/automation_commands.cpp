/*
 * Registers extra commands on the bridge that let a page drive and measure the native side. Simple
 * ones answer inside the handler, while the emitting and byte-answering ones check their arguments
 * there, then hand a copied responder to a detached thread. That thread owns copies of what it
 * needs, because the call is gone by the time it runs.
 */
#include "platform/desktop/automation/automation_commands.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/desktop/bridge/command_arguments.h"
#include "platform/runtime/startup_trace.h"

namespace quorvane::desktop {

namespace {

constexpr std::string_view kEmit = "automation|emit";
constexpr std::string_view kReplyBytes = "automation|reply_bytes";

// An optional argument: null when the call leaves it out.
nlohmann::json optional_argument(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  // An explicit null reads the same as a missing argument, so a null size also asks for zero
  // bytes.
  return found == args.end() ? nlohmann::json() : *found;
}

// The size of the bytes to answer with: a whole number of bytes, zero when left out.
Result<std::size_t> read_size(const nlohmann::json& args) {
  nlohmann::json size = optional_argument(args, "size");
  if (size.is_null()) return std::size_t{0};
  // Parsed JSON holds 5 as unsigned, but -5 and 5.0 as other number types, so both of those are
  // refused.
  if (!size.is_number_unsigned()) {
    return Failure{argument_error(kReplyBytes, "size", type_complaint("a whole number", size))};
  }
  return size.get<std::size_t>();
}

}  // namespace

std::string automation_reply_bytes(std::size_t size, std::size_t from) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t at = from + i;
    // The product alone would repeat every 256 bytes; the shift adds one more every 512, so byte 0
    // is 0 and byte 512 is 1.
    bytes[i] = static_cast<char>(at * 131 + (at >> 9));
  }
  return bytes;
}

void add_automation_commands(CommandBridge& bridge, std::weak_ptr<AppHandle> app,
                             std::function<AutomationCounts()> counts) {
  bridge.add_extra_command(std::string(kEmit), [app](CommandCall call) {
    auto event = call.read_text("event");
    if (!event.ok()) return call.reject(event.error());
    std::thread([app, event = *event, payload = optional_argument(call.args(), "payload"),
                 responder = call.responder()] {
      // The weak pointer keeps a waiting thread from prolonging the application's life; once
      // locked, it holds the handle until the emit returns.
      auto alive = app.lock();
      if (!alive) return responder.reject("The application has ended.");
      Status status = alive->emit(event, payload);
      status.ok() ? responder.resolve(nullptr) : responder.reject(status.error());
    }).detach();
  });
  bridge.add_extra_command("automation|print_requests", [counts](CommandCall call) {
    call.resolve(counts ? counts().print_requests : 0);
  });
  bridge.add_extra_command("automation|downloads_refused", [counts](CommandCall call) {
    call.resolve(counts ? counts().downloads_refused : 0);
  });
  bridge.add_extra_command("automation|noop", [](CommandCall call) { call.resolve(nullptr); });
  bridge.add_extra_command("automation|startup_trace",
                           [](CommandCall call) { call.resolve_json_text(startup_trace_json()); });
  bridge.add_extra_command(std::string(kReplyBytes), [](CommandCall call) {
    auto size = read_size(call.args());
    if (!size.ok()) return call.reject(size.error());
    // Made off the calling thread and answered before it is all made, as a service reply's body
    // reaches the page while it arrives.
    std::thread([size = *size, responder = call.responder()] {
      auto bytes = std::make_shared<AnswerBytes>(size);
      responder.resolve_with_arriving_bytes(
          R"({"status":200,"contentType":"application/octet-stream","workspaceId":null})", "body",
          bytes, kBytesUnreadable);
      constexpr std::size_t kPiece = 256 * 1024;
      // A size of 600000 gives pieces of 262144, 262144 and 75712 bytes. Passing the offset
      // continues the pattern across pieces, and the total must match the announced size exactly.
      for (std::size_t made = 0; made < size; made += kPiece) {
        bytes->append(automation_reply_bytes(std::min(kPiece, size - made), made));
      }
    }).detach();
  });
}

}  // namespace quorvane::desktop
