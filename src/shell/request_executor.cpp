/*
 * Carries the page's service requests to the API and turns the replies into answers. api_request
 * reads the arguments, checks the configuration in the application state and sends through
 * execute_api_request, which fails without sending when the address lies outside the base or the
 * method is not allowed. A reply then takes one of three ways: base64 inside the JSON text when
 * small, bytes beside the answer when large, or bytes streamed through BodyToPage while they
 * arrive. Once streaming has begun the page has its answer, so later failures go through the byte
 * object and not through a rejection.
 */
#include "src/shell/request_executor.h"

#include <algorithm>
#include <charconv>

#include "platform/base/large_buffer.h"
#include "platform/base/text.h"
#include "platform/base/uuid_text.h"
#include "platform/desktop/bridge/command_arguments.h"
#include "platform/encoding/base64.h"
#include "platform/http/http_client.h"
#include "src/shell/app_state.h"

namespace quorvane {
namespace {

// Compares in lower case, so any spelling of these six names passes. Headers with other names are
// dropped silently by forwarded_headers, without failing the request.
bool is_forwarded_header(std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  return lower == "accept" || lower == "content-type" || lower == "authorization" ||
         lower == "x-quorvane-request" || lower == "x-tk-visitor" || lower == "x-tk-session";
}

// The character after the base must be "/", so that a longer host or path segment cannot pass as
// the base. With a base ending in "/v1", "/v1" and "/v1/items" are accepted, while "/v10" and
// "/v1?x" are refused.
bool is_under_base(std::string_view url, std::string_view base) {
  return url == base ||
         (url.size() > base.size() && url.starts_with(base) && url[base.size()] == '/');
}

// Exact spellings that appear more than once keep the later value in the earlier place; "x-"
// headers may legitimately repeat and are all sent.
std::vector<HttpHeader> forwarded_headers(std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<HttpHeader> out;
  for (auto& pair : pairs) {
    std::string& name = pair.first;
    std::string& value = pair.second;
    if (!is_forwarded_header(name)) continue;
    const bool repeatable = name.size() >= 2 && ascii_lower(name[0]) == 'x' && name[1] == '-';
    // The comparison is exact: "Accept" sent twice gives one header with the second value, but
    // "Accept" and "accept" stay two headers.
    if (!repeatable) {
      auto same =
          std::find_if(out.begin(), out.end(), [&](const HttpHeader& h) { return h.name == name; });
      if (same != out.end()) {
        same->value = std::move(value);
        continue;
      }
    }
    // Moves the strings out of the caller's pairs, which must not be read afterwards.
    out.push_back({std::move(name), std::move(value)});
  }
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Without the cast, bytes from 0x80 on would be negative where char is signed and would be
    // escaped as control characters. As unsigned values they are copied unchanged, which keeps
    // UTF-8 text intact.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

Result<std::string> read_pair_text(std::string_view command, const nlohmann::json& value,
                                   std::string_view what) {
  if (!value.is_string()) {
    return Failure{desktop::argument_error(
        command, "request", std::string(what) + ": " + desktop::type_complaint("a string", value))};
  }
  return value.get<std::string>();
}

}  // namespace

std::shared_ptr<HttpClient> make_api_client() {
  return make_http_client({std::chrono::seconds(30), std::chrono::seconds(30), kApiReplyBodyLimit});
}

ApiResponse api_response_head(const HttpReply& reply) {
  ApiResponse response;
  response.status = reply.status;
  // Text that is not valid UTF-8 is left out, because the value is later copied into JSON; the
  // content type then stays empty.
  if (const std::string* type = reply.header("content-type"); type && is_valid_utf8(*type)) {
    response.content_type = *type;
  }
  // A header that is not a UUID counts as absent, so the page gets null instead of a malformed id.
  if (const std::string* workspace = reply.header("x-quorvane-workspace");
      workspace && is_uuid_text(*workspace)) {
    response.workspace_id = ascii_lowercase(*workspace);
  }
  return response;
}

Result<ApiResponse> execute_api_request(const HttpClient& client, std::string_view api_base_url,
                                        ApiRequest request, HttpBodySink* body_sink) {
  // The address is checked first and on the bytes: no parsing that could read it differently.
  if (!is_under_base(request.url, api_base_url))
    return Failure{std::string(kApiAddressNotConfigured)};

  // Upper-cased before the check, so "get" is accepted and goes out as "GET".
  std::string method = ascii_uppercase(request.method);
  if (method != "GET" && method != "PUT" && method != "POST" && method != "PATCH" &&
      method != "DELETE") {
    return Failure{kRequestNotSent};
  }

  HttpRequest http{std::move(method), std::move(request.url), forwarded_headers(request.headers),
                   std::move(request.body)};
  auto reply = client.send(http, body_sink);
  // Reached when there is no reply at all; an HTTP error status such as 500 is an ordinary reply
  // and is returned with its body.
  if (!reply) return Failure{kRequestNotSent};

  ApiResponse response = api_response_head(*reply);
  response.body = std::move(reply->body);
  return response;
}

namespace {

// Keys in the order status, contentType, [bodyBase64,] workspaceId.
std::string answer_json(const ApiResponse& response, bool with_body) {
  std::string out;
  // Sized once: the base64 text is written in place and nothing is copied while growing.
  const std::size_t body_size = with_body ? base64_encoded_size(response.body.size()) : 0;
  reserve_large_buffer(out, 64 + response.content_type.size() * 6 + body_size);
  out += "{\"status\":";
  out += std::to_string(response.status);
  out += ",\"contentType\":";
  append_json_string(out, response.content_type);
  if (with_body) {
    out += ",\"bodyBase64\":\"";
    append_base64(out, response.body);
    out += '"';
  }
  out += ",\"workspaceId\":";
  if (response.workspace_id) {
    append_json_string(out, *response.workspace_id);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

}  // namespace

std::string api_response_json(const ApiResponse& response) {
  return answer_json(response, /*with_body=*/true);
}

std::string api_response_head_json(const ApiResponse& response) {
  return answer_json(response, /*with_body=*/false);
}

Result<ApiRequest> read_api_request_argument(std::string_view command, const nlohmann::json& args) {
  auto value = desktop::read_argument(command, args, "request");
  if (!value) return Failure{value.error()};
  const nlohmann::json& record = **value;
  auto complaint = [&](const std::string& text) {
    return Failure{desktop::argument_error(command, "request", text)};
  };

  // Both accepted shapes are reduced to four pointers into args, in the order of kNames, so the
  // checks further down treat them alike. A null pointer means the field was absent.
  const nlohmann::json* fields[4] = {};
  static constexpr const char* kNames[4] = {"method", "url", "headers", "body"};
  if (record.is_object()) {
    for (int i = 0; i < 4; ++i) {
      auto found = record.find(kNames[i]);
      if (found != record.end()) fields[i] = &*found;
    }
    // Stops before index 3 because body may be absent. The first missing name is the one reported:
    // with url and headers both absent, the complaint names url.
    for (int i = 0; i < 3; ++i) {
      if (!fields[i]) return complaint(std::string("missing field `") + kNames[i] + "`");
    }
  } else if (record.is_array()) {
    // Positions carry the meaning here, so a request without a body still needs a fourth element,
    // null.
    if (record.size() != 4) {
      return complaint("expected an array of 4 elements, found " + std::to_string(record.size()));
    }
    for (int i = 0; i < 4; ++i) fields[i] = &record[static_cast<std::size_t>(i)];
  } else {
    return complaint(desktop::type_complaint("an object", record));
  }

  ApiRequest request;
  for (int i = 0; i < 2; ++i) {
    auto text = read_pair_text(command, *fields[i], kNames[i]);
    if (!text) return Failure{text.error()};
    (i == 0 ? request.method : request.url) = std::move(*text);
  }
  const nlohmann::json& headers = *fields[2];
  if (!headers.is_array())
    return complaint("headers: " + desktop::type_complaint("an array", headers));
  for (const nlohmann::json& pair : headers) {
    if (!pair.is_array() || pair.size() != 2) {
      return complaint("headers: expected a list of two strings");
    }
    auto name = read_pair_text(command, pair[0], "header name");
    if (!name) return Failure{name.error()};
    auto text = read_pair_text(command, pair[1], "header value");
    if (!text) return Failure{text.error()};
    request.headers.emplace_back(std::move(*name), std::move(*text));
  }
  // An absent body and an explicit null both leave request.body empty, whereas an empty string is
  // kept as a body of zero length.
  if (fields[3] && !fields[3]->is_null()) {
    auto body = read_pair_text(command, *fields[3], "body");
    if (!body) return Failure{body.error()};
    request.body = std::move(*body);
  }
  return request;
}

namespace {

// A reply body large enough to go beside the answer, whose length is announced and which needs
// no decoding, goes on to the page while it arrives: the page's fetch of the bytes runs
// alongside their receipt instead of after it. The answer is given as soon as the head is in;
// should the body then fail, the page's call rejects with the executor's sentence as before.
class BodyToPage final : public HttpBodySink {
 public:
  explicit BodyToPage(const desktop::CommandResponder& responder) : responder_(responder) {}

  // Decides from the head alone whether to stream. Returning false leaves the body to be collected
  // in the reply, and api_request then answers after the exchange.
  bool begin(const HttpReply& head) override {
    const std::optional<std::size_t> length = announced_length(head);
    // Both ends are inclusive: an announced length of 65536 is streamed, 65535 is not. The upper
    // bound is checked before a buffer of that size is requested.
    if (!length || *length < kBodyBesideAnswerFrom || *length > kApiReplyBodyLimit) return false;
    // With another coding the announced length counts the encoded bytes, which would not match the
    // decoded ones the buffer is sized for.
    if (const std::string* coding = head.header("content-encoding");
        coding && !equals_ignoring_ascii_case(trim_blanks_and_tabs(*coding), "identity")) {
      return false;
    }
    // From here on answered() is true, so api_request must end through finish() and not answer a
    // second time.
    bytes_ = std::make_shared<desktop::AnswerBytes>(*length);
    responder_.resolve_with_arriving_bytes(api_response_head_json(api_response_head(head)), "body",
                                           bytes_, kRequestNotSent);
    return true;
  }

  // Needs a begin() that returned true; before that there is no buffer.
  void take(std::string_view bytes) override { bytes_->append(bytes); }

  bool answered() const { return bytes_ != nullptr; }

  // The exchange is over: all the bytes came, or the page is told they will not.
  void finish(bool exchanged) {
    // An exchange can succeed and still deliver fewer bytes than announced, so completeness is
    // checked as well.
    if (!exchanged || !bytes_->complete()) bytes_->fail();
  }

 private:
  static std::optional<std::size_t> announced_length(const HttpReply& head) {
    const std::string* text = head.header("content-length");
    if (!text) return std::nullopt;
    const std::string_view digits = trim_blanks_and_tabs(*text);
    std::size_t length = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // The number must fill the whole text. "70000" is accepted; "70000, 70000", "-1", an empty
    // text and a value too large for size_t give none, and the body is then not streamed.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return length;
  }

  // Held by reference: the responder must outlive this object, which api_request ensures by
  // keeping the object in its own frame.
  const desktop::CommandResponder& responder_;
  // Shared with the responder, so the bytes can outlive this object.
  std::shared_ptr<desktop::AnswerBytes> bytes_;
};

}  // namespace

void api_request(AppState& state, const nlohmann::json& args,
                 const desktop::CommandResponder& responder) {
  auto request = read_api_request_argument("api_request", args);
  if (!request) return responder.reject(request.error());
  if (!state.api_base_url) return responder.reject(std::string(kApiAddressNotConfigured));
  if (!state.api_client) return responder.reject(kRequestNotSent);
  const std::string base = *state.api_base_url;
  BodyToPage to_page(responder);
  try {
    auto response = execute_api_request(*state.api_client, base, std::move(*request), &to_page);
    // Tested before the error check, because a failure after the head was passed on must not lead
    // to a rejection on top of the answer already given.
    if (to_page.answered()) return to_page.finish(response.ok());
    if (!response) return responder.reject(response.error());
    // Reached with a large body when begin() declined it, for instance because the reply announced
    // no length.
    if (response->body.size() >= kBodyBesideAnswerFrom) {
      std::string head = api_response_head_json(*response);
      return responder.resolve_with_bytes(std::move(head), "body", std::move(response->body));
    }
    std::string answer = api_response_json(*response);
    // The body is no longer needed once its base64 is in the answer.
    response->body = std::string();
    responder.resolve_json_text(std::move(answer));
  } catch (...) {
    // Out of memory for a large reply, or anything else that ends the step without a result.
    if (to_page.answered()) return to_page.finish(false);
    responder.reject(kRequestNotSent);
  }
}

void api_request_command(CommandCall call) {
  api_request(app_state(call.app()), call.args(), call.responder());
}

}  // namespace quorvane
