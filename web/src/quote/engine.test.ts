// The engine binding over the real WebAssembly module, checked against the native tool on the
// same fixtures. The module's file is served on loopback, as the host serves it, so that a
// failed fetch and the retry after it can be seen.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { ENGINE_MODULE_DIR } from '../../engine-module';
import {
  defaultPricing,
  effectivePricing,
  loadQuoteEngine,
  previewQuotation,
  quotationWorkbook,
  type QuoteEngine,
} from './engine';
import type { Doc } from './records';
import { MAX_QUOTATION_ROWS, quotationRows } from './sizeLimit';

const ROOT = join(import.meta.dirname, '../../..');
const QUOTE_CLI = join(ROOT, 'build/quote/quote_cli');
const fixture = (name: string) => readFileSync(join(ROOT, 'quote/tests/fixtures', name), 'utf8');
const fixtureDoc = (name: string) => JSON.parse(fixture(name)) as Doc;

/** What the native tool answers: its output and its exit status. */
function cli(...args: string[]) {
  const run = spawnSync(QUOTE_CLI, args, { encoding: 'utf8' });
  if (run.error) throw run.error;
  return { status: run.status, text: run.stdout.trimEnd() };
}

const wasm = vi.hoisted(() => ({ url: '', requests: 0, failing: 0 }));
vi.mock('corvane_quote/corvane_quote_bg.wasm?url', () => ({ default: wasm.url }));

let server: Server;
let scratch: string;
beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'corvane-engine-'));
  const bytes = readFileSync(join(ENGINE_MODULE_DIR, 'corvane_quote_bg.wasm'));
  server = createServer((_request, response) => {
    wasm.requests += 1;
    if (wasm.failing > 0) {
      wasm.failing -= 1;
      response.writeHead(503).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'application/wasm' }).end(bytes);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  wasm.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/assets/corvane_quote_bg.wasm`;
});
afterAll(async () => {
  rmSync(scratch, { recursive: true, force: true });
  await new Promise<void>((resolve) => server.close(() => resolve()));
});

// The tests of this file share the page's one engine; the load is tested first.
let engine: QuoteEngine;

test('one shared load, forgotten when it fails, so that the next call loads again', async () => {
  wasm.failing = 1;
  const first = loadQuoteEngine();
  expect(loadQuoteEngine()).toBe(first);
  await expect(first).rejects.toThrow('corvane_quote: the module could not be fetched (HTTP 503)');
  const second = loadQuoteEngine();
  expect(second).not.toBe(first);
  engine = await second;
  expect(loadQuoteEngine()).toBe(second);
  expect(await loadQuoteEngine()).toBe(engine);
  expect(wasm.requests).toBe(2);
});

describe('the entry points', () => {
  test.each([
    ['cabinet.json', 'QT-2025-0001', '2025-03-01', 'zh-CN', true],
    ['pricing-issues.json', 'QT-7-R2', '2024-12-31', 'en', false],
    ['unreadable-wrong-type.json', 'QT-1', '2025-03-01', 'en', true],
  ])('previewQuotation of %s answers what the native engine answers', (name, number, date, locale, interactive) => {
    const doc = fixtureDoc(name);
    const result = previewQuotation(engine, doc, number, date, locale, interactive);
    // The tool reads the text the binding sends, so that read errors name the same columns.
    const file = join(scratch, name);
    writeFileSync(file, JSON.stringify(doc));
    const args = ['preview', file, '--number', number, '--date', date, '--locale', locale];
    expect(result).toEqual(JSON.parse(cli(...args, ...(interactive ? ['--interactive'] : [])).text));
  });

  test('a document the engine cannot read is answered with an error, not thrown', () => {
    const result = previewQuotation(engine, { draft: 'none' } as unknown as Doc, 'QT-1', '2025-13-01', 'en', true);
    expect(result.errors).toHaveLength(1);
    expect(result.errors[0]!.en).toMatch(/^The quotation data can't be read/);
    expect([result.complete, result.client_html, result.internal_html, result.quote]).toEqual([false, null, null, null]);
  });

  test('a quotation beyond the rows the page prices in about a second is refused with its size and the limit', () => {
    // 10,000 items of two sheet parts and two processes: seconds of the page's thread, unrefused.
    const item = { name: 'Cabinet', quantity: 1, sheet_parts: [{}, {}], processes: [{}, {}] };
    const huge = { draft: { items: Array.from({ length: 10_000 }, () => item) }, pricing: {} } as unknown as Doc;
    const result = previewQuotation(engine, huge, 'QT-1', '2025-03-01', 'en', true);
    expect(result).toEqual({
      errors: [{
        'zh-CN': '这份报价单共有 50,000 行（项目及其明细、备注和价目表条目），这里最多只能计价 10,000 行',
        en: 'This quotation has 50,000 rows in all (items and their lines, notes and price list entries); at most 10,000 can be priced here',
        item: null,
        path: null,
      }],
      warnings: [],
      complete: false,
      client_html: null,
      internal_html: null,
      quote: null,
    });
    expect(() => quotationWorkbook(engine, huge, 'QT-1', '2025-03-01', 'en')).toThrow(result.errors[0]!.en);

    // Up to the limit, the rest in client notes (a list the engine renders slowest), it is priced.
    const notes = fixtureDoc('cabinet.json');
    notes.draft.client_notes = [];
    notes.draft.client_notes = Array.from({ length: MAX_QUOTATION_ROWS - quotationRows(notes) }, (_, i) => `note ${i}`);
    expect(quotationRows(notes)).toBe(MAX_QUOTATION_ROWS);
    expect(previewQuotation(engine, notes, 'QT-1', '2025-03-01', 'en', false).quote).not.toBeNull();
  });

  test('defaultPricing is the built-in pricing, parsed once', () => {
    const defaults = defaultPricing(engine);
    expect(defaults).toEqual(JSON.parse(cli('default-pricing').text));
    expect(defaultPricing(engine)).toBe(defaults);
  });

  test('effectivePricing overrides the defaults by every given key that is not null or absent', () => {
    const defaults = defaultPricing(engine);
    const before = structuredClone(defaults);
    const given = { vat_rate: 0.06, labor_rate: null, materials: [], validity_days: undefined, house_rule: 'x' };
    const effective = effectivePricing(engine, given);
    expect(effective).toEqual({ ...defaults, vat_rate: 0.06, materials: [], house_rule: 'x' });
    expect(effective.labor_rate).toBe(defaults.labor_rate);
    expect(effective.validity_days).toBe(defaults.validity_days);
    expect(effective).not.toBe(defaults);
    expect(effectivePricing(engine, null)).toEqual(defaults);
    expect(defaults).toEqual(before);
  });

  test('quotationWorkbook gives the workbook, and passes the engine\'s refusal unchanged', () => {
    const bytes = quotationWorkbook(engine, fixtureDoc('workbook.json'), 'QT-1', '2025-03-01', 'en');
    expect(Array.from(bytes.subarray(0, 4))).toEqual([0x50, 0x4b, 0x03, 0x04]);

    const refused = cli('workbook', join(ROOT, 'quote/tests/fixtures/cabinet.json'), '--number', 'QT-1', '--date',
      '2025-03-01', '--locale', 'en', '--now-ms', '0', '-o', '/dev/null');
    expect(refused.status).toBe(1);
    let thrown: unknown;
    try {
      quotationWorkbook(engine, fixtureDoc('cabinet.json'), 'QT-1', '2025-03-01', 'en');
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(Error);
    expect((thrown as Error).message).toBe(refused.text);
  });
});
