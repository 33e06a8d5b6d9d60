#include "platform/desktop/bridge/bridge_script.h"

namespace quorvane::desktop {

namespace {

// Answers arrive as JSON text: one string crosses the process boundary instead of a structured
// clone of a large object, and the page parses it once. An answer with bytes arrives as
// [object JSON text, key, one-time loopback address, failure sentence]: the bytes are fetched as
// they are (across origins, without credentials; the server names our origin) and put into the
// object under the key as a Uint8Array; when they cannot be had, the call rejects with the
// sentence.
constexpr std::string_view kScript = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.quorvane;
  if (!channel || window.__QUORVANE__) return;
  var key = "@KEY@";
  var post = channel.postMessage.bind(channel);
  var parse = JSON.parse;
  var fetchOnce = window.fetch.bind(window);
  var Bytes = Uint8Array;
  var callbacks = new Map();
  var nextId = 1;
  function bare(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }
  function fetchBytes(address) {
    return fetchOnce(address, { cache: "no-store", credentials: "omit",
                                referrerPolicy: "no-referrer" });
  }
  function withBytes(reply) {
    // A connection the reply server closed unread (a local process flooding it) is tried once
    // more; the bytes are still waiting for it.
    return fetchBytes(reply[2])
      .catch(function () { return fetchBytes(reply[2]); })
      .then(function (response) {
        if (!response.ok) throw reply[3];
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        var value = parse(reply[0]);
        value[reply[1]] = new Bytes(buffer);
        return value;
      }, function () { throw reply[3]; });
  }
  function answered(reply) {
    return typeof reply === "string" ? parse(reply) : withBytes(reply);
  }
  function invoke(cmd, args) {
    var message = { key: key, cmd: String(cmd), args: args === undefined ? {} : args };
    var sent;
    try {
      sent = post(message);
    } catch (error) {
      return Promise.reject(bare(error));
    }
    return sent.then(answered, function (error) { throw bare(error); });
  }
  function unlisten(event, id) {
    callbacks.delete(id);
    return invoke("event|unlisten", { event: event, eventId: id });
  }
  function listen(event, callback) {
    var id = nextId++;
    callbacks.set(id, { event: event, callback: callback });
    return invoke("event|listen", { event: event, handler: id }).then(
      function () { return function () { return unlisten(event, id); }; },
      function (error) { callbacks.delete(id); throw error; });
  }
  function emit(event, payload) {
    return invoke("event|emit", { event: event, payload: payload === undefined ? null : payload });
  }
  function emitTo(target, event, payload) {
    return invoke("event|emit_to",
                  { target: target, event: event, payload: payload === undefined ? null : payload });
  }
  function dispatch(event, ids, payload) {
    for (var i = 0; i < ids.length; i++) {
      var entry = callbacks.get(ids[i]);
      if (!entry || entry.event !== event) continue;
      try {
        entry.callback({ event: event, id: ids[i], payload: payload });
      } catch (error) {
        console.error(error);
      }
    }
  }
  Object.defineProperty(window, "__QUORVANE_EVENT__", { value: dispatch });
  Object.defineProperty(window, "__QUORVANE__", {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, emit: emit,
                           emitTo: emitTo }),
  });
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script(kScript);
  auto at = script.find("@KEY@");
  script.replace(at, 5, key);
  return script;
}

std::string event_dispatch_script(std::string_view event_json, std::string_view payload_json,
                                  const std::vector<std::int64_t>& ids) {
  std::string script = "window.__QUORVANE_EVENT__&&window.__QUORVANE_EVENT__(";
  script += event_json;
  script += ",[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) script += ',';
    script += std::to_string(ids[i]);
  }
  script += "],";
  script += payload_json;
  script += ");";
  return script;
}

}  // namespace quorvane::desktop
