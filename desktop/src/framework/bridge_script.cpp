/*
 * Produces the JavaScript that links the page to native code, and the snippets that push messages
 * into the page. bridge_script fills a template with the run key, the name of the deliver function
 * and the drag attribute. In the page, invoke posts a command with the key in a header, and the
 * reply returns through fetch. Channel messages and events take the other route: channel_delivery
 * and event_delivery build calls to the deliver function, which hands the payload to a channel or
 * to the listeners of an event. Both directions rely on kDeliverFunction for the same name.
 */
#include "framework/bridge_script.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace corvane {

namespace {

// The guards at the top leave frames, foreign origins and repeated runs without a bridge. While
// invoke turns its arguments into JSON, Channel.toJSON records the channels it meets; their
// counters are then reset before the request goes out, so they count this call's messages only.
// The reply and the messages travel separately, so a reply can overtake them. Its
// x-corvane-channels header therefore gives the expected counts: {"3":2} holds invoke back until
// channel 3 has received two messages or ten seconds have passed. A failed reply throws its text,
// and an empty one gives null.
constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  if (window.top !== window || location.protocol !== 'corvane:' || location.host !== 'localhost') return;
  if (Object.prototype.hasOwnProperty.call(window, '__CORVANE__')) return;

  const KEY = @KEY@;
  const IPC = 'corvane://localhost/__corvane__/ipc/';
  const CHANNEL_WAIT_MS = 10000;
  // The page's scripts run after this one and may replace or wrap any built-in. The key goes
  // only through the built-ins taken here, called through Reflect.apply taken here, and through
  // objects without a prototype, which nothing the page changes can reach.
  const apply = Reflect.apply;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const realFetch = window.fetch, RealHeaders = window.Headers;
  const headersForEach = RealHeaders.prototype.forEach, headersGet = RealHeaders.prototype.get;
  const responseText = Response.prototype.text;
  const responseOk = getter(Response.prototype, 'ok'), responseHeaders = getter(Response.prototype, 'headers');
  const RealArrayBuffer = ArrayBuffer, RealUint8Array = Uint8Array, isView = ArrayBuffer.isView;
  const parse = JSON.parse, stringify = JSON.stringify, encode = encodeURIComponent, toText = String;

  // Channel id -> {onmessage holder, messages received during the current call, waiters}.
  const channels = new Map();
  const listeners = new Map();
  let nextChannel = 1;
  let collecting = null;

