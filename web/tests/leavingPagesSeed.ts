// The tasks that the leaving-pages benchmarks (in chromium and in the program's window) and the
// leaving-pages test go through: a model task with a STEP model and a DXF drawing, a pack task
// whose parts have flat patterns, and, given the engine, a quotation task with its documents.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Standin } from '../standin/server';
import { previewQuotation, type QuoteEngine } from '../src/quote/engine';
import type { Doc } from '../src/quote/records';
import { dxfText, line } from './dxfWriter';
import { samplePack } from './packFixture';
import { perforatedPlate } from './stepFixtures';
import type { StepModel } from './stepWriter';
import { stepBytes } from './stepWriter';

const FIXTURES = join(import.meta.dirname, '../../quote/tests/fixtures');

/** Stores the files as the job's outputs; answers their artifact ids by name. */
export function putOutputs(standin: Standin, jobId: string, files: Record<string, string | Uint8Array>): Map<string, string> {
  const ids = new Map<string, string>();
  for (const [name, bytes] of Object.entries(files)) {
    const path = `${jobId}/output/${name}`;
    standin.storage.put('job-artifacts', path, Buffer.from(bytes));
    const [row] = standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, size_bytes: Buffer.byteLength(bytes) });
    ids.set(name, row!.id as string);
  }
  return ids;
}

export interface LeavingPagesTasks {
  model: { id: string; files: Map<string, string> };
  pack: { id: string };
  quote?: { id: string; files: Map<string, string> };
}

/** The tasks, owned by `owner`: `model` is the STEP model (a perforated plate unless given), `lines` the drawing's. */
export function seedLeavingPages(standin: Standin, owner: string, { model = perforatedPlate(12, 10), lines = 400, quoteEngine }: { model?: StepModel; lines?: number; quoteEngine?: QuoteEngine } = {}): LeavingPagesTasks {
  const entities = Array.from({ length: lines }, (_, n) => line('CUT', [n, 0], [n + 50, 80 + (n % 17)]));
  const drawing = dxfText({ layers: [{ name: 'CUT' }], entities });
  const modelJob = standin.seed('jobs', { owner_id: owner, title: 'Perforated plate', status: 'succeeded', instructions: 'Model it.', finished_at: new Date().toISOString() })[0]!;
  const modelFiles = putOutputs(standin, modelJob.id as string, { 'plate.step': stepBytes(model), 'plate.dxf': new TextEncoder().encode(drawing) });
  standin.seed('builtin_agents', [
    { id: 'tavelo', name: { 'zh-CN': '报价', en: 'Quotations' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.pdf'] },
    { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] },
  ]);
  const pack = standin.seed('jobs', { owner_id: owner, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' })[0]!;
  const flat = dxfText({ layers: [{ name: 'CUT' }], entities: entities.slice(0, 120) });
  putOutputs(standin, pack.id as string, { 'pack.json': JSON.stringify(samplePack()), 'flats/P-1.dxf': flat, 'flats/P-10.dxf': flat });
  const tasks: LeavingPagesTasks = { model: { id: modelJob.id as string, files: modelFiles }, pack: { id: pack.id as string } };
  if (quoteEngine) {
    const quote = standin.seed('jobs', { owner_id: owner, title: 'Cabinet', builtin_agent: 'tavelo', status: 'succeeded', last_revision_no: 0 })[0]!;
    const doc = JSON.parse(readFileSync(join(FIXTURES, 'cabinet.json'), 'utf8')) as Doc;
    Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
    const priced = previewQuotation(quoteEngine, doc, 'QT-20250301-001', '2025-03-01', 'en', false);
    const files = putOutputs(standin, quote.id as string, {
      'quotation.html': priced.client_html!,
      'cost-breakdown.html': priced.internal_html!,
      'quotation.json': JSON.stringify(priced.quote),
    });
    tasks.quote = { id: quote.id as string, files };
  }
  return tasks;
}
