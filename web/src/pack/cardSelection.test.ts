// Where the comment chip of a card selection goes.
import { describe, expect, it } from 'vitest';
import { chipPosition } from './cardSelection';

const rect = (left: number, top: number, width: number, height: number) => ({ left, top, width, height, right: left + width, bottom: top + height }) as DOMRect;

describe('chipPosition', () => {
  const wrapper = rect(100, 100, 500, 800);
  it.each([
    ['above a selection with room over it', rect(150, 200, 50, 20), { top: 62, left: 50 }],
    ['below a selection near the top', rect(150, 110, 50, 20), { top: 36, left: 50 }],
    ['kept inside at the right edge', rect(590, 300, 50, 20), { top: 162, left: 404 }],
    ['kept inside at the left edge', rect(50, 300, 50, 20), { top: 162, left: 0 }],
  ])('%s', (_name, selection, expected) => {
    expect(chipPosition(selection, wrapper)).toEqual(expected);
  });

  it('never goes left of the wrapper, even when it is narrower than the chip', () => {
    expect(chipPosition(rect(120, 300, 10, 10), rect(100, 100, 60, 400)).left).toBe(0);
  });
});