  class Channel {
    #id;
    #state;
    constructor(onmessage) {
      this.#id = nextChannel++;
      this.#state = { channel: this, received: 0, waiters: [] };
      this.onmessage = typeof onmessage === 'function' ? onmessage : () => {};
      channels.set(this.#id, this.#state);
    }
    get id() { return this.#id; }
    toJSON() {
      channels.set(this.#id, this.#state);
      if (collecting) collecting.push(this.#state);
      return { __CORVANE_CHANNEL__: this.#id };
    }
  }
  Object.freeze(Channel.prototype);
  Object.freeze(Channel);

  function waitForChannels(counts) {
    const waits = [];
    for (const [id, n] of Object.entries(counts)) {
      const state = channels.get(Number(id));
      if (!state || state.received >= n) continue;
      waits.push(new Promise((resolve) => {
        state.waiters.push({ n, resolve });
        setTimeout(resolve, CHANNEL_WAIT_MS);
      }));
    }
    return Promise.all(waits);
  }

  async function invoke(cmd, args, options) {
    // A Headers object would hand the key to fetch through its iterator, which the page can
    // wrap; a record without a prototype is read without running any page code.
    const headers = { __proto__: null };
    if (options && options.headers)
      apply(headersForEach, new RealHeaders(options.headers), [(value, name) => { headers[name] = value; }]);
    headers['x-corvane-key'] = KEY;
    let body;
    const used = [];
    if (args instanceof RealArrayBuffer || isView(args)) {
      // Bytes go as they are; a Blob would crash the web view, so none is ever made.
      body = args instanceof RealArrayBuffer ? new RealUint8Array(args) : args;
      headers['content-type'] = 'application/octet-stream';
    } else {
      collecting = used;
      try { body = stringify(args === undefined ? {} : args); } finally { collecting = null; }
      headers['content-type'] = 'application/json';
    }
    for (const state of used) { state.received = 0; state.waiters = []; }
    const request = { __proto__: null, method: 'POST', headers, body };
    const response = await apply(realFetch, window, [IPC + encode(toText(cmd)), request]);
    const text = await apply(responseText, response, []);
    const counts = apply(headersGet, apply(responseHeaders, response, []), ['x-corvane-channels']);
    if (counts) await waitForChannels(parse(counts));
    if (!apply(responseOk, response, [])) throw text;
    return text === '' ? null : parse(text);
  }

  function listen(event, handler) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (e) => handler(e);
    listeners.get(name).add(entry);
    return () => { const set = listeners.get(name); if (set) set.delete(entry); };
  }

  function deliver(kind, target, payload) {
    if (kind === 'channel') {
      const state = channels.get(target);
      if (!state) return;
      state.received += 1;
      try { state.channel.onmessage(payload); } catch (e) { console.error(e); }
      state.waiters = state.waiters.filter((w) => (state.received >= w.n ? (w.resolve(), false) : true));
    } else if (kind === 'event') {
      for (const handler of Array.from(listeners.get(target) || [])) {
        try { handler({ event: target, payload }); } catch (e) { console.error(e); }
      }
    }
  }

  Object.defineProperty(window, '@DELIVER@', { value: deliver, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, '__CORVANE__', {
    value: Object.freeze({ invoke, Channel, listen }),
    writable: false, configurable: false, enumerable: false,
  });

  // Links that would open a new window, or with Ctrl or Shift held, go to the system's handler.
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((el) => el instanceof Element && el.localName === 'a' && el.href);
    if (!a || !(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try { url = new URL(a.href); } catch (_) { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    invoke('opener.open_url', { url: url.href }).catch((err) => console.error(err));
  });

  // The page's own title bar moves the window; a double click maximises or restores it. A press
  // is followed along its composed path, into open shadow trees, up to the innermost element that
  // carries the attribute ("false" there: no region). It moves the window only when nothing on
  // the way is a control: an interactive element or role, or a custom element the page placed in
  // the region (a kit's component, a menu with its padding among them). The region's own shadow
  // tree belongs to the region.
  const CONTROLS = 'a, button, input, select, textarea, label, summary, ' +
    '[contenteditable]:not([contenteditable="false"]), [tabindex]:not([tabindex="-1"]), ' +
    ['button', 'link', 'checkbox', 'radio', 'switch', 'tab', 'option', 'combobox', 'listbox', 'slider',
     'spinbutton', 'textbox', 'searchbox'].map((role) => `[role="${role}"]`).join(', ') + ', [role^="menu"]';
  function movesWindow(e) {
    const path = e.composedPath();
    const at = path.findIndex((node) => node instanceof Element && node.hasAttribute('@DRAG@'));
    if (at < 0 || path[at].getAttribute('@DRAG@') === 'false') return false;
    const region = path[at];
    for (let i = 0; i <= at; i++) {
      const node = path[i];
      if (!(node instanceof Element)) continue;
      if (node.matches(CONTROLS)) return false;
      if (i < at && node.localName.includes('-') && node.getRootNode() !== region.shadowRoot) return false;
    }
    return true;
  }
  // The move starts once the pointer moves with the button held, not at the press: a move the
  // window manager runs takes the pointer, and the second press of a double click would never
  // reach the page.
  const DRAG_SLOP = 3;
  let press = null;
  window.addEventListener('mousedown', (e) => {
    press = null;
    if (e.button !== 0 || !movesWindow(e)) return;
    e.preventDefault();
    if (e.detail < 2) press = { x: e.screenX, y: e.screenY };
  });
  window.addEventListener('mousemove', (e) => {
    if (!press) return;
    if ((e.buttons & 1) === 0) { press = null; return; }
    if (Math.abs(e.screenX - press.x) < DRAG_SLOP && Math.abs(e.screenY - press.y) < DRAG_SLOP) return;
    press = null;
    invoke('window.start_dragging', {}).catch((err) => console.error(err));
  });
  window.addEventListener('mouseup', () => { press = null; });
  window.addEventListener('dblclick', (e) => {
    if (e.button !== 0 || !movesWindow(e)) return;
    press = null;
    invoke('window.toggle_maximize', {}).catch((err) => console.error(err));
  });

  // Files dropped where no handler takes them must not replace the page.
  const carriesFiles = (e) => !!e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
  window.addEventListener('dragover', (e) => {
    if (!e.defaultPrevented && carriesFiles(e)) { e.preventDefault(); e.dataTransfer.dropEffect = 'none'; }
  });
  window.addEventListener('drop', (e) => { if (!e.defaultPrevented && carriesFiles(e)) e.preventDefault(); });
})();
)JS";

// The search resumes behind the inserted text, so a replacement that contains the marker is not
// expanded again: putting "x@K@" in place of "@K@" ends after one step. `from` must not be empty,
// because an empty string is found at every position and the loop would never finish.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Works on a fresh copy of the template, so each call can carry a different key. The result holds
// that key in plain text.
std::string bridge_script(std::string_view run_key) {
  std::string script(kScript);
  // The marker stands without quotes in the template because dump() supplies them along with any
  // escapes: a"b becomes "a\"b". The key must be valid UTF-8, or dump() throws. The next two
  // replacements scan the inserted key as well, so it must not contain their markers.
  replace_all(script, "@KEY@", nlohmann::json(std::string(run_key)).dump());
  // This marker and the next already stand inside quotes in the template, so the names go in
  // unescaped and must not contain a quote or a backslash.
  replace_all(script, "@DELIVER@", kDeliverFunction);
  replace_all(script, "@DRAG@", kDragRegionAttribute);
  return script;
}

// For id 3 and message {"a":1} the arguments become ('channel',3,{"a":1}). The test before the
// call makes the snippet do nothing in a document where the bridge did not install itself. The id
// is written as a number because the page keeps its channels in a Map with numeric keys, where the
// string "3" would find nothing. The message is inserted as it is, so it must be one complete JSON
// value; an empty string would make the snippet a syntax error.
std::string channel_delivery(std::uint64_t id, const std::string& message_json) {
  return std::string("window.") + kDeliverFunction + "&&window." + kDeliverFunction + "('channel'," +
         std::to_string(id) + "," + message_json + ");";
}

// The name is free text, so it is written as a JSON string, whereas the payload must already be
// JSON. Handlers run only if they were registered under exactly this name, and they receive an
// object with `event` and `payload`. With event "saved" and payload null the arguments are
// ('event',"saved",null). An event without listeners is dropped, not kept for later ones.
std::string event_delivery(std::string_view event, const std::string& payload_json) {
  return std::string("window.") + kDeliverFunction + "&&window." + kDeliverFunction + "('event'," +
         nlohmann::json(std::string(event)).dump() + "," + payload_json + ");";
}

}  // namespace corvane
