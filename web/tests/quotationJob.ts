// A finished quotation job in the stand-in, as the agent leaves one: its client and internal
// documents and its data file, stored and listed as the job's outputs.
import type { Standin } from '../standin/server';
import { previewQuotation, type QuoteEngine } from '../src/quote/engine';
import type { Doc } from '../src/quote/records';

/** Prices the document as the agent would (not interactive) and stores its three files as the outputs of job `id`. */
export function storeQuotationOutputs(standin: Standin, engine: QuoteEngine, id: string, doc: Doc, number = 'QT-20250301-001'): void {
  const priced = previewQuotation(engine, doc, number, '2025-03-01', 'en', false);
  if (!priced.quote) throw new Error(`the quotation did not price: ${JSON.stringify(priced.errors)}`);
  const files: Record<string, string> = {
    'quotation.html': priced.client_html!,
    'cost-breakdown.html': priced.internal_html!,
    'quotation.json': JSON.stringify(priced.quote),
  };
  for (const [name, text] of Object.entries(files)) {
    const path = `${id}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: id, kind: 'output', name, storage_path: path, size_bytes: Buffer.byteLength(text) });
  }
}
