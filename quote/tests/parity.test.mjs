// The WebAssembly module and the native command-line tool must answer byte for byte the same
// over every fixture: same pricing, same JSON, same number texts, same failure texts.
// Run after the build: node --test quote/tests/parity.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const build = path.join(root, 'build/quote');
const cli = path.join(build, 'quote_cli');
const wasmDir = path.join(build, 'wasm');
const fixtures = path.join(here, 'fixtures');

const engine = await import(pathToFileURL(path.join(wasmDir, 'corvane_quote.js')).href);
const wasmBytes = fs.readFileSync(path.join(wasmDir, 'corvane_quote_bg.wasm'));

// Quotation number, date and locale combinations every fixture goes through.
const CASES = [
  { number: 'QT-2024-0001', date: '2024-02-29', locale: 'en', interactive: false },
  { number: '报价-R2', date: '2024-1-5', locale: 'zh-CN', interactive: true },
  { number: '', date: '+12345-06-30', locale: 'EN', interactive: false },
  { number: 'N "quoted" \\ 😀', date: '2024-13-01', locale: 'en', interactive: true },
  { number: 'N', date: ' 2024-01-01', locale: '', interactive: false },
];
const NOW_MS = 1718000000123;

function runCli(args) {
  const run = spawnSync(cli, args, { encoding: 'buffer', maxBuffer: 256 * 1024 * 1024 });
  assert.equal(run.error, undefined, `quote_cli could not run: ${run.error}`);
  return { status: run.status, stdout: run.stdout.toString('utf8'), stderr: run.stderr.toString() };
}

function fixtureFiles() {
  return fs.readdirSync(fixtures).filter((name) => name.endsWith('.json')).sort();
}

test('a failed load is forgotten and the next init loads', async () => {
  await assert.rejects(engine.default({ module_or_path: Promise.reject(new Error('offline')) }), /offline/);
  assert.throws(() => engine.default_pricing(), /call init\(\) first/);
  const first = await engine.default({ module_or_path: wasmBytes });
  const unused = Promise.reject(new Error('not used'));
  unused.catch(() => {});
  const again = await engine.default({ module_or_path: unused });
  assert.equal(again, first, 'later calls answer the same instance');
  assert.equal(engine.initSync({ module: new WebAssembly.Module(wasmBytes) }), first);
  assert.deepEqual(Object.keys(first).sort(), ['default_pricing', 'document_pieces', 'preview', 'preview_result', 'workbook']);
});

// The module every test below compares with the tool, loaded by the first test that needs it,
// so that a test run alone finds it as the whole file does.
const ready = () => engine.default({ module_or_path: wasmBytes });

// A separate copy of the glue, with no engine loaded yet.
async function freshGlue(tag) {
  return import(`${pathToFileURL(path.join(wasmDir, 'corvane_quote.js')).href}?${tag}`);
}

test('init takes a fetch answer as a browser gives it, and retries after a failed one', async () => {
  const glue = await freshGlue('response');
  await assert.rejects(glue.default({ module_or_path: new Response('missing', { status: 404 }) }), /HTTP 404/);
  const wasm = new Response(wasmBytes, { headers: { 'Content-Type': 'application/wasm' } });
  const api = await glue.default({ module_or_path: Promise.resolve(wasm) });
  assert.equal(api.default_pricing(), engine.default_pricing());
});

test('initSync takes the module bytes', async () => {
  const glue = await freshGlue('sync');
  const api = glue.initSync({ module: wasmBytes });
  assert.equal(api.preview('{}', 'N', '2024-01-01', 'en', false), engine.preview('{}', 'N', '2024-01-01', 'en', false));
});

test('default pricing is the same natively and in the module', async () => {
  await ready();
  const native = runCli(['default-pricing']);
  assert.equal(native.status, 0, native.stderr);
  const text = engine.default_pricing();
  assert.equal(native.stdout, `${text}\n`);
  const pricing = JSON.parse(text);
  assert.equal(pricing.number_prefix, 'QT');
  assert.equal(pricing.validity_days, 30);
  assert.equal(pricing.materials.length, 11);
  assert.equal(pricing.processes.length, 10);
  assert.equal(pricing.cutting.length, 28);
  assert.equal(text, JSON.stringify(pricing), 'numbers and texts are written as JavaScript writes them');
});

