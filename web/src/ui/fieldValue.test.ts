import { describe, expect, test } from 'vitest';
import { fieldValue } from './fieldValue';

describe('reading the kit value-change events', () => {
  test.each([
    [{ detail: 'ada' }, 'ada'],
    [{ detail: 42 }, '42'],
    [{ detail: null }, ''],
    [{ detail: undefined }, ''],
    ['plain', 'plain'],
    [7, '7'],
  ])('%j → %j', (event, text) => expect(fieldValue(event)).toBe(text));
});
