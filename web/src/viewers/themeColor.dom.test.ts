import { afterEach, describe, expect, it, vi } from 'vitest';
import { readThemeColor } from './themeColor';

const FALLBACK = 0x123456;

/** A 2-D context that normalises colours as browsers do for the forms given, and ignores anything else. */
function fakeCanvas(normalised: Record<string, string>) {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => {
    let fill = '#000000';
    return {
      get fillStyle() {
        return fill;
      },
      set fillStyle(value: string) {
        if (value in normalised) fill = normalised[value]!;
      },
    } as unknown as CanvasRenderingContext2D;
  });
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.style.removeProperty('--theme-test');
});

describe('a theme colour', () => {
  it.each<[string, string, Record<string, string>, number]>([
    ['in hex', '#D72332', { '#D72332': '#d72332' }, 0xd72332],
    ['named, read back in hex', 'seagreen', { seagreen: '#2e8b57' }, 0x2e8b57],
    ['with transparency, read back as rgba', 'rgb(44 133 0 / 50%)', { 'rgb(44 133 0 / 50%)': 'rgba(44, 133, 0, 0.5)' }, 0x2c8500],
    ['the canvas does not take', 'not-a-colour', {}, FALLBACK],
    ['read back in a form of another kind', 'color(display-p3 1 0 0)', { 'color(display-p3 1 0 0)': 'color(display-p3 1 0 0)' }, FALLBACK],
  ])('%s', (_, value, normalised, expected) => {
    fakeCanvas({ '#010203': '#010203', ...normalised });
    document.body.style.setProperty('--theme-test', value);
    expect(readThemeColor('--theme-test', FALLBACK)).toBe(expected);
  });

  it('is the fallback when the property is not set', () => {
    fakeCanvas({ '#010203': '#010203' });
    expect(readThemeColor('--theme-test', FALLBACK)).toBe(FALLBACK);
  });
});
