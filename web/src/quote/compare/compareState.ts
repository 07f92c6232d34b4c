// Where a quotation compare stands: failed, a version without data, loading, or ready with the
// changes both ways and, over a chain of versions, which version made each change.
import type { Job } from '../../data/records';
import { defaultPricing } from '../engine';
import { attributeQuotationChanges, compareQuotations, toQuotationSide, type QuotationChanges, type QuotationSide } from '../quoteChanges';
import { readSavedQuote } from '../savedQuote';
import type { LoadedEngine } from '../useQuoteEngine';
import type { QuotationFiles } from './useQuotationFiles';

export type CompareState =
  /** `read` is the failed read when a file could not be read, which a retry may mend. */
  | { kind: 'failed'; message: string; read?: unknown }
  | { kind: 'noData'; missing: Job[] }
  | { kind: 'loading' }
  | { kind: 'ready'; a: QuotationSide; b: QuotationSide; forward: QuotationChanges; backward: QuotationChanges; named: boolean };

export interface CompareInput {
  engine: LoadedEngine;
  /** From the older version to the newer one. */
  chain: readonly Job[];
  files: ReadonlyMap<string, QuotationFiles>;
  errors: ReadonlyMap<string, unknown>;
  label: (version: Job) => string;
  errorText: (error: unknown) => string;
}

export function compareState({ engine, chain, files, errors, label, errorText }: CompareInput): CompareState {
  const older = chain[0]!;
  const newer = chain[chain.length - 1]!;
  if (engine && 'error' in engine) return { kind: 'failed', message: engine.error };
  const error = errors.get(older.id) ?? errors.get(newer.id);
  if (error !== undefined) return { kind: 'failed', message: errorText(error), read: error };
  const data = (version: Job) => files.get(version.id)?.data;
  const missing = [older, newer].filter((version) => data(version) === null);
  if (missing.length > 0) return { kind: 'noData', missing };
  if (!engine || data(older) === undefined || data(newer) === undefined) return { kind: 'loading' };

  const middle = chain.slice(1, -1);
  // A middle version still loading holds the attribution back; one without data gives it up.
  const attributable = middle.every((version) => !errors.has(version.id) && data(version) !== null);
  if (attributable && middle.some((version) => data(version) === undefined)) return { kind: 'loading' };

  try {
    const side = (version: Job): QuotationSide => ({
      ...toQuotationSide(label(version), readSavedQuote(data(version)!), engine.value),
      id: version.id,
      base_job_id: version.base_job_id,
    });
    const a = side(older);
    const b = side(newer);
    const defaults = defaultPricing(engine.value);
    const direct = compareQuotations(a, b, defaults);
    const backward = compareQuotations(b, a, defaults);
    if (middle.length === 0 || !attributable) return { kind: 'ready', a, b, forward: direct, backward, named: false };
    const forward = attributeQuotationChanges([a, ...middle.map(side), b], direct, defaults);
    return { kind: 'ready', a, b, forward, backward, named: true };
  } catch (failure) {
    return { kind: 'failed', message: errorText(failure) };
  }
}
