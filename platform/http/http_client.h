#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace quorvane {

struct HttpHeader {
  std::string name;
  std::string value;
};

// One exchange. Headers are sent in list order exactly as written (names and values untouched);
// the client adds only Host, its user agent, "Accept: */*" when no accept header is given,
// "accept-encoding: gzip" and the length of a body.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;  // none: no body at all; "" is a body of length 0
};

struct HttpReply {
  int status = 0;
  std::vector<HttpHeader> headers;  // of the final reply head, in arrival order
  std::string body;                 // gzip already decoded; other codings as received

  // The value of the first header of that name (compared without regard to ASCII case).
  const std::string* header(std::string_view name) const;
};

enum class HttpErrorKind {
  refused_address,  // not a usable address, a scheme other than https, or http to a non-loopback
                    // host
  refused_header,   // a header name or value that would change the shape of the request
  name_lookup,
  connection,
  tls,
  timed_out,
  too_large,         // the decoded body went over the limit
  bad_reply,         // malformed reply head or undecodable gzip body
  body_interrupted,  // the connection ended before the announced body was complete
  internal,
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::internal;
  bool reply_head_received = false;
  int status = 0;  // the reply's status when its head arrived before the failure, else 0
};

std::string_view http_error_kind_name(HttpErrorKind kind);

// The time-outs and the body limit have no defaults: they are the policy of whoever makes the
// client (the program sets its own in src/).
struct HttpClientOptions {
  HttpClientOptions(std::chrono::milliseconds overall, std::chrono::milliseconds connect,
                    std::size_t largest_body)
      : overall_timeout(overall), connect_timeout(connect), body_limit(largest_body) {}

  std::chrono::milliseconds overall_timeout;  // the whole exchange, body included
  std::chrono::milliseconds connect_timeout;  // one connection attempt
  // Largest accepted body, counted after gzip decoding; one byte more fails with too_large.
  std::size_t body_limit;
  // Plain http only to "localhost" and "127.0.0.1", the hosts the configuration accepts for it.
  bool allow_loopback_http = true;
  // Roots to trust in place of the built-in ones (PEM). Only tests set it, to show that a
  // server is accepted exactly when its root is trusted; the program's clients never do.
  std::string trusted_roots_pem;
};

// Takes a reply's body while it arrives instead of the reply holding it whole, so that the bytes
// can go on before the last of them is in. Called on the sending thread.
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // The final reply head has arrived: its status and headers, no body. True takes the body: it
  // then comes to take() as it arrives (decoded, within the client's body limit) and the reply's
  // own body stays empty. False leaves it to the reply.
  virtual bool begin(const HttpReply& head) = 0;
  virtual void take(std::string_view bytes) = 0;
};

// A blocking HTTP/1.1 client: no redirects (a 3xx is the reply), no proxy, no cookies, no
// connection shared between calls, TLS verified only against the roots built into the program.
// send() may be called from several threads at once.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // `sink`, when given, is offered the body as it arrives (see HttpBodySink).
  virtual Result<HttpReply, HttpError> send(const HttpRequest& request,
                                            HttpBodySink* sink) const = 0;
  Result<HttpReply, HttpError> send(const HttpRequest& request) const {
    return send(request, nullptr);
  }
};

std::unique_ptr<HttpClient> make_http_client(HttpClientOptions options);

// The user agent the client sends with every request.
std::string_view http_user_agent();

}  // namespace quorvane
