// Times a preview (pricing and both interactive documents) and the workbook of quotations of
// 10, 200 and 1,000 lines, natively (build/quote/quote_bench) and in WebAssembly under Node
// (build/quote/wasm), and prints the median times and the WebAssembly-to-native ratio. The
// two alternate round by round, so that a change in the machine's load falls on both. It also
// times the preview as the editor takes it, as a value: JSON.parse of the answer's text, and
// the answer handed over with its documents apart (preview_result), first with every item
// changed since the last preview (alternating two documents whose every quantity differs),
// then the case the editor lives in: a one-item edit after a preview of the same document
// (alternating two documents that differ in one item's quantity), with both documents and
// with each document alone; and that edit with both documents then read through once, as a
// reader that scans the whole text pays for it (the glue hands a document over as a rope of
// its pieces, which the first such scan flattens), beside the same scan of the texts once
// flat: the difference is the flattening, the part of the edit the glue leaves to the first
// reader, which an editor that scans its document pays on every edit. Run by hand after
// scripts/build-quote.sh:
//
//   node quote/tools/bench-preview.mjs [--runs N]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { benchQuotation } from './benchQuotation.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const bench = path.join(root, 'build/quote/quote_bench');
const wasmDir = path.join(root, 'build/quote/wasm');
const runsAt = process.argv.indexOf('--runs');
const runs = runsAt > 0 ? Math.max(1, Number(process.argv[runsAt + 1]) || 1) : 9;
const SIZES = [10, 200, 1000];

for (const needed of [bench, path.join(wasmDir, 'corvane_quote_bg.wasm')]) {
  if (!fs.existsSync(needed)) {
    console.error(`bench-preview: ${needed} is missing; run scripts/build-quote.sh first`);
    process.exit(1);
  }
}

const NUMBER = 'QT-1';
const DATE = '2025-03-01';
const LOCALE = 'zh-CN';
const OPS = ['preview', 'workbook'];

// Each quotation, the same with one item's quantity edited, and the same with every quantity
// changed.
const edited = (doc, items) => {
  const copy = structuredClone(doc);
  for (const i of items) copy.draft.items[i].quantity += 100;
  return copy;
};
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-preview-'));
const written = SIZES.map((lines) => {
  const doc = benchQuotation(lines);
  const write = (name, value) => {
    const file = path.join(dir, `lines-${lines}${name}.json`);
    fs.writeFileSync(file, JSON.stringify(value));
    return file;
  };
  return {
    file: write('', doc),
    edited: write('-edited', edited(doc, [lines >> 1])),
    changed: write('-changed', edited(doc, doc.draft.items.keys())),
  };
});
const files = written.map(({ file }) => file);
const docs = files.map((file) => fs.readFileSync(file, 'utf8'));
const editedDocs = written.map(({ edited: file }) => fs.readFileSync(file, 'utf8'));
const changedDocs = written.map(({ changed }) => fs.readFileSync(changed, 'utf8'));

const engine = await import(pathToFileURL(path.join(wasmDir, 'corvane_quote.js')).href);
const wasmBytes = fs.readFileSync(path.join(wasmDir, 'corvane_quote_bg.wasm'));
await engine.default({ module_or_path: wasmBytes });
const call = {
  preview: (doc) => engine.preview(doc, NUMBER, DATE, LOCALE, true),
  workbook: (doc) => engine.workbook(doc, NUMBER, DATE, LOCALE),
};
// What the editor needs is the answer as a value: the JSON text parsed, or the answer handed
// over with its documents apart.
// Each call of `previewOf(k)` follows a preview of the other document of a pair.
const alternating = (pairs, documents) => {
  let flip = false;
  return (k) => {
    flip = !flip;
    return engine.preview_result(pairs[k][flip ? 1 : 0], NUMBER, DATE, LOCALE, true, documents);
  };
};
const asValue = {
  parsed: (k) => JSON.parse(call.preview(docs[k])),
  parts: alternating(docs.map((doc, k) => [doc, changedDocs[k]]), 'both'),
};
const editing = {
  both: alternating(docs.map((doc, k) => [doc, editedDocs[k]]), 'both'),
  client: alternating(docs.map((doc, k) => [doc, editedDocs[k]]), 'client'),
  internal: alternating(docs.map((doc, k) => [doc, editedDocs[k]]), 'internal'),
};
const EDIT_OPS = { both: 'edit', client: 'edit-client', internal: 'edit-internal' };
// A scan for a character no document holds reads the whole text.
const readThrough = (text) => {
  if (text && /\u0000/.test(text)) throw new Error('a document holds a NUL');
};
const readBoth = (result) => {
  readThrough(result.client_html);
  readThrough(result.internal_html);
};
const editedAndRead = (k) => readBoth(editing.both(k));

// Warm-up, and the answers whose decoding into a JavaScript string, the glue's share of a
// preview, is timed on its own.
const answers = docs.map((doc, k) => {
  const answer = call.preview(doc);
  if (!JSON.parse(answer).quote) throw new Error(`the module did not price ${files[k]}`);
  call.workbook(doc);
  return new TextEncoder().encode(answer);
});
const decoder = new TextDecoder('utf-8');

// One time per round: times[op].native[size], times[op].wasm[size] and decoding[size].
const perSize = () => SIZES.map(() => []);
const times = Object.fromEntries(OPS.map((op) => [op, { native: perSize(), wasm: perSize() }]));
const decoding = perSize();
const values = { parsed: perSize(), parts: perSize() };
const edits = Object.fromEntries(Object.keys(editing).map((way) => [way, { native: perSize(), wasm: perSize() }]));
const editsRead = perSize();
const flatReads = perSize();

