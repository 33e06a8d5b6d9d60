#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"

namespace quorvane {

class HttpClient;

// Each call to a token endpoint, connecting included, gives up after this long.
inline constexpr std::chrono::milliseconds kTokenEndpointTimeout = std::chrono::seconds(15);

// The client shared by every call to the sign-in issuer's token endpoints (start-up builds it
// with kTokenEndpointTimeout). Token replies are small: a body over 1 MiB counts as unreadable.
std::shared_ptr<HttpClient> make_token_endpoint_client(std::chrono::milliseconds overall_timeout);

struct FormReply {
  std::string body;
  int status = 0;
};

// One POST of a form body to a token endpoint. Any HTTP status is a reply; only a missing reply,
// or an error reply (400 or more) whose body cannot be read or is not UTF-8, is network_failed.
// Below 400, a body that cannot be read (over the client's limit, cut short, bad gzip) or is not
// UTF-8 reads as empty. Nothing is retried or logged.
Result<FormReply, SignInError> post_form(const HttpClient& client, const std::string& url,
                                         std::string body);

// The kind named by an error reply's "error" member: "invalid_grant" and "access_denied" are
// recognised exactly; everything else is `fallback`.
SignInError classify_oauth_error(std::string_view body, SignInError fallback);

}  // namespace quorvane
