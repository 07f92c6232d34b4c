// The saved quotation of a version's data file.
import type { Quote } from './records';

/** The saved quotation of a data file's bytes; throws when the file holds none. */
export function readSavedQuote(bytes: Uint8Array): Quote {
  const value: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  const draft = typeof value === 'object' && value !== null ? (value as { draft?: unknown }).draft : undefined;
  if (typeof draft !== 'object' || draft === null || Array.isArray(draft)) throw new Error('the quotation data file holds no quotation');
  return value as Quote;
}
