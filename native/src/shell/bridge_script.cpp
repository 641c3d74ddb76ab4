/*
 * Builds the script that gives a page its bridge object, with the configuration written into it. A
 * page call goes out through invoke as JSON text, and its reply is parsed back from JSON. Events
 * go the other way: __emit passes them to the functions that listen has stored under that name.
 */
#include "shell/bridge_script.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace pravik::shell {
namespace {

// The JSON text of `config` as a script string literal: data for JSON.parse, never code.
std::string config_literal(const boost::json::object& config) {
  // The inner call makes the JSON text, the outer one quotes and escapes it: {"a":1} becomes
  // "{\"a\":1}".
  return boost::json::serialize(boost::json::string(boost::json::serialize(config)));
}

}  // namespace

// In the script, emit walks a copy of the set, so a listener may remove itself while it runs, and
// one that throws does not stop the rest. Each listen call wraps its handler anew, so a function
// registered twice runs twice.
std::string bridge_script(const boost::json::object& config) {
  // Injected at document start, before any page script can replace what it captures.
  std::string script = R"js((() => {
  "use strict";
  if (window.__PRAVIK__) return;
  const handler = window.webkit.messageHandlers.pravik;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  // WebKit turns a native rejection into an Error; the page wants the native text itself.
  const text = (e) => (e instanceof Error ? e.message : String(e));
  const listeners = new Map();

  const invoke = (name, args) => {
    let message;
    try {
      message = stringify({ cmd: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(text(e));
    }
    return post(message).then((reply) => parse(reply), (e) => { throw text(e); });
  };

  const listen = (name, handler) => {
    const key = String(name);
    let set = listeners.get(key);
    if (!set) listeners.set(key, (set = new Set()));
    const entry = (event) => handler(event);
    set.add(entry);
    return Promise.resolve(() => { set.delete(entry); });
  };

  const emit = (name, payload) => {
    const set = listeners.get(name);
    if (!set) return;
    for (const entry of [...set]) {
      try { entry({ event: name, payload }); } catch (e) { console.error(e); }
    }
  };

  const freeze = (value) => {
    if (value && typeof value === "object") {
      for (const key of Object.keys(value)) freeze(value[key]);
      Object.freeze(value);
    }
    return value;
  };
  const config = freeze(parse(@CONFIG@));

  const bridge = { invoke, listen, config };
  Object.defineProperty(bridge, "__emit", { value: emit });
  Object.freeze(bridge);
  Object.defineProperty(window, "__PRAVIK__", { value: bridge, enumerable: true });
})();
)js";
  const auto at = script.find("@CONFIG@");
  // 8 is the length of "@CONFIG@". The position was found beforehand, so the same text inside the
  // configuration stays as it is.
  script.replace(at, 8, config_literal(config));
  return script;
}

}  // namespace pravik::shell
