// Wiring of the command bridge to the web views: script messages in, events out.

#include <cstring>
#include <string>

#include "platform/desktop/bridge/bridge_script.h"
#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/schemes.h"

namespace quorvane::desktop::gtk {

// Carries events out to the pages and script messages in to the command bridge. An event is
// serialised once, moved to the main thread if needed, and evaluated as a script in each matching
// window that has listeners for it. An incoming message is parsed, labelled with its window and
// whether that window shows the application's origin, and given to the bridge with a responder.
// The responder may be used from another thread, and brings the answer back to the main thread
// before it touches WebKit.
Status GtkApp::emit(std::string_view event, const nlohmann::json& payload) {
  if (!is_valid_event_name(event)) return Failure{"The event name is not valid."};
  std::string text = payload.dump();
  std::string name(event);
  // On the main thread the event goes out at once, ahead of anything still queued. Elsewhere the
  // task owns copies of the name and text, so the caller's arguments may end first.
  if (queue_.on_main_thread()) {
    deliver_event_text(std::nullopt, name, text);
  } else {
    auto self = shared_from_this();
    queue_.post([self, name, text = std::move(text)] {
      self->deliver_event_text(std::nullopt, name, text);
    });
  }
  return {};
}

void GtkApp::deliver_event(const std::optional<std::string>& target, const std::string& event,
                           const nlohmann::json& payload) {
  deliver_event_text(target, event, payload.dump());
}

void GtkApp::deliver_event_text(const std::optional<std::string>& target, const std::string& event,
                                const std::string& payload_json) {
  for (auto& [label, record] : windows_) {
    if (target && *target != label) continue;
    auto ids = bridge_.listeners(label, event);
    if (ids.empty() || !record.view) continue;
    // Dumping the name as JSON yields a quoted, escaped literal that can stand in the script.
    std::string script = event_dispatch_script(nlohmann::json(event).dump(), payload_json, ids);
    webkit_web_view_evaluate_javascript(record.view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

namespace {

// Whether the web view's main frame shows the application's own origin.
bool shows_app_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // GUri gives port -1 when the address names none, so the right host with :8080 is refused, as is
  // one with user information. Scheme and host may be null and are tested before they are
  // compared.
  bool ours = scheme && host && kInterfaceScheme == scheme && kInterfaceHost == host &&
              !g_uri_get_userinfo(parsed) && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return ours;
}

}  // namespace

void GtkApp::on_script_message(WindowRecord& record, JSCValue* value,
                               WebKitScriptMessageReply* reply) {
  // The origin is read as the message arrives, so a later navigation does not change what this
  // call counts as.
  Caller caller{record.label, shows_app_origin(record.view)};
  nlohmann::json call;
  if (char* text = jsc_value_to_json(value, 0)) {
    // With exceptions off, malformed text gives a discarded value, which is rejected below.
    call = nlohmann::json::parse(text, text + std::strlen(text), nullptr, false);
    g_free(text);
  }
  // These references keep the reply and context alive until the answer. Copies of the struct copy
  // only the pointers, so answer() must release them once per call.
  PendingCall pending{webkit_script_message_reply_ref(reply),
                      JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                      std::chrono::steady_clock::now(), record.label};
  std::weak_ptr<GtkApp> weak = weak_from_this();
  CommandResponder responder([weak, pending](CommandAnswer answer) {
    auto app = weak.lock();
    if (!app) return;  // the loop has ended; the page is gone with it
    if (app->queue_.on_main_thread()) {
      app->answer(pending, std::move(answer));
      return;
    }
    // The application is looked up again when the task runs, since it may have ended by then.
    app->queue_.post([weak, pending, answer = std::move(answer)]() mutable {
      if (auto app = weak.lock()) app->answer(pending, std::move(answer));
    });
  });
  if (call.is_discarded()) {
    responder.reject(refused_call_error("bridge"));
    return;
  }
  bridge_.handle(call, caller, std::move(responder));
}

}  // namespace quorvane::desktop::gtk
