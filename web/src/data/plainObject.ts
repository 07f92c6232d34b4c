/** A JSON object's members, as parsed from text the program did not write. */
export type Fields = Record<string, unknown>;

/** Whether a parsed JSON value is an object (not an array, not null). */
export function isPlainObject(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
