/*
 * Turns one command answer into the reply shape the page reads, passing the payload on unchanged
 * and calling `offer` at most once.
 */
#include "platform/desktop/bridge/script_reply.h"

#include <utility>

namespace quorvane::desktop {

ScriptReply shape_script_reply(CommandAnswer answer, const OfferBytes& offer) {
  if (!answer.ok) return RejectedReply{std::move(answer.payload)};
  if (answer.bytes_key.empty()) return JsonTextReply{std::move(answer.payload)};
  // A key without bytes still yields a BytesReply, served from an empty body.
  if (!answer.bytes) answer.bytes = AnswerBytes::whole({});
  Result<std::string> address = offer(std::move(answer.bytes));
  if (!address.ok()) return RejectedReply{address.error()};
  return BytesReply{std::move(answer.payload), std::move(answer.bytes_key), std::move(*address),
                    std::move(answer.bytes_failure)};
}

}  // namespace quorvane::desktop
