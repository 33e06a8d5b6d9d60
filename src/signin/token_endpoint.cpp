/*
 * Sends form posts to the issuer's token endpoints and interprets their error replies. post_form
 * reports a network failure only when there is no usable answer, and leaves judging the status to
 * its caller; classify_oauth_error can then turn an error body into a more exact kind.
 */
#include "src/signin/token_endpoint.h"

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/http/http_client.h"

namespace quorvane {

std::shared_ptr<HttpClient> make_token_endpoint_client(std::chrono::milliseconds overall_timeout) {
  HttpClientOptions options;
  options.overall_timeout = overall_timeout;
  // Connecting may use up the whole allowance, but the overall limit still bounds the call.
  options.connect_timeout = overall_timeout;
  options.body_limit = std::size_t{1} << 20;
  return make_http_client(options);
}

Result<FormReply, SignInError> post_form(const HttpClient& client, const std::string& url,
                                         std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"content-type", "application/x-www-form-urlencoded"},
                     {"accept", "application/json"}};
  request.body = std::move(body);
  auto reply = client.send(request);
  if (!reply) {
    // The head arrived, so the issuer did answer; only its body could not be read (over the
    // limit, cut short, bad gzip). Below 400 that body counts as empty, so that a revocation the
    // issuer accepted is reported as done.
    const HttpError& error = reply.error();
    if (error.reply_head_received && error.status >= 100 && error.status < 400)
      return FormReply{std::string(), error.status};
    return Failure{SignInError::network_failed};
  }
  int status = reply->status;
  // Checked before the body is moved from below. An error reply needs its text to be classified,
  // so one that is not UTF-8 is a failure, while a success keeps its status and loses only the
  // body.
  bool readable = is_valid_utf8(reply->body);
  if (status >= 400 && !readable) return Failure{SignInError::network_failed};
  return FormReply{readable ? std::move(reply->body) : std::string(), status};
}

SignInError classify_oauth_error(std::string_view body, SignInError fallback) {
  // With exceptions off, malformed text gives a discarded value instead of a throw; an empty body
  // takes this way to the fallback.
  auto value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return fallback;
  auto member = value.find("error");
  if (member == value.end() || !member->is_string()) return fallback;
  const std::string& code = member->get_ref<const std::string&>();
  if (code.empty() || code.size() > 64) return fallback;
  for (char c : code) {
    bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return fallback;
  }
  // The comparison is exact and case-sensitive: "invalid_grant" asks for a new sign-in, whereas
  // "Invalid_Grant" passes the character check but ends as the fallback.
  if (code == "invalid_grant") return SignInError::sign_in_required;
  if (code == "access_denied") return SignInError::cancelled;
  return fallback;
}

}  // namespace quorvane
