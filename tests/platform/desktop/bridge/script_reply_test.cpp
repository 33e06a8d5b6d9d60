/*
 * Runs a table of command answers through shape_script_reply and checks the reply shape each one
 * takes. Every row also fixes what the offer callback returns, and that callback records the bytes
 * it receives. The reply is flattened to strings by parts, then the reply and the recorded bytes
 * are compared separately, so a correct reply still fails if bytes were offered when they should
 * not have been.
 */
#include "platform/desktop/bridge/script_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::desktop {
namespace {

using namespace std::string_literals;

// The shape as plain values, so that one comparison shows the whole reply.
std::vector<std::string> parts(const ScriptReply& reply) {
  // The leading tag keeps shapes apart even when their texts are equal, as a rejection and a plain
  // answer could be.
  if (auto* rejected = std::get_if<RejectedReply>(&reply)) return {"rejected", rejected->message};
  if (auto* text = std::get_if<JsonTextReply>(&reply)) return {"text", text->json_text};
  // std::get throws for any other alternative, so a new reply shape cannot pass here as bytes.
  const auto& bytes = std::get<BytesReply>(reply);
  return {"bytes", bytes.json_text, bytes.key, bytes.address, bytes.failure};
}

CommandAnswer answer(bool ok, std::string payload, std::string key, std::string bytes,
                     std::string failure = kBytesUnreadable) {
  // The fields are filled by position, so this order must follow the declaration order of
  // CommandAnswer.
  return {ok, std::move(payload), std::move(key), AnswerBytes::whole(std::move(bytes)),
          std::move(failure)};
}

TEST(ScriptReply, EachAnswerTakesItsShape) {
  const std::string address = "http://127.0.0.1:41234/reply/t0ken";
  struct Case {
    const char* name;
    CommandAnswer answer;
    Result<std::string> offered_address;
    std::vector<std::string> expected;
    std::optional<std::string> expected_offer;  // none: the bytes must not be offered
  } cases[] = {
      {"plain answer",
       answer(true, R"({"a":1})", "", ""),
       address,
       {"text", R"({"a":1})"},
       std::nullopt},
      {"plain answer with stray bytes and no key",
       answer(true, "[1,2]", "", "ignored"),
       address,
       {"text", "[1,2]"},
       std::nullopt},
      {"rejection",
       answer(false, "The window no longer exists.", "", ""),
       address,
       {"rejected", "The window no longer exists."},
       std::nullopt},
      {"rejection that names a key still rejects",
       answer(false, "failed", "body", "bytes"),
       address,
       {"rejected", "failed"},
       std::nullopt},
      {"answer with bytes",
       answer(true, R"({"status":200})", "body", "\x00\x01\xff raw"s),
       address,
       {"bytes", R"({"status":200})", "body", address, kBytesUnreadable},
       "\x00\x01\xff raw"s},
      {"answer with no bytes under its key",
       answer(true, R"({"status":204})", "body", ""),
       address,
       {"bytes", R"({"status":204})", "body", address, kBytesUnreadable},
       ""},
      {"answer whose bytes name their own failure",
       answer(true, R"({"status":200})", "body", "x", "The request could not be sent."),
       address,
       {"bytes", R"({"status":200})", "body", address, "The request could not be sent."},
       "x"},
      {"bytes that cannot be offered reject the call",
       answer(true, R"({"status":200})", "body", "payload"),
       Failure{"The answer could not be handed to the page."},
       {"rejected", "The answer could not be handed to the page."},
       "payload"},
  };
  for (auto& test : cases) {
    std::optional<std::string> offered;
    ScriptReply reply = shape_script_reply(test.answer, [&](std::shared_ptr<AnswerBytes> bytes) {
      EXPECT_FALSE(offered.has_value()) << test.name << ": offered twice";
      // Copied into a string so the later comparison does not depend on the shared bytes staying
      // alive. An empty payload still sets the optional: the 204 row expects an offer of "", which
      // differs from no offer at all.
      offered = std::string(bytes->from(0).bytes);
      return test.offered_address;
    });
    EXPECT_EQ(parts(reply), test.expected) << test.name;
    EXPECT_EQ(offered, test.expected_offer) << test.name;
  }
}

}  // namespace
}  // namespace quorvane::desktop
