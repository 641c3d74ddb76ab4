#include "shell/bridge_script.hpp"

namespace pravik::shell {

std::string_view bridge_script() {
  // Injected at document start, before any page script can replace what it captures.
  return R"js((() => {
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

  const bridge = { invoke, listen };
  Object.defineProperty(bridge, "__emit", { value: emit });
  Object.freeze(bridge);
  Object.defineProperty(window, "__PRAVIK__", { value: bridge, enumerable: true });
})();
)js";
}

}  // namespace pravik::shell
