#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/desktop/bridge/command_responder.h"
#include "src/shell/body_limit.h"
#include "src/shell/command_dispatcher.h"
#include "src/shell/configuration.h"

namespace quorvane {

class HttpBodySink;
class HttpClient;
struct HttpReply;
struct AppState;

inline constexpr const char* kRequestNotSent = "The request could not be sent.";
inline constexpr std::size_t kApiReplyBodyLimit = kLargestServiceBody;

// One service request on behalf of the page or the poller.
struct ApiRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // [name, value], in order
  std::optional<std::string> body;                           // none: no body
};

// The reply. The page receives it as JSON text {status, contentType, bodyBase64, workspaceId}
// (large bodies as bytes beside it, see kBodyBesideAnswerFrom); here the body is kept as bytes so
// that its base64 form is written only once, straight into that text (api_response_json), and the
// poller reads the bytes directly.
struct ApiResponse {
  int status = 0;
  std::string content_type;                 // first content-type header, or ""
  std::string body;                         // decoded reply body
  std::optional<std::string> workspace_id;  // lower-case UUID text, or none
};

// The client of every service request: 30 seconds for the whole exchange and for connecting,
// at most kApiReplyBodyLimit of reply body. Start-up builds it once.
std::shared_ptr<HttpClient> make_api_client();

// Carries out one request against the API base (`api_base_url`: serialised, without a trailing
// "/") through `client`. Blocking: call it on the blocking pool or on a thread of its own. Fails
// with kApiAddressNotConfigured or kRequestNotSent; any HTTP status is a reply. A `body_sink`
// that takes the body gets it as it arrives, and the response's own body stays empty.
Result<ApiResponse> execute_api_request(const HttpClient& client, std::string_view api_base_url,
                                        ApiRequest request, HttpBodySink* body_sink = nullptr);

// Status, content type and workspace id of a reply, as the response carries them; no body.
ApiResponse api_response_head(const HttpReply& reply);

// The answer text for the page: keys in the order status, contentType, bodyBase64, workspaceId.
std::string api_response_json(const ApiResponse& response);

// Bodies from this size on reach the page as bytes beside the answer instead of base64 inside
// it: the page would turn a large JSON text into a string and parse it at some 50 ms per MiB.
// The answer is then api_response_head_json (status, contentType, workspaceId) with the bytes
// under "body".
inline constexpr std::size_t kBodyBesideAnswerFrom = 64 * 1024;
std::string api_response_head_json(const ApiResponse& response);

// The `request` argument of the api_request command: an object with method, url, headers and an
// optional body (null or absent: none), or the same four as an array. Gives the channel's
// argument error otherwise.
Result<ApiRequest> read_api_request_argument(std::string_view command, const nlohmann::json& args);

// The api_request command, through the state's API client. Blocking: the dispatcher runs it on
// the pool for blocking work.
void api_request(AppState& state, const nlohmann::json& args,
                 const desktop::CommandResponder& responder);
void api_request_command(CommandCall call);

}  // namespace quorvane
