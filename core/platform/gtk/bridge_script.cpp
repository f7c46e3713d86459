/*
 * Builds the page's bridge script by filling markers in a fixed JavaScript template: first the
 * handler and receiver names, then the launch key as a JSON string literal. The script wraps every
 * call with the key and posts it to the message handler. It turns each reply into a resolved value
 * or a rejection. Core events come back through the fixed receiver function, which passes them to
 * the listeners registered with listen.
 */
#include "platform/gtk/bridge_script.h"

#include <nlohmann/json.hpp>

namespace tarn::platform::gtk {
namespace {

// Everything the page's own code could later replace (JSON, bind, the handler object) is taken
// once, before any page script runs, and the key only ever appears inside a string built here,
// so no page-level hook sees it.
constexpr const char* kScript = R"JS((() => {
  'use strict';
  const key = @KEY@;
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const listeners = new Map();

  function send(call) {
    const text = '{"key":' + stringify(key) + ',"call":' + stringify(call) + '}';
    return post(text).then(
      (reply) => {
        if (reply !== null && typeof reply === 'object' && reply.ok === true) return reply.value ?? null;
        if (reply !== null && typeof reply === 'object' && reply.ok === false) throw reply.error;
        throw 'The Tarn core sent an unreadable answer.';
      },
      (failure) => {
        throw 'The Tarn core could not be reached: ' + String(failure && failure.message ? failure.message : failure);
      },
    );
  }
  const done = () => undefined;

  function deliver(event, payload) {
    const callbacks = listeners.get(event);
    if (!callbacks) return;
    for (const callback of [...callbacks]) {
      try {
        callback(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  const shell = Object.freeze({
    invoke: (cmd, args) => send({ op: 'invoke', cmd, args: args ?? {} }),
    minimize: () => send({ op: 'minimize' }).then(done),
    toggleMaximize: () => send({ op: 'toggleMaximize' }).then(done),
    close: () => send({ op: 'close' }).then(done),
    startDrag: () => send({ op: 'startDrag' }).then(done),
    setZoom: (factor) => send({ op: 'setZoom', factor }).then(done),
    pickFolder: (title) => send({ op: 'pickFolder', title: title ?? null }),
    confirm: (message, options) =>
      send({ op: 'confirm', message, title: options?.title ?? null, okLabel: options?.okLabel ?? null }),
    listen(event, callback) {
      let callbacks = listeners.get(event);
      if (!callbacks) listeners.set(event, (callbacks = new Set()));
      const entry = (payload) => callback(payload);
      callbacks.add(entry);
      return () => {
        callbacks.delete(entry);
      };
    },
    startFolder: () => send({ op: 'startFolder' }),
  });

  const fixed = { enumerable: false, configurable: false, writable: false };
  Object.defineProperty(window, '__TARN_SHELL__', { ...fixed, value: shell });
  Object.defineProperty(window, '@RECEIVER@', { ...fixed, value: deliver });
})();
)JS";

// The next search starts just past the inserted value, so text it brings in is never replaced
// itself, and a value that contains the marker cannot loop forever.
void replace_all(std::string& text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(const std::string& launch_key) {
  // Each call works on a fresh copy of the template, and the constant itself is never changed.
  std::string script = kScript;
  // The fixed names go in before the key; the JSON dump then quotes and escapes the key, so quotes
  // or backslashes in it cannot end its string literal.
  replace_all(script, "@HANDLER@", kMessageHandler);
  replace_all(script, "@RECEIVER@", kEventReceiver);
  // The key last: its characters could spell a marker.
  replace_all(script, "@KEY@", nlohmann::json(launch_key).dump());
  return script;
}

}  // namespace tarn::platform::gtk