test('preview answers the same over every fixture', async (t) => {
  await ready();
  for (const name of fixtureFiles()) {
    const file = path.join(fixtures, name);
    const doc = fs.readFileSync(file, 'utf8');
    await t.test(name, () => {
      for (const c of CASES) {
        const args = ['preview', file, '--number', c.number, '--date', c.date, '--locale', c.locale];
        if (c.interactive) args.push('--interactive');
        const native = runCli(args);
        assert.equal(native.status, 0, native.stderr);
        const answer = engine.preview(doc, c.number, c.date, c.locale, c.interactive);
        assert.equal(native.stdout, `${answer}\n`, `${name} with ${JSON.stringify(c)}`);
        const parsed = JSON.parse(answer);
        assert.equal(answer, JSON.stringify(parsed), 'numbers and texts are written as JavaScript writes them');
        assert.deepEqual(Object.keys(parsed), ['errors', 'warnings', 'complete', 'client_html', 'internal_html', 'quote']);
        // The answer handed over with its documents apart is the same value, keys in order.
        const result = engine.preview_result(doc, c.number, c.date, c.locale, c.interactive);
        assert.equal(JSON.stringify(result), answer, `${name} in parts with ${JSON.stringify(c)}`);
      }
    });
  }
});

test('the module\'s previews after edits, which copy or keep unchanged item blocks, answer as the tool', async () => {
  await ready();
  const doc = JSON.parse(fs.readFileSync(path.join(fixtures, 'cabinet.json'), 'utf8'));
  const edits = [
    () => {},
    () => { doc.draft.items[0].quantity = 5; },
    () => { doc.draft.items[1].name = 'Box <i>'; },
    () => { doc.pricing.labor_rate = 80; },
    () => { doc.draft.items.push(structuredClone(doc.draft.items[0])); },
    () => { doc.draft.items.shift(); },
  ];
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-edits-'));
  let last = null;
  try {
    edits.forEach((edit, k) => {
      edit();
      const text = JSON.stringify(doc);
      const file = path.join(out, `edit-${k}.json`);
      fs.writeFileSync(file, text);
      const native = runCli(['preview', file, '--number', 'QT-1', '--date', '2024-06-01', '--locale', 'zh-CN',
        '--interactive']);
      assert.equal(native.status, 0, native.stderr);
      const result = engine.preview_result(text, 'QT-1', '2024-06-01', 'zh-CN', true);
      assert.equal(`${JSON.stringify(result)}\n`, native.stdout, `edit ${k}`);
      // An item the edit left alone is the value the last answer had.
      if (k === 1) assert.equal(result.quote.lines[1], last.quote.lines[1]);
      last = result;
      // A document that is not interactive (a saved one) between two edits changes nothing kept.
      engine.preview_result(text, 'QT-1', '2024-06-01', 'zh-CN', false);
      // One document alone is the same document; the other is left out.
      const client = engine.preview_result(text, 'QT-1', '2024-06-01', 'zh-CN', true, 'client');
      const internal = engine.preview_result(text, 'QT-1', '2024-06-01', 'zh-CN', true, 'internal');
      assert.deepEqual(client, { ...result, internal_html: null });
      assert.deepEqual(internal, { ...result, client_html: null });
    });
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
  assert.throws(() => engine.preview_result('{}', 'N', '2024-01-01', 'en', true, 'cost'), TypeError);
  assert.throws(() => engine.document_pieces('both'), TypeError);
  // A document rendered without items has no pieces; a document not interactive leaves them standing.
  const pieces = engine.document_pieces('internal');
  engine.preview_result(JSON.stringify({ draft: {} }), 'QT-1', '2024-06-01', 'zh-CN', false);
  assert.equal(engine.document_pieces('internal'), pieces);
  engine.preview_result(JSON.stringify({ draft: {} }), 'QT-1', '2024-06-01', 'zh-CN', true, 'client');
  assert.equal(engine.document_pieces('client'), null);
  assert.equal(engine.document_pieces('internal'), pieces);
});

// The module leaves out of an answer what it copies from the last one, which the glue keeps:
// an answer the glue could not read through must not count as kept, whatever comes between.
test('after an answer the glue could not read through, the next edit answers as the tool', async () => {
  await ready();
  const doc = JSON.parse(fs.readFileSync(path.join(fixtures, 'cabinet.json'), 'utf8'));
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-unread-'));
  const preview = (documents, interactive = true) =>
    engine.preview_result(JSON.stringify(doc), 'QT-1', '2024-06-01', 'zh-CN', interactive, documents);
  const decode = TextDecoder.prototype.decode;
  try {
    for (const documents of ['both', 'client', 'internal']) {
      preview(documents);
      doc.draft.items[0].quantity += 1;
      TextDecoder.prototype.decode = function failing() {
        TextDecoder.prototype.decode = decode;
        throw new Error('cannot decode');
      };
      assert.throws(() => preview(documents), /cannot decode/);
      TextDecoder.prototype.decode = decode;
      preview(documents, false);
      const file = path.join(out, 'edited.json');
      fs.writeFileSync(file, JSON.stringify(doc));
      const native = runCli(['preview', file, '--number', 'QT-1', '--date', '2024-06-01', '--locale', 'zh-CN',
        '--interactive']);
      assert.equal(native.status, 0, native.stderr);
      const whole = JSON.parse(native.stdout);
      if (documents === 'client') whole.internal_html = null;
      if (documents === 'internal') whole.client_html = null;
      assert.equal(JSON.stringify(preview(documents)), JSON.stringify(whole), documents);
    }
  } finally {
    TextDecoder.prototype.decode = decode;
    fs.rmSync(out, { recursive: true, force: true });
  }
});

// A small seeded generator, so that a failing run of edits can be run again.
function randomOf(seed) {
  let state = seed >>> 0;
  return (size) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (((t ^ (t >>> 14)) >>> 0) % size);
  };
}

