// Why a drawing cannot be shown, as the worker says it: a reason and the values its text names,
// the values as the file holds them. The page writes the text, in the interface's language.

export type DrawingRefusal =
  | { reason: 'binaryDxf' }
  | { reason: 'dwg'; version: string }
  | { reason: 'utf16' }
  | { reason: 'noGroupCode'; line: number }
  | { reason: 'countOver'; type: string; line: number; count: number }
  | { reason: 'countMissing'; type: string; line: number }
  | { reason: 'valueBeyond'; type: string; line: number; group: number; value: string }
  | { reason: 'parsedValueBeyond'; type: string; key: string; value: string }
  | { reason: 'baseAngle'; value: string }
  | { reason: 'splineTooLong'; line: number; limit: number }
  | { reason: 'tooLarge'; entities: number; characters: number; knots: number; limit: number }
  | { reason: 'overBudget'; mib: number }
  | { reason: 'tooLong'; seconds: number }
  | { reason: 'stopped' }
  | { reason: 'badSpline' }
  | { reason: 'damaged' }
  | { reason: 'empty' }
  /** Entities only of types the viewer does not draw, most frequent first, each with its count. */
  | { reason: 'undrawn'; types: string[] };

export type RefusalReason = DrawingRefusal['reason'];

/** Every reason a refusal gives; each has its text in the string tables. */
export const REFUSAL_REASONS: readonly RefusalReason[] = [
  'binaryDxf', 'dwg', 'utf16', 'noGroupCode', 'countOver', 'countMissing', 'valueBeyond', 'parsedValueBeyond',
  'baseAngle', 'splineTooLong', 'tooLarge', 'overBudget', 'tooLong', 'stopped', 'badSpline', 'damaged', 'empty', 'undrawn',
];
const REASONS: ReadonlySet<string> = new Set(REFUSAL_REASONS);

// The library hands a worker's failure to the page as `String(error)`; a refusal crosses as this
// mark and its JSON.
const MARK = 'drawing-refused:';

/** The failure of a drawing that cannot be read; it crosses from the worker as its refusal. */
export class DrawingRefused extends Error {
  constructor(readonly refusal: DrawingRefusal) {
    super(`The drawing could not be read (${refusal.reason}).`);
    this.name = 'DrawingRefused';
  }

  override toString(): string {
    return MARK + JSON.stringify(this.refusal);
  }
}

// What the library throws for a spline whose knots and control points do not agree.
const BAD_SPLINE = /Bad knot vector/i;

/**
 * The refusal a failed load ended with: the worker's own, or one of ours for what the library
 * threw (its words are English and name its internals, so they are logged, not shown).
 */
export function refusalOf(failure: unknown): DrawingRefusal {
  if (failure instanceof DrawingRefused) return failure.refusal;
  const text = failure instanceof Error ? failure.message : String(failure);
  if (text.startsWith(MARK)) {
    try {
      const refusal = JSON.parse(text.slice(MARK.length)) as { reason?: unknown };
      if (typeof refusal.reason === 'string' && REASONS.has(refusal.reason)) return refusal as DrawingRefusal;
    } catch {
      // Not one of ours after all: told as damage below.
    }
  }
  console.warn('The drawing library failed:', text);
  return { reason: BAD_SPLINE.test(text) ? 'badSpline' : 'damaged' };
}
