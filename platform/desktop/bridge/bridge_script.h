#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::desktop {

// The name of the script message handler the page posts its calls to.
inline constexpr std::string_view kBridgeHandlerName = "quorvane";

// The script injected into the main frame of every page before the page's own scripts. It
// defines the page's only way to the native side, a frozen `window.__QUORVANE__`:
//   invoke(command, args = {})  -> Promise of the JSON answer; rejects with the bare error string
//   listen(event, callback)     -> Promise of an unlisten function; callback({event, id, payload})
//   unlisten(event, id)         -> Promise
//   emit(event, payload)        -> Promise (to every window's listeners)
//   emitTo(target, event, payload)
// The per-run key lives only inside the script's closure.
std::string bridge_script(std::string_view key);

// Script that hands one event to the page's listeners with these ids.
std::string event_dispatch_script(std::string_view event_json, std::string_view payload_json,
                                  const std::vector<std::int64_t>& ids);

}  // namespace quorvane::desktop
