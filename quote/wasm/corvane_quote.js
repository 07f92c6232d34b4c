// ES-module glue of the quotation engine `corvane_quote`. It instantiates the standalone
// WebAssembly module, supplies its few imports and copies texts in and answers out. Nothing
// here evaluates strings, so it runs under a policy that allows WebAssembly but not eval.

let engine = null; // { exports, memory } once instantiated
let loading = null; // the shared load while it runs; forgotten when it fails

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

// WASI error numbers used by the stubs below.
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;

function bytesOf(memory) {
  return new Uint8Array(memory.buffer);
}

// The imports the engine may ask for. The engine keeps no files and no environment; an
// import it does not know fails loudly instead of answering something wrong.
function importsFor(module) {
  const memory = () => engine.memory;
  const known = {
    proc_exit(code) {
      throw new Error(`corvane_quote: the engine stopped (exit code ${code})`);
    },
    fd_write(_fd, iovs, iovsLen, nwritten) {
      // Diagnostics the C library writes (an abort message) are dropped, but counted as
      // written so that it does not retry.
      const view = new DataView(memory().buffer);
      let total = 0;
      for (let i = 0; i < iovsLen; i++) total += view.getUint32(iovs + i * 8 + 4, true);
      view.setUint32(nwritten, total, true);
      return ERRNO_SUCCESS;
    },
    fd_close: () => ERRNO_BADF,
    fd_seek: () => ERRNO_BADF,
    fd_read: () => ERRNO_BADF,
    fd_fdstat_get: () => ERRNO_BADF,
    environ_sizes_get(count, size) {
      const view = new DataView(memory().buffer);
      view.setUint32(count, 0, true);
      view.setUint32(size, 0, true);
      return ERRNO_SUCCESS;
    },
    environ_get: () => ERRNO_SUCCESS,
    clock_time_get(_id, _precision, out) {
      const ns = BigInt(Date.now()) * 1000000n;
      new DataView(memory().buffer).setBigUint64(out, ns, true);
      return ERRNO_SUCCESS;
    },
    random_get(buf, len) {
      const target = bytesOf(memory()).subarray(buf, buf + len);
      // getRandomValues fills at most 65,536 bytes a call.
      for (let at = 0; at < len; at += 65536) {
        globalThis.crypto.getRandomValues(target.subarray(at, Math.min(len, at + 65536)));
      }
      return ERRNO_SUCCESS;
    },
  };
  const env = {
    // Views of the memory are made afresh on every access, so growth needs no action.
    emscripten_notify_memory_growth() {},
  };
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    const table = from === 'wasi_snapshot_preview1' ? known : from === 'env' ? env : {};
    imports[from] ??= {};
    imports[from][name] =
      Object.hasOwn(table, name)
        ? table[name]
        : () => {
            if (from === 'wasi_snapshot_preview1') return ERRNO_NOSYS;
            throw new Error(`corvane_quote: unsupported import ${from}.${name}`);
          };
  }
  return imports;
}

function adopt(instance) {
  const exports = instance.exports;
  // blocks: the item blocks of the last interactive preview of each document, decoded, by
  // the serial number the engine wrote them under.
  // values: the items' and lines' values of the last interactive preview, the same way.
  // held: whether blocks and values are those of the engine's last interactive answer of each
  // (set once an answer was read through), so that the engine may leave out what it copies.
  engine = {
    exports,
    memory: exports.memory,
    blocks: { client: new Map(), internal: new Map() },
    // pieces: the last interactive document of each with its item blocks, as document_pieces answers it.
    pieces: { client: null, internal: null },
    values: new Map(),
    held: { client: false, internal: false, values: false },
  };
  if (typeof exports._initialize === 'function') exports._initialize();
  return api;
}

function instantiateSync(module) {
  return adopt(new WebAssembly.Instance(module, importsFor(module)));
}

async function compile(source) {
  source = await source;
  if (source instanceof WebAssembly.Module) return source;
  if (typeof source === 'string' || source instanceof URL ||
      (typeof Request === 'function' && source instanceof Request)) {
    source = await fetch(source);
  }
  if (typeof Response === 'function' && source instanceof Response) {
    if (!source.ok) {
      throw new Error(`corvane_quote: the module could not be fetched (HTTP ${source.status})`);
    }
    const type = source.headers.get('Content-Type') || '';
    if (typeof WebAssembly.compileStreaming === 'function' && type.startsWith('application/wasm')) {
      return WebAssembly.compileStreaming(source);
    }
    source = await source.arrayBuffer();
  }
  return WebAssembly.compile(source);
}

// Loads the engine once; later calls answer the same instance. After a failed load the next
// call tries again.
export default async function init(options) {
  if (engine) return api;
  if (!loading) {
    const source = options?.module_or_path ?? new URL('corvane_quote_bg.wasm', import.meta.url);
    loading = (async () => {
      const module = await compile(source);
      const instance = await WebAssembly.instantiate(module, importsFor(module));
      return engine ? api : adopt(instance);
    })();
    loading.catch(() => {
      loading = null;
    });
  }
  return loading;
}

