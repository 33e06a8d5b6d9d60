#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/base/result.h"
#include "platform/desktop/bridge/command_responder.h"

namespace quorvane::desktop {

// What the page's script channel returns for one command answer. The bridge script tells the
// shapes apart by type: an error rejects the call, a string is parsed as the answer, and an
// array [JSON text, key, address, failure] is completed by fetching the bytes at the address, or
// rejected with the failure sentence when they cannot be had.

// The call is rejected with this message.
struct RejectedReply {
  std::string message;
};

// A plain answer as one JSON text: one string, parsed by the page, with no structured clone.
struct JsonTextReply {
  std::string json_text;
};

// An answer carrying bytes: the page fetches `address` once and puts the bytes under `key` of
// the object that `json_text` holds; when the fetch fails, the call rejects with `failure`.
struct BytesReply {
  std::string json_text;
  std::string key;
  std::string address;
  std::string failure;
};

using ScriptReply = std::variant<RejectedReply, JsonTextReply, BytesReply>;

// Keeps the bytes for one fetch by the page and gives their address, or fails when they cannot
// be offered.
using OfferBytes = std::function<Result<std::string>(std::shared_ptr<AnswerBytes> bytes)>;

// The shape of one answer. `offer` is called only for an answer that carries bytes; when it
// fails, the call is rejected with its error.
ScriptReply shape_script_reply(CommandAnswer answer, const OfferBytes& offer);

}  // namespace quorvane::desktop
