// Backend error codes that screens tell apart (compared as text).
export const ERROR_CODES = {
  pricingChanged: 'PT409',
  procedureMissing: ['PGRST202', '42883'],
  tableMissing: ['PGRST205', '42P01'],
  uniqueViolation: '23505',
  invalidArguments: '22023',
  refusedBySecurity: '42501',
  rowGone: 'P0002',
  referenceOrCheck: ['23503', '23514'],
  invalidText: '22P02',
} as const;

function codeOf(error: unknown): string | undefined {
  if (error && typeof error === 'object' && 'code' in error && error.code != null) return String(error.code);
  return undefined;
}

/** True when the error carries one of the codes. */
export function hasErrorCode(error: unknown, codes: string | readonly string[]): boolean {
  const code = codeOf(error);
  if (code === undefined) return false;
  return typeof codes === 'string' ? code === codes : codes.includes(code);
}

/** A storage call refused by the bucket's rules: status 403 (number or text) or a row-level security message. */
export function isStorageRefused(error: unknown): boolean {
  if (!error || typeof error !== 'object') return false;
  const record = error as { status?: unknown; statusCode?: unknown; message?: unknown };
  if (String(record.status ?? record.statusCode ?? '') === '403') return true;
  return typeof record.message === 'string' && record.message.toLowerCase().includes('row-level security');
}
