import { describe, expect, it } from 'vitest';
import { canonicalKey } from './canonicalKey';

describe('canonicalKey', () => {
  it.each<[string, unknown, string]>([
    ['members sorted at every depth, no white space', { b: 1, a: [1, { d: null, c: true }] }, '{"a":[1,{"c":true,"d":null}],"b":1}'],
    ['the same object built in another order', { a: [1, { c: true, d: null }], b: 1 }, '{"a":[1,{"c":true,"d":null}],"b":1}'],
    ['keys in code-unit order, not by locale', { b: 0, B: 0, é: 0, '10': 0, '9': 0 }, '{"10":0,"9":0,"B":0,"b":0,"é":0}'],
    ['texts as JSON writes them', ['a "quote"\n', 'ü'], '["a \\"quote\\"\\n","ü"]'],
    ['an absent member', { a: undefined }, '{"a":null}'],
    ['numbers JSON cannot write', [NaN, Infinity], '[null,null]'],
    ['a plain value', 'text', '"text"'],
    ['nothing', undefined, 'null'],
  ])('%s', (_, value, key) => {
    expect(canonicalKey(value)).toBe(key);
  });
});
