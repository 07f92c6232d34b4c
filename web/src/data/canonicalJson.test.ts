import { describe, expect, test } from 'vitest';
import { canonicalJson, canonicalJsonBytes, plainNumber } from './canonicalJson';

describe('canonicalJson numbers', () => {
  test.each([
    [0, '0'],
    [-0, '0'],
    [12.5, '12.5'],
    [-1200, '-1200'],
    [1e21, `1${'0'.repeat(21)}`],
    [1.2345e25, `12345${'0'.repeat(21)}`],
    [-1e21, `-1${'0'.repeat(21)}`],
    [123456789012345680000, '123456789012345680000'],
    [1e-6, '0.000001'],
    [1.5e-7, '0.00000015'],
    [-2.5e-8, '-0.000000025'],
    [1.234e-10, '0.0000000001234'],
    [5e-324, `0.${'0'.repeat(323)}5`],
    [Number.NaN, 'null'],
    [Number.POSITIVE_INFINITY, 'null'],
    [Number.NEGATIVE_INFINITY, 'null'],
  ])('%s is written %s', (value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });

  test('plain decimals read back as the same double, without an exponent', () => {
    const values = [Number.MAX_VALUE, Number.MIN_VALUE, 2 ** 70, 1 / 3, -7.0000001e-7, 9.87654321e-15, 4.35e22, 0.1 + 0.2];
    for (const value of values) {
      const text = plainNumber(value);
      expect(text, String(value)).toMatch(/^-?(0|[1-9]\d*)(\.\d*[1-9])?$/);
      expect(Number(text), text).toBe(value);
    }
    expect(plainNumber(Number.MAX_VALUE)).toHaveLength(309);
  });
});

describe('canonicalJson structure', () => {
  test('members in insertion order with ", " and ": ", absent members left out', () => {
    const value: Record<string, unknown> = {};
    value.b = 1;
    value.a = [true, null];
    value.c = undefined;
    expect(canonicalJson(value)).toBe('{"b": 1, "a": [true, null]}');
  });

  test('values JSON cannot carry are written as null, except absent members', () => {
    const holes = [1, , undefined, () => 1, Symbol('s'), 10n];
    expect(canonicalJson(holes)).toBe('[1, null, null, null, null, null]');
    expect(canonicalJson({ f: () => 1, gone: undefined, n: null })).toBe('{"f": null, "n": null}');
    expect(canonicalJson(undefined)).toBe('null');
    expect(canonicalJson({ nested: { deep: [[], {}] } })).toBe('{"nested": {"deep": [[], {}]}}');
  });

  test.each([
    ['a tab and an é', 'a\tb é', '"a\\tb é"'],
    ['quote and backslash', 'say "x" \\ y', '"say \\"x\\" \\\\ y"'],
    ['the short escapes', '\b\f\n\r', '"\\b\\f\\n\\r"'],
    ['other control characters', '\u0000\u0001\u001f', '"\\u0000\\u0001\\u001f"'],
    ['DEL, line separator, Chinese and emoji as they are', '\u007f\u2028零件😀', '"\u007f\u2028零件😀"'],
  ])('texts: %s', (_, text, written) => {
    expect(canonicalJson(text)).toBe(written);
    expect(JSON.parse(written)).toBe(text);
  });

  test('keys are escaped as texts', () => {
    expect(canonicalJson({ 'a"\n': 1 })).toBe('{"a\\"\\n": 1}');
  });

  test('the text reads back as the value', () => {
    const value = { where: { view: 'flat', point: [0.5, -12.25], label: 'P-1 零件', quote: 'tab\tand "quotes"' }, n: [1, 2.5, false] };
    expect(JSON.parse(canonicalJson(value))).toEqual(value);
  });
});

describe('canonicalJsonBytes', () => {
  test.each([
    ['ASCII', 'abc', 5],
    ['two-byte é', 'é', 4],
    ['three-byte Chinese', '零件', 8],
    ['four-byte emoji', '😀', 6],
    ['an escape counts its backslash', '\t', 4],
    ['a control escape counts six', '\u0001', 8],
  ])('%s', (_, text, bytes) => {
    expect(canonicalJsonBytes(text)).toBe(bytes);
  });

  test('counts the separators and the written-out numbers', () => {
    expect(canonicalJsonBytes({ a: 1, b: [1e21, 2] })).toBe('{"a": 1, "b": [1000000000000000000000, 2]}'.length);
  });
});
