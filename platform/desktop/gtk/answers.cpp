// Answers to the page's calls, in the shape the bridge script reads (script_reply.h); the bytes
// of large answers go through the reply server.

#include <string>
#include <utility>
#include <variant>

#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/reply_server.h"
#include "platform/desktop/schemes.h"
#include "platform/desktop/script_reply.h"

namespace quorvane::desktop::gtk {

void GtkApp::answer(WebKitScriptMessageReply* reply, CommandAnswer answer) {
  if (!reply_context_) reply_context_ = jsc_context_new();
  ScriptReply shaped = shape_script_reply(
      std::move(answer), [this](std::string bytes) { return offer_bytes(std::move(bytes)); });
  if (auto* rejected = std::get_if<RejectedReply>(&shaped)) {
    webkit_script_message_reply_return_error_message(reply, rejected->message.c_str());
  } else if (auto* text = std::get_if<JsonTextReply>(&shaped)) {
    GBytes* bytes = g_bytes_new_static(text->json_text.data(), text->json_text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(reply_context_, bytes);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
  } else {
    const auto& with_bytes = std::get<BytesReply>(shaped);
    JSCValue* value = jsc_value_new_array(
        reply_context_, G_TYPE_STRING, with_bytes.json_text.c_str(), G_TYPE_STRING,
        with_bytes.key.c_str(), G_TYPE_STRING, with_bytes.address.c_str(), G_TYPE_NONE);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(reply);
}

Result<std::string> GtkApp::offer_bytes(std::string bytes) {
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
