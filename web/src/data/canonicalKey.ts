// One text per JSON value, whatever the order its members were written in: equal values, equal keys.
import { isPlainObject } from './plainObject';

/** The equality key of a JSON value: members in code-unit order, no white space. */
export function canonicalKey(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalKey).join(',')}]`;
  if (isPlainObject(value)) {
    const keys = Object.keys(value).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonicalKey(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}
