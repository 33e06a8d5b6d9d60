/*
 * Serves offered answers over HTTP on a loopback port, each one once. offer() stores the bytes
 * under a random token, starts an expiry timer and returns the address; a request then passes the
 * checks in serve(), which takes the bytes out and hands them to libsoup. The request handler and
 * the timers all work on one State through plain pointers and run on the main loop, so there is no
 * lock. That State must outlive them both.
 */
#include "platform/desktop/reply_server.h"

#include <libsoup/soup.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/crypto/constant_time_equal.h"
#include "platform/crypto/secure_random.h"

namespace quorvane::desktop {

namespace {

constexpr std::string_view kPathPrefix = "/reply/";

struct Offer {
  std::string token;
  std::unique_ptr<std::string> bytes;
  guint expiry = 0;  // main-loop source that drops the offer unfetched
};

}  // namespace

// Stays at one heap address from start() to the destructor; moving the unique_ptr that owns it
// doesn't move the State, so the pointers held by the handler and the timers remain valid.
struct ReplyServer::State {
  SoupServer* server = nullptr;
  std::string origin;
  std::string address_prefix;  // "http://127.0.0.1:PORT/reply/"
  std::chrono::milliseconds keep_for{};
  std::vector<Offer> offers;

  // The offer's bytes, removed from the waiting ones; null when no offer has this token.
  std::unique_ptr<std::string> take(std::string_view token) {
    for (auto it = offers.begin(); it != offers.end(); ++it) {
      if (!constant_time_equal(it->token, token)) continue;
      // Once the offer is erased its timer id is lost, and the destructor stops only the timers of
      // waiting offers. A timer left running here could fire after the State is gone. Removing it
      // also frees its ticket.
      if (it->expiry) g_source_remove(it->expiry);
      auto bytes = std::move(it->bytes);
      offers.erase(it);
      return bytes;
    }
    return nullptr;
  }

  // Called by the offer's own expiry source, which ends with the call: nothing to remove.
  void expire(std::string_view token) {
    // The token passed in belongs to the ticket, not to the offer, so it stays readable while the
    // offer is erased.
    std::erase_if(offers, [&](const Offer& offer) { return offer.token == token; });
  }
};

namespace {

// Data of one expiry timer. It has its own copy of the token, and GLib deletes it through the
// destroy callback, whether the timer fires or is removed early.
struct ExpiryTicket {
  ReplyServer::State* state;
  std::string token;
};

void refuse(SoupServerMessage* message, guint status) {
  soup_server_message_set_status(message, status, nullptr);
}

// Checks method, origin and path before it calls take(), so a request refused by one of these
// leaves the offer waiting. "no-store" is set first and thus goes out with refusals too.
void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto* state = static_cast<ReplyServer::State*>(data);
  SoupMessageHeaders* out = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(out, "Cache-Control", "no-store");
  if (std::strcmp(soup_server_message_get_method(message), SOUP_METHOD_GET) != 0) {
    soup_message_headers_replace(out, "Allow", "GET");
    return refuse(message, SOUP_STATUS_METHOD_NOT_ALLOWED);
  }
  // Only the page asks, and a page's fetch always names its origin: anything else is refused
  // without using up the offer.
  const char* origin =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
  if (!origin || state->origin != origin) return refuse(message, SOUP_STATUS_FORBIDDEN);
  std::string_view requested(path ? path : "");
  if (!requested.starts_with(kPathPrefix)) return refuse(message, SOUP_STATUS_NOT_FOUND);
  std::unique_ptr<std::string> bytes = state->take(requested.substr(kPathPrefix.size()));
  if (!bytes) return refuse(message, SOUP_STATUS_NOT_FOUND);

  // The page's origin differs from this server's, so the browser would keep the body from the
  // page's script without this header. The value sent back has just been found equal to the
  // expected origin.
  soup_message_headers_replace(out, "Access-Control-Allow-Origin", origin);
  soup_message_headers_replace(out, "Content-Type", "application/octet-stream");
  soup_message_headers_replace(out, "X-Content-Type-Options", "nosniff");
  soup_message_headers_set_content_length(out, static_cast<goffset>(bytes->size()));
  // Ownership passes from the unique_ptr to the GBytes, which uses the string's buffer without
  // copying it. The string must live until the last reference is dropped, and the callback deletes
  // it then.
  std::string* owned = bytes.release();
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
      owned);
  soup_message_body_append_bytes(soup_server_message_get_response_body(message), body);
  // Drops only our own reference; the response body holds one of its own until it is done with the
  // bytes.
  g_bytes_unref(body);
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
}

}  // namespace

Result<std::unique_ptr<ReplyServer>> ReplyServer::start(std::string page_origin,
                                                        std::chrono::milliseconds keep_for) {
  auto state = std::make_unique<State>();
  state->origin = std::move(page_origin);
  state->keep_for = keep_for;
  state->server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(state->server, std::string(kPathPrefix).c_str(), serve, state.get(),
                          nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, which is why the real one is read back from the
  // server's URIs below.
  if (!soup_server_listen_local(state->server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    g_object_unref(state->server);
    return Failure{"the reply server could not listen on 127.0.0.1: " + reason};
  }
  GSList* uris = soup_server_get_uris(state->server);
  // With no URI the port becomes -1 and ends in the failure branch below.
  const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port <= 0) {
    soup_server_disconnect(state->server);
    g_object_unref(state->server);
    return Failure{"the reply server has no port"};
  }
  state->address_prefix =
      "http://127.0.0.1:" + std::to_string(port) + std::string(kPathPrefix);
  return std::unique_ptr<ReplyServer>(new ReplyServer(std::move(state)));
}

ReplyServer::ReplyServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Timers are stopped and the server is disconnected while the State still exists, since both hold
// pointers to it; state_ itself is freed after this body has run.
ReplyServer::~ReplyServer() {
  for (const Offer& offer : state_->offers) {
    if (offer.expiry) g_source_remove(offer.expiry);
  }
  soup_server_disconnect(state_->server);
  g_object_unref(state_->server);
}

std::string ReplyServer::offer(std::string bytes) {
  Offer offer;
  offer.token = secure_random_hex(32);
  offer.bytes = std::make_unique<std::string>(std::move(bytes));
  // The interval is in milliseconds, so the default of 60 s is passed as 60000. The callback
  // returns G_SOURCE_REMOVE, so each timer fires at most once.
  offer.expiry = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(state_->keep_for.count()),
      [](gpointer data) -> gboolean {
        auto* ticket = static_cast<ExpiryTicket*>(data);
        ticket->state->expire(ticket->token);
        return G_SOURCE_REMOVE;
      },
      new ExpiryTicket{state_.get(), offer.token},
      [](gpointer data) { delete static_cast<ExpiryTicket*>(data); });
  // Built before the push_back below, which moves the token out of the local offer.
  std::string address = state_->address_prefix + offer.token;
  state_->offers.push_back(std::move(offer));
  return address;
}

std::size_t ReplyServer::waiting() const { return state_->offers.size(); }

}  // namespace quorvane::desktop
