// The real quotation engine for node tests, instantiated at once from its built module, and the
// engine's own fixtures as documents.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { initSync } from 'corvane_quote';
import { ENGINE_MODULE_DIR } from '../engine-module';
import type { QuoteEngine } from '../src/quote/engine';
import type { Doc } from '../src/quote/records';

export const quoteEngine: QuoteEngine = initSync({
  module: readFileSync(join(ENGINE_MODULE_DIR, 'corvane_quote_bg.wasm')),
});

const FIXTURES = join(import.meta.dirname, '../../quote/tests/fixtures');

/** A fresh copy of one of the engine's fixture documents. */
export function fixtureDoc(name: string): Doc {
  return JSON.parse(readFileSync(join(FIXTURES, name), 'utf8')) as Doc;
}