// The editor's kinds of edit, each on the parsed document; `pick(n)` is a number below n.
const RANDOM_EDITS = [
  (doc, pick, item) => { if (item) item.quantity = pick(40) - 3; },
  (doc, pick, item) => { if (item) item.name = `${item.name ?? ''}${pick(2) ? ' <b>&' : '改'}`; },
  (doc, pick, item) => {
    const parts = item?.sheet_parts;
    if (Array.isArray(parts) && parts.length) parts[pick(parts.length)].thickness_mm = 0.5 * pick(9);
  },
  (doc, pick, item) => { if (item) item.price_excl_tax = pick(3) ? 12.345 * pick(50) : null; },
  (doc, pick, item) => { if (item) item.confirm = item.confirm?.length ? [] : ['尺寸？']; },
  (doc, pick, item) => { if (item) doc.draft.items.push(structuredClone(item)); },
  (doc, pick) => { if (doc.draft.items.length > 1) doc.draft.items.splice(pick(doc.draft.items.length), 1); },
  (doc, pick) => {
    const items = doc.draft.items;
    const [a, b] = [pick(items.length), pick(items.length)];
    [items[a], items[b]] = [items[b], items[a]];
  },
  (doc, pick) => { doc.pricing = { ...doc.pricing, labor_rate: 40 + 5 * pick(6) }; },
  (doc, pick) => { doc.pricing = { ...doc.pricing, gross_margin: 0.1 * pick(12) }; },
];

// An item block as the documents write it: one element of an item's row, from its start tag to its end tag.
const ITEM_BLOCK = /^<(tr|section)\s[^>]*\bdata-row="draft\.items\.\d+"[^>]*>[^]*<\/\1>$/;