// Instantiates the engine at once from a compiled module or its bytes.
export function initSync(options) {
  if (engine) return api;
  const source = options?.module;
  const module = source instanceof WebAssembly.Module ? source : new WebAssembly.Module(source);
  return instantiateSync(module);
}

function ready() {
  if (!engine) throw new Error('corvane_quote: the engine is not loaded; call init() first');
  return engine.exports;
}

// Copies texts into the engine's memory for the length of one call of `fn` with their
// pointers and lengths. Each is encoded straight into the engine's memory, in room for the
// longest UTF-8 it can take (three bytes a UTF-16 unit).
function withTexts(exports, texts, fn) {
  const args = [];
  const blocks = [];
  try {
    for (const value of texts) {
      const text = String(value);
      const room = 3 * text.length;
      const ptr = exports.cq_alloc(room);
      if (!ptr) throw new Error('corvane_quote: out of memory');
      blocks.push(ptr);
      const { written } = encoder.encodeInto(text, bytesOf(engine.memory).subarray(ptr, ptr + room));
      args.push(ptr, written);
    }
    return fn(args);
  } finally {
    for (const ptr of blocks) exports.cq_free(ptr);
  }
}

// The text of `size` bytes at `at` in the engine's memory, decoded where it lies; `bytes`, a
// view of the whole memory, when the caller reads many texts of one answer.
function textAt(at, size, bytes = bytesOf(engine.memory)) {
  return decoder.decode(bytes.subarray(at, at + size));
}

// A document of `size` bytes at `at`, whose item blocks are described by `count` groups of four
// words at `blocksAt` (see spanAt). A block the last preview of the document had already, under
// the same serial number, is taken as it was decoded then: an edit of one item decodes only what
// it changed, and the engine leaves the others out of the text when it was told that the glue
// keeps them. Without blocks (a document that is not interactive) the text is decoded whole and
// the kept blocks stay as they are.
//
// The pieces are joined by concatenation, which the JavaScript engines keep as a string of
// pieces (a rope) until something reads it through: the call then costs what the edit changed,
// and the first reader that scans the whole text (a parser, a search) flattens it, at the cost
// of one joined copy (at 1,000 lines, 17 million UTF-16 units of cost sheet). A reader that
// works block by block takes the pieces themselves (document_pieces) and never flattens it.
function documentAt(at, size, blocksAt, count, which) {
  const bytes = bytesOf(engine.memory);
  if (!count) return textAt(at, size, bytes);
  const kept = engine.blocks[which];
  const words = new Uint32Array(engine.memory.buffer, blocksAt, 4 * count);
  const next = new Map();
  const pieces = [];
  let text = '';
  let from = 0;
  for (let k = 0; k < 4 * count; k += 4) {
    const start = words[k];
    const serial = serialAt(words, k);
    const leftOut = leftOutAt(words, k);
    const between = start > from ? textAt(at + from, start - from, bytes) : '';
    const block = leftOut ? keptOne(kept, serial) : kept.get(serial) ?? textAt(at + start, words[k + 1], bytes);
    next.set(serial, block);
    pieces.push(between, block);
    text += between;
    text += block;
    from = leftOut ? start : start + words[k + 1];
  }
  const last = size > from ? textAt(at + from, size - from, bytes) : '';
  pieces.push(last);
  text += last;
  engine.blocks[which] = next;
  engine.pieces[which] = Object.freeze({ text, pieces: Object.freeze(pieces) });
  return text;
}

// The item texts of an answer are listed as groups of four words (`words`, from `k`): start,
// length and serial number (low and high word), the high word's top bit set for a text that
// was left out, which the glue keeps: in a document it takes no room at its start, in the JSON
// a 0 stands there.
function serialAt(words, k) {
  return words[k + 2] + (words[k + 3] & 0x7fffffff) * 4294967296;
}

function leftOutAt(words, k) {
  return words[k + 3] >= 0x80000000;
}

// What the engine left out, which the glue keeps from the last answer.
function keptOne(kept, serial) {
  const value = kept.get(serial);
  if (value === undefined) throw new Error('corvane_quote: the engine left out a text the glue does not keep');
  return value;
}

// The answer's JSON of `size` bytes at `at`, parsed whole. Its quote's draft items and lines
// (`count` spans at `itemSpans`, the items first) are then taken from the last preview where it
// had them under the same serial number, the entries left out (a 0 in the JSON) included:
// unchanged items are not parsed again when the engine leaves them out, and two answers share
// their values.
function answerAt(at, size, itemSpans, count) {
  const result = JSON.parse(textAt(at, size));
  if (!count) return result;
  const items = result.quote.draft.items;
  const lines = result.quote.lines;
  if (items.length + lines.length !== count) {
    throw new Error('corvane_quote: the answer does not match its item spans');
  }
  const kept = engine.values;
  const words = new Uint32Array(engine.memory.buffer, itemSpans, 4 * count);
  const next = new Map();
  for (let k = 0; k < count; k += 1) {
    const serial = serialAt(words, 4 * k);
    const list = k < items.length ? items : lines;
    const place = k < items.length ? k : k - items.length;
    const value = leftOutAt(words, 4 * k) ? keptOne(kept, serial) : kept.get(serial) ?? list[place];
    list[place] = value;
    next.set(serial, value);
  }
  engine.values = next;
  return result;
}

