// The quotation engine as the build leaves it (build/quote/wasm), instantiated in node for the
// trial's quotation runs; null when it has not been built on this machine.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { ENGINE_MODULE_DIR, missingEngineFiles } from '../engine-module';
import type { QuoteEngine } from '../src/quote/engine';

export async function loadBuiltQuoteEngine(dir = ENGINE_MODULE_DIR): Promise<QuoteEngine | null> {
  if (missingEngineFiles(dir).length > 0) return null;
  const glue = (await import(pathToFileURL(join(dir, 'corvane_quote.js')).href)) as typeof import('corvane_quote');
  return glue.initSync({ module: readFileSync(join(dir, 'corvane_quote_bg.wasm')) });
}