// Small quotations are timed over a batch of calls, so that a round is not one timer tick.
const batch = (lines) => Math.max(1, Math.round(200 / lines));
const timed = (f, calls) => {
  const start = performance.now();
  for (let c = 0; c < calls; c++) f();
  return (performance.now() - start) / calls;
};

for (let round = 0; round < runs; round++) {
  SIZES.forEach((lines, k) => {
    // quote_bench warms each operation up with one call before the timed ones.
    const args = ['--runs', String(batch(lines)), '--edited', written[k].edited, files[k]];
    const native = spawnSync(bench, args, { encoding: 'utf8' });
    if (native.status !== 0) {
      console.error(`bench-preview: quote_bench failed: ${native.stderr}`);
      process.exit(1);
    }
    for (const line of native.stdout.trim().split('\n')) {
      const { op, ms } = JSON.parse(line);
      const way = Object.keys(EDIT_OPS).find((w) => EDIT_OPS[w] === op);
      (way ? edits[way] : times[op]).native[k].push(ms);
    }
    for (const op of OPS) times[op].wasm[k].push(timed(() => call[op](docs[k]), batch(lines)));
    decoding[k].push(timed(() => decoder.decode(answers[k]), batch(lines)));
    // One untimed call first, so that the timed ones follow a preview of the pair's other
    // document, not one the previous measurement left.
    for (const way of Object.keys(values)) {
      asValue[way](k);
      values[way][k].push(timed(() => asValue[way](k), batch(lines)));
    }
    for (const way of Object.keys(editing)) {
      editing[way](k);
      edits[way].wasm[k].push(timed(() => editing[way](k), batch(lines)));
    }
    editing.both(k);
    editsRead[k].push(timed(() => editedAndRead(k), batch(lines)));
    // The same scan of an answer's documents once they are flat (the first scan flattened them).
    const flat = editing.both(k);
    readBoth(flat);
    flatReads[k].push(timed(() => readBoth(flat), batch(lines)));
  });
}
fs.rmSync(dir, { recursive: true, force: true });

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const row = (cells) => cells.map(([text, width]) => String(text).padStart(width)).join(' ');

console.log(`median of ${runs} rounds, native and WebAssembly alternating`);
for (const op of OPS) {
  const preview = op === 'preview';
  console.log(preview ? '\npreview (pricing + both interactive documents)' : '\nworkbook');
  const heads = [['lines', 6], ['native ms', 10], ['wasm ms', 10], ['wasm/native', 12]];
  // Of a preview in WebAssembly, the glue spends this long turning the answer into a string.
  if (preview) heads.push(['decoding ms', 12], ['wasm/native less decoding', 26]);
  console.log(row(heads));
  SIZES.forEach((lines, k) => {
    const native = median(times[op].native[k]);
    const wasm = median(times[op].wasm[k]);
    const cells = [[lines, 6], [native.toFixed(2), 10], [wasm.toFixed(2), 10],
      [(wasm / native).toFixed(2), 12]];
    if (preview) {
      const decode = median(decoding[k]);
      cells.push([decode.toFixed(2), 12], [((wasm - decode) / native).toFixed(2), 26]);
    }
    console.log(row(cells));
  });
}

console.log('\nthe preview as a value in WebAssembly (what the editor uses), every item changed');
console.log(row([['lines', 6], ['JSON.parse(preview) ms', 23], ['preview_result ms', 18],
  ['preview_result/native preview', 30]]));
SIZES.forEach((lines, k) => {
  const parts = median(values.parts[k]);
  console.log(row([[lines, 6], [median(values.parsed[k]).toFixed(2), 23], [parts.toFixed(2), 18],
    [(parts / median(times.preview.native[k])).toFixed(2), 30]]));
});

console.log('\na one-item edit after a preview of the same document (native: preview_parts; wasm: preview_result)');
console.log(row([['lines', 6], ['both native ms', 15], ['both wasm ms', 13], ['client native ms', 17],
  ['client wasm ms', 15], ['internal native ms', 19], ['internal wasm ms', 17]]));
SIZES.forEach((lines, k) => {
  const cell = (way, side, width) => [median(edits[way][side][k]).toFixed(2), width];
  console.log(row([[lines, 6], cell('both', 'native', 15), cell('both', 'wasm', 13),
    cell('client', 'native', 17), cell('client', 'wasm', 15), cell('internal', 'native', 19),
    cell('internal', 'wasm', 17)]));
});

// What an editor that scans its documents pays for an edit is the edit and the flattening
// ('edit + flattening'); the scan itself it would pay for a flat text all the same.
console.log('\nthe same edit with both documents, then each read through once (a scan of its whole text)');
console.log(row([['lines', 6], ['both wasm ms', 13], ['both wasm, read ms', 19], ['scan of flat ms', 16],
  ['flattening ms', 14], ['edit + flattening ms', 21]]));
SIZES.forEach((lines, k) => {
  const edit = median(edits.both.wasm[k]);
  const read = median(editsRead[k]);
  const scan = median(flatReads[k]);
  console.log(row([[lines, 6], [edit.toFixed(2), 13], [read.toFixed(2), 19], [scan.toFixed(2), 16],
    [(read - edit - scan).toFixed(2), 14], [(read - scan).toFixed(2), 21]]));
});
