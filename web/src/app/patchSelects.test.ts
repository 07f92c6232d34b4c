import { describe, expect, test } from 'vitest';
import { isEditingKey } from './patchSelects';

const plain = { ctrlKey: false, metaKey: false, altKey: false };

describe('keys stopped in a non-editable select', () => {
  test.each([
    ['a', plain, true],
    ['7', plain, true],
    ['é', plain, true],
    ['😀', plain, true],
    ['Backspace', plain, true],
    ['Delete', plain, true],
    ['Backspace', { ...plain, ctrlKey: true }, true],
    [' ', plain, false],
    ['a', { ...plain, ctrlKey: true }, false],
    ['c', { ...plain, metaKey: true }, false],
    ['x', { ...plain, altKey: true }, false],
    ['Enter', plain, false],
    ['ArrowDown', plain, false],
    ['Tab', plain, false],
    ['Escape', plain, false],
  ])('%s %o → %s', (key, modifiers, stopped) => {
    expect(isEditingKey({ key, ...modifiers })).toBe(stopped);
  });
});