// Copies texts into the engine's memory, calls it, and reads its answer back out: a text
// answer is decoded straight from the engine's memory, the workbook's bytes are copied.
function call(fn, texts, rest, readBytes) {
  const exports = ready();
  const head = withTexts(exports, texts, (args) => exports[fn](...args, ...rest));
  if (!head) throw new Error('corvane_quote: out of memory');
  try {
    // The head: status (1 = success), length, and where the bytes are.
    const view = new DataView(engine.memory.buffer);
    const ok = view.getUint32(head, true) === 1;
    const size = view.getUint32(head + 4, true);
    const at = view.getUint32(head + 8, true);
    if (ok && readBytes) return { ok, value: bytesOf(engine.memory).slice(at, at + size) };
    return { ok, value: textAt(at, size) };
  } finally {
    exports.cq_free_answer(head);
  }
}

export function default_pricing() {
  const answer = call('cq_default_pricing', [], []);
  return answer.ok ? answer.value : '';
}

export function preview(doc, number, date, locale, interactive) {
  const answer = call('cq_preview', [doc, number, date, locale], [interactive ? 1 : 0]);
  if (!answer.ok) throw new Error(answer.value);
  return answer.value;
}

// Which documents a preview renders, as the engine numbers them.
const DOCUMENTS = new Map([['both', 0], ['client', 1], ['internal', 2]]);

// The preview's answer as a value: its JSON parsed, and its two documents decoded on their
// own, so that their megabytes of HTML are not read a second time out of the JSON. With
// `documents` 'client' or 'internal' only that document is rendered; the other is null.
export function preview_result(doc, number, date, locale, interactive, documents = 'both') {
  const which = DOCUMENTS.get(documents);
  if (which === undefined) {
    throw new TypeError(`corvane_quote: documents must be 'both', 'client' or 'internal'`);
  }
  const exports = ready();
  // Only interactive previews use what is kept. Until this answer is read through, what the
  // glue keeps of each part it renders is not the engine's last answer.
  const held = engine.held;
  let holding = 0;
  if (interactive) {
    holding = (held.client ? 1 : 0) | (held.internal ? 2 : 0) | (held.values ? 4 : 0);
    held.values = false;
    if (documents !== 'internal') held.client = false;
    if (documents !== 'client') held.internal = false;
  }
  const head = withTexts(exports, [doc, number, date, locale],
    (args) => exports.cq_preview_parts(...args, interactive ? 1 : 0, which, holding));
  if (!head) throw new Error('corvane_quote: out of memory');
  try {
    // The head: the answer's (status, length, bytes), then length and bytes of the client
    // document and of the internal one (bytes 0 when the answer has none).
    // Then the parts that own them, and the count and words of each document's item blocks.
    const view = new DataView(engine.memory.buffer);
    const word = (k) => view.getUint32(head + 4 * k, true);
    const result = answerAt(word(2), word(1), word(13), word(12));
    if (interactive) held.values = true;
    // A document rendered now that has no item blocks has no pieces.
    if (interactive && documents !== 'internal') engine.pieces.client = null;
    if (interactive && documents !== 'client') engine.pieces.internal = null;
    if (word(4)) {
      result.client_html = documentAt(word(4), word(3), word(9), word(8), 'client');
      if (interactive) held.client = true;
    }
    if (word(6)) {
      result.internal_html = documentAt(word(6), word(5), word(11), word(10), 'internal');
      if (interactive) held.internal = true;
    }
    return result;
  } finally {
    exports.cq_free_parts(head);
  }
}

// The last interactive document of `which` ('client' or 'internal') that had item blocks, as
// { text, pieces }: `text` is the very string that answer handed over, `pieces` the same text
// cut at its item blocks, the text between blocks at the even places (the first and the last
// may be empty) and the blocks at the odd ones. A block the edit left alone is the same string
// in both answers. Null before there is one.
export function document_pieces(which) {
  if (which !== 'client' && which !== 'internal') {
    throw new TypeError(`corvane_quote: which must be 'client' or 'internal'`);
  }
  return engine?.pieces[which] ?? null;
}

export function workbook(doc, number, date, locale) {
  const answer = call('cq_workbook', [doc, number, date, locale], [Date.now()], true);
  if (!answer.ok) throw new Error(answer.value);
  return answer.value;
}

const api = Object.freeze({ default_pricing, preview, preview_result, document_pieces, workbook });
