/*
 * Turns the raw bytes of one request head into a decision. judge_callback_request checks that the
 * head is complete and valid UTF-8, then that its first line is a GET of the callback path, and
 * raises the action from close_silently through answer_page to finish as these checks pass. Only
 * then does decide read the query and yield the code or an error. Nothing is kept between calls.
 */
#include "oauth/callback_request.h"

#include <vector>

#include "platform/base/text.h"
#include "platform/encoding/form_encoding.h"

namespace quorvane {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kCallbackPath = "/callback";
constexpr std::size_t kMaxCodeBytes = 2048;

std::vector<std::string_view> split_at_white_space(std::string_view valid_utf8) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = 0;
  bool in_word = false;
  while (pos < valid_utf8.size()) {
    // White space may take several bytes, so `here` keeps where the current code point began; a
    // word ends just before it.
    std::size_t here = pos;
    char32_t c = next_code_point(valid_utf8, pos);
    if (is_white_space(c)) {
      if (in_word) words.push_back(valid_utf8.substr(start, here - start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      start = here;
    }
  }
  if (in_word) words.push_back(valid_utf8.substr(start));
  return words;
}

Result<std::string, OAuthError> decide(std::string_view query, std::string_view expected_state) {
  std::optional<std::string> code, state, error;
  bool repeated = false;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    // Without '=' the whole piece is the name: a bare "code" counts as present with an empty
    // value, which is refused below.
    std::string name = decode_form_component(piece.substr(0, eq));
    std::string value =
        eq == std::string_view::npos ? std::string() : decode_form_component(piece.substr(eq + 1));
    std::optional<std::string>* slot = name == "code"    ? &code
                                       : name == "state" ? &state
                                       : name == "error" ? &error
                                                         : nullptr;
    if (slot == nullptr) continue;
    if (slot->has_value()) {
      repeated = true;
    } else {
      *slot = std::move(value);
    }
  }
  // Any second code, state or error spoils the callback, even with an equal value, so no rule is
  // needed for which one counts.
  if (repeated) return Failure{OAuthError::callback_invalid};
  if (error) {
    return Failure{*error == "access_denied" ? OAuthError::cancelled
                                             : OAuthError::callback_invalid};
  }
  if (!code || !state) return Failure{OAuthError::callback_invalid};
  if (code->empty() || code->size() > kMaxCodeBytes || has_space_or_control(*code))
    return Failure{OAuthError::callback_invalid};
  // Compared in constant time, so that the duration does not tell how much of the state matched.
  if (!constant_time_equal(expected_state, *state)) return Failure{OAuthError::state_mismatch};
  return std::move(*code);
}

}  // namespace

CallbackDecision judge_callback_request(std::string_view received,
                                        std::string_view expected_state) {
  CallbackDecision decision;
  if (received.size() < 4 || received.find(kHeadEnd) == std::string_view::npos) return decision;
  if (!is_valid_utf8(received)) return decision;

  decision.action = CallbackDecision::Action::answer_page;
  std::string_view line = received.substr(0, received.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto words = split_at_white_space(line);
  if (words.size() < 2 || words[0] != "GET") return decision;
  std::string_view target = words[1];
  std::string_view query;
  if (target == kCallbackPath) {
    // A bare path still ends the wait: decide finds no code and returns callback_invalid.
    query = {};
  } else if (target.size() > kCallbackPath.size() && target.substr(0, 9) == kCallbackPath &&
             target[9] == '?') {
    // The path has 9 characters, so "/callback?code=a" gives "code=a", while "/callbacks" is
    // answered as another page.
    query = target.substr(10);
  } else {
    return decision;
  }
  decision.action = CallbackDecision::Action::finish;
  decision.outcome = decide(query, expected_state);
  return decision;
}

}  // namespace quorvane