test('the module\'s previews over random edits of every fixture, copying what each edit left alone, answer as the tool', async () => {
  await ready();
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-random-edits-'));
  const WAYS = ['both', 'client', 'internal'];
  try {
    for (const name of fixtureFiles()) {
      const doc = JSON.parse(fs.readFileSync(path.join(fixtures, name), 'utf8'));
      const items = doc?.draft?.items;
      if (!Array.isArray(items) || items.length === 0) continue;
      for (let k = 0; items.length < 6; k += 1) items.push(structuredClone(items[k]));
      const pick = randomOf(20240601);
      for (let step = 0; step < 12; step += 1) {
        const item = doc.draft.items.length ? doc.draft.items[pick(doc.draft.items.length)] : undefined;
        RANDOM_EDITS[pick(RANDOM_EDITS.length)](doc, pick, item);
        const locale = pick(2) ? 'en' : 'zh-CN';
        const text = JSON.stringify(doc);
        const file = path.join(out, 'edited.json');
        fs.writeFileSync(file, text);
        const native = runCli(['preview', file, '--number', 'QT-1', '--date', '2024-06-01', '--locale', locale,
          '--interactive']);
        assert.equal(native.status, 0, native.stderr);
        const whole = JSON.parse(native.stdout);
        const documents = WAYS[pick(WAYS.length)];
        const result = engine.preview_result(text, 'QT-1', '2024-06-01', locale, true, documents);
        if (documents === 'client') whole.internal_html = null;
        if (documents === 'internal') whole.client_html = null;
        assert.equal(JSON.stringify(result), JSON.stringify(whole), `${name}, edit ${step}, ${documents}`);
        // Each document rendered comes in pieces that are the tool's text, cut at its item blocks.
        for (const which of ['client', 'internal']) {
          const html = whole[`${which}_html`];
          if (html === null) continue;
          const found = engine.document_pieces(which);
          assert.ok(found, `${name}, edit ${step}: pieces of the ${which} document`);
          assert.ok(found.text === result[`${which}_html`] && found.pieces.join('') === html, `${name}, edit ${step}: the ${which} pieces`);
          assert.ok(found.pieces.every((piece, k) => k % 2 === 0 || ITEM_BLOCK.test(piece)), `${name}, edit ${step}: ${which} blocks`);
        }
      }
    }
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('workbook answers the same over every fixture', async (t) => {
  await ready();
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-parity-'));
  const realNow = Date.now;
  Date.now = () => NOW_MS; // the module takes the host's clock; the tool takes --now-ms
  try {
    for (const name of fixtureFiles()) {
      const file = path.join(fixtures, name);
      const doc = fs.readFileSync(file, 'utf8');
      await t.test(name, () => {
        for (const c of CASES.slice(0, 2).concat(CASES[3])) {
          const xlsx = path.join(out, `${name}.xlsx`);
          fs.rmSync(xlsx, { force: true });
          const native = runCli(['workbook', file, '--number', c.number, '--date', c.date, '--locale', c.locale,
            '--now-ms', String(NOW_MS), '-o', xlsx]);
          let bytes = null;
          let failure = null;
          try {
            bytes = engine.workbook(doc, c.number, c.date, c.locale);
          } catch (e) {
            assert.ok(e instanceof Error);
            failure = e.message;
          }
          if (failure !== null) {
            assert.equal(native.status, 1, native.stderr);
            assert.equal(native.stdout, `${failure}\n`);
          } else {
            assert.equal(native.status, 0, native.stdout + native.stderr);
            assert.ok(bytes instanceof Uint8Array);
            assert.deepEqual(Buffer.from(bytes), fs.readFileSync(xlsx));
          }
        }
      });
    }
  } finally {
    Date.now = realNow;
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('a document larger than the initial memory answers the same', async () => {
  await ready();
  // Some megabytes of input make the module's memory grow during the call.
  const item = (i) => ({ name: `part ${i}`, quantity: i / 7, sheet_parts: [{ name: 's', thickness_mm: 1.5, length_mm: i * 0.1, width_mm: 3e-9 * i, qty: 2 }] });
  const doc = JSON.stringify({ draft: { items: Array.from({ length: 30000 }, (_, i) => item(i)) } });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-parity-'));
  try {
    const file = path.join(dir, 'large.json');
    fs.writeFileSync(file, doc);
    const native = runCli(['preview', file, '--number', 'L', '--date', '2024-06-01', '--locale', 'en']);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(native.stdout, `${engine.preview(doc, 'L', '2024-06-01', 'en', false)}\n`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('preview never throws, whatever the arguments', async () => {
  await ready();
  for (const doc of ['', 'null', '[', '{"draft":{}}', '\u0000', '{"draft":{"x":' + '['.repeat(200000) + '}}']) {
    for (const date of ['', '9'.repeat(1000), '2024-02-30']) {
      const answer = engine.preview(doc, '\ud800 lone', date, 'zh', true);
      assert.equal(typeof JSON.parse(answer).complete, 'boolean');
      assert.equal(JSON.stringify(engine.preview_result(doc, '\ud800 lone', date, 'zh', true)), answer);
    }
  }
});

test('a complete quotation gives the same workbook bytes natively and in the module, at any host time', async () => {
  await ready();
  const file = path.join(fixtures, 'workbook.json');
  const doc = fs.readFileSync(file, 'utf8');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-parity-'));
  const realNow = Date.now;
  try {
    for (const now of [NOW_MS, 0, -1, 315532800000, 253402300799999]) {
      for (const locale of ['zh-CN', 'en']) {
        Date.now = () => now;
        const bytes = engine.workbook(doc, 'QT-7', '2024-06-01', locale);
        const xlsx = path.join(out, `${locale}-${now}.xlsx`);
        const native = runCli(['workbook', file, '--number', 'QT-7', '--date', '2024-06-01', '--locale', locale,
          '--now-ms', String(now), '-o', xlsx]);
        assert.equal(native.status, 0, native.stdout + native.stderr);
        assert.deepEqual(Buffer.from(bytes), fs.readFileSync(xlsx), `${locale} at ${now}`);
        assert.equal(Buffer.from(bytes.subarray(0, 4)).toString('latin1'), 'PK\u0003\u0004');
      }
    }
    // A host clock beyond what the properties can say is refused the same way.
    Date.now = () => 253402300800000;
    assert.throws(() => engine.workbook(doc, 'QT-7', '2024-06-01', 'en'),
      { message: 'workbook.set_properties(253402300800000): the creation time is outside the years 0000 to 9999' });
  } finally {
    Date.now = realNow;
    fs.rmSync(out, { recursive: true, force: true });
  }
});
