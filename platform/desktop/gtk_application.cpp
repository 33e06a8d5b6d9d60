// Large answers: the bytes wait as one-time offers that the page fetches from the interface
// scheme.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/reply_offers.h"
#include "platform/desktop/schemes.h"

namespace quorvane::desktop::gtk {

void GtkApp::answer(WebKitScriptMessageReply* reply, CommandAnswer answer) {
  if (!reply_context_) reply_context_ = jsc_context_new();
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
  } else if (answer.bytes_key.empty()) {
    // The page parses the text itself (bridge_script): one string, no structured clone.
    GBytes* bytes = g_bytes_new_static(answer.payload.data(), answer.payload.size());
    JSCValue* value = jsc_value_new_string_from_bytes(reply_context_, bytes);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
  } else {
    // [object JSON text, key, address of the bytes]: the bridge script fetches them.
    const std::string address = offer_bytes(std::move(answer.bytes));
    JSCValue* value =
        jsc_value_new_array(reply_context_, G_TYPE_STRING, answer.payload.c_str(), G_TYPE_STRING,
                            answer.bytes_key.c_str(), G_TYPE_STRING, address.c_str(), G_TYPE_NONE);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(reply);
}

std::string GtkApp::offer_bytes(std::string bytes) {
  std::string path = reply_offers_.offer(std::move(bytes));
  schedule_reply_expiry();
  return std::string(kInterfaceScheme) + "://" + std::string(kInterfaceHost) + path;
}

void GtkApp::schedule_reply_expiry() {
  if (reply_expiry_) return;
  // One timer while offers wait; each run drops the late ones and waits again if any remain.
  reply_expiry_ = g_timeout_add_seconds(
      std::max<guint>(1, static_cast<guint>(reply_offers_.keep_for().count() / 1000 / 2)),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkApp*>(data);
        self->reply_offers_.drop_expired();
        if (self->reply_offers_.waiting() > 0) return G_SOURCE_CONTINUE;
        self->reply_expiry_ = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkApp::serve_reply(WebKitURISchemeRequest* request, std::string_view path) {
  // Only the page's own fetch gets the bytes: a GET from a web view of ours that shows our page.
  // Anything else is refused without using up the offer.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::unique_ptr<std::string> bytes;
  if (view && shows_app_origin(view) && method && std::strcmp(method, "GET") == 0) {
    bytes = reply_offers_.take(path);
  }
  if (!bytes) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string* owned = bytes.release();
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace quorvane::desktop::gtk
