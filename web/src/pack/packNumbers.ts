// Numbers from pack.json as the views show them. The reader does not test every number, so a
// value that is no finite number throws here: the tab's error boundary then shows the pack as
// unreadable instead of "undefined" or "NaN" among the figures.

export class PackValueError extends Error {
  constructor(what: string) {
    super(`The pack holds no number where ${what} should be`);
    this.name = 'PackValueError';
  }
}

export function packNumber(value: unknown, what: string): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new PackValueError(what);
  return value;
}

/** The number with exactly `decimals` decimals. */
export function fixedText(value: unknown, decimals: number, what: string): string {
  return packNumber(value, what).toFixed(decimals);
}

/** "width × height" of a pair of numbers. */
export function pairText(value: unknown, what: string): string {
  if (!Array.isArray(value) || value.length !== 2) throw new PackValueError(what);
  return `${packNumber(value[0], what)} × ${packNumber(value[1], what)}`;
}
