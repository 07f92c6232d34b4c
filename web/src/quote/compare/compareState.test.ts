// Where a quotation compare stands, over data files the real engine priced: each state, the two
// directions, and which version of a chain made each change.
import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import type { Job } from '../../data/records';
import { previewQuotation } from '../engine';
import type { Doc } from '../records';
import { compareState, type CompareInput } from './compareState';
import type { QuotationFiles } from './useQuotationFiles';

function cabinet(edit: (doc: Doc) => void = () => undefined): Doc {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  edit(doc);
  return doc;
}

const bytesOf = (doc: Doc, strip = false) => {
  const quote = previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', false).quote! as unknown as Record<string, unknown>;
  if (strip) delete quote.lines;
  return new TextEncoder().encode(JSON.stringify(quote));
};

const version = (n: number, base: string | null): Job => ({ id: `v${n}`, revision_no: n, base_job_id: base, status: 'succeeded' }) as unknown as Job;
const r0 = version(0, null);
const r1 = version(1, 'v0');
const r2 = version(2, 'v1');

const quantity = (q: number) => (doc: Doc) => void (doc.draft.items![0]!.quantity = q);
const project = (text: string) => (doc: Doc) => void (doc.draft.project = text);
const DATA = {
  v0: bytesOf(cabinet()),
  v1: bytesOf(cabinet(quantity(3))),
  v2: bytesOf(cabinet((doc) => (quantity(3)(doc), project('Control box')(doc)))),
};

function input(data: Record<string, Uint8Array | null | undefined>, extra: Partial<CompareInput> = {}): CompareInput {
  const files = new Map<string, QuotationFiles>(Object.entries(data).map(([id, bytes]) => [id, { data: bytes, client: null, internal: null }]));
  return {
    engine: { value: quoteEngine },
    chain: [r0, r1, r2],
    files,
    errors: new Map(),
    label: (v) => `R${v.revision_no}`,
    errorText: (error) => (error as Error).message,
    ...extra,
  };
}

describe('a chain of versions', () => {
  test('each change of R0 → R2 is told the version that made it, and the backward changes go the other way', () => {
    const state = compareState(input(DATA));
    if (state.kind !== 'ready') throw new Error(state.kind);
    expect(state.named).toBe(true);
    const made = Object.fromEntries(state.forward.entries.map((entry) => [entry.key, entry.madeBy]));
    expect(made).toMatchObject({ 'draft.items.0': 'R1', 'draft.project': 'R2' });
    expect(state.forward.values.get('draft.project')).toMatchObject({ after: 'Control box' });
    expect(state.backward.values.get('draft.project')).toMatchObject({ before: 'Control box' });
  });

  test.each([
    ['a middle version still loading holds the compare back', { v1: undefined }, { kind: 'loading' }],
    ['a middle version without data leaves the changes unattributed', { v1: null }, { kind: 'ready', named: false }],
    ['the newest version without data', { v2: null }, { kind: 'noData', missing: [r2] }],
    ['both ends without data', { v0: null, v2: null }, { kind: 'noData', missing: [r0, r2] }],
    ['a data file not yet read', { v0: undefined }, { kind: 'loading' }],
    ['a data file holding no quotation', { v2: new TextEncoder().encode('{"items": []}') }, { kind: 'failed', message: 'the quotation data file holds no quotation' }],
  ])('%s', (_name, change, expected) => {
    expect(compareState(input({ ...DATA, ...change }))).toMatchObject(expected);
  });

  test.each([
    ['the engine failing to load', { engine: { error: 'no wasm' } }, { message: 'no wasm' }],
    ['a file that could not be read', { errors: new Map([['v0', new Error('read refused')]]) }, { message: 'read refused', read: new Error('read refused') }],
  ])('fails on %s', (_name, extra, failure) => {
    expect(compareState(input(DATA, extra as Partial<CompareInput>))).toEqual({ kind: 'failed', ...failure });
  });

  test('a data file saved without its lines is priced with the engine, and waits for it', () => {
    const stripped = { ...DATA, v2: bytesOf(cabinet(quantity(5)), true) };
    expect(compareState(input(stripped, { chain: [r0, r2] }))).toMatchObject({ kind: 'ready', named: false });
    expect(compareState(input(stripped, { chain: [r0, r2], engine: null }))).toEqual({ kind: 'loading' });
  });
});
