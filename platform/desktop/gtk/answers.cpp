// Answers to the page's calls, in the shape the bridge script reads (script_reply.h), as values
// of WebKit's own context (see PendingCall); the bytes of large answers go through the reply
// server.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/desktop/bridge/reply_server.h"
#include "platform/desktop/bridge/script_reply.h"
#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/schemes.h"

namespace quorvane::desktop::gtk {

namespace {

constexpr const char* kUndeliverable = "The reply could not be delivered.";

// An answer this soon after its call is made in the call's own context: WebKit keeps a context
// for ten seconds after its last use, and receiving the call was one.
constexpr auto kMessageContextSurely = std::chrono::seconds(1);

// Settles the call with a value made in `context`, which must be a context WebKit uses now.
void return_in(JSCContext* context, WebKitScriptMessageReply* reply, const ScriptReply& shaped) {
  JSCValue* value = nullptr;
  if (auto* text = std::get_if<JsonTextReply>(&shaped)) {
    GBytes* bytes = g_bytes_new_static(text->json_text.data(), text->json_text.size());
    value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
  } else {
    const auto& with_bytes = std::get<BytesReply>(shaped);
    value = jsc_value_new_array(context, G_TYPE_STRING, with_bytes.json_text.c_str(), G_TYPE_STRING,
                                with_bytes.key.c_str(), G_TYPE_STRING, with_bytes.address.c_str(),
                                G_TYPE_STRING, with_bytes.failure.c_str(), G_TYPE_NONE);
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A late answer waiting for a context WebKit uses now.
struct LateAnswer {
  WebKitScriptMessageReply* reply;
  ScriptReply shaped;
};

void answer_in_fresh_context(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LateAnswer> late(static_cast<LateAnswer*>(data));
  JSCValue* fresh =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (fresh) {
    return_in(jsc_value_get_context(fresh), late->reply, late->shaped);
    g_object_unref(fresh);
  } else {
    webkit_script_message_reply_return_error_message(late->reply, kUndeliverable);
  }
  webkit_script_message_reply_unref(late->reply);
}

}  // namespace

void GtkApp::answer(const PendingCall& call, CommandAnswer answer) {
  ScriptReply shaped = shape_script_reply(
      std::move(answer),
      [this](std::shared_ptr<AnswerBytes> bytes) { return offer_bytes(std::move(bytes)); });
  bool in_time = std::chrono::steady_clock::now() - call.arrived < kMessageContextSurely;
  if (auto* rejected = std::get_if<RejectedReply>(&shaped)) {
    webkit_script_message_reply_return_error_message(call.reply, rejected->message.c_str());
  } else if (in_time) {
    return_in(call.message_context, call.reply, shaped);
  } else if (auto window = windows_.find(call.window_label);
             window != windows_.end() && window->second.view) {
    // WebKit may have let the call's context go. The page's answer to the smallest script is
    // made in the context WebKit uses now: the reply is made there.
    webkit_web_view_evaluate_javascript(window->second.view, "0", 1, nullptr, nullptr, nullptr,
                                        answer_in_fresh_context,
                                        new LateAnswer{call.reply, std::move(shaped)});
    g_object_unref(call.message_context);
    return;
  }
  g_object_unref(call.message_context);
  webkit_script_message_reply_unref(call.reply);
}

Result<std::string> GtkApp::offer_bytes(std::shared_ptr<AnswerBytes> bytes) {
  // Started on first use: a session without large answers has no listening port. The server
  // runs on its own thread, so starting and serving never hold up the main loop.
  if (!reply_server_) {
    auto started = ReplyServer::start(interface_origin());
    if (!started.ok()) return Failure{"The reply could not be delivered: " + started.error()};
    reply_server_ = std::move(*started);
  }
  return reply_server_->offer(std::move(bytes));
}

}  // namespace quorvane::desktop::gtk
