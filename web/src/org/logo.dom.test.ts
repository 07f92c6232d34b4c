import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { LOGO_MAX_CHARS, LogoTooLargeError, fitLogo, logoCanvasSize } from './logo';

describe('logoCanvasSize', () => {
  test.each([
    [3000, 600, 600, 120],
    [100, 50, 100, 50],
    [400, 400, 200, 200],
    [1, 10000, 1, 200],
    [0, 0, 600, 200],
  ])('%d × %d is drawn at %d × %d', (width, height, w, h) => {
    expect(logoCanvasSize(width, height)).toEqual({ width: w, height: h });
  });
});

/** The page's image decoder and canvas, played by the test: natural size and the exports' lengths. */
function fakeImaging({ size = [3000, 600], png = 1000, webp = 1000, webpSupported = true, decodeError = null as Error | null, context = true } = {}) {
  const drawn: number[][] = [];
  const exported: string[] = [];
  class FakeImage {
    src = '';
    naturalWidth = size[0]!;
    naturalHeight = size[1]!;
    decode = () => (decodeError ? Promise.reject(decodeError) : Promise.resolve());
  }
  vi.stubGlobal('Image', FakeImage);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    if (!context) return null;
    return { drawImage: (_image: unknown, ...box: number[]) => drawn.push([this.width, this.height, ...box]) } as never;
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockImplementation((type = 'image/png') => {
    exported.push(type);
    const answered = type === 'image/webp' && !webpSupported ? 'image/png' : type;
    const prefix = `data:${answered};base64,`;
    return prefix + 'A'.repeat((answered === 'image/webp' ? webp : png) - prefix.length);
  });
  return { drawn, exported };
}

describe('fitLogo', () => {
  let revoked: string[];
  beforeEach(() => {
    revoked = [];
    URL.createObjectURL = () => 'blob:logo';
    URL.revokeObjectURL = (address: string) => void revoked.push(address);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  const svg = new File(['<svg xmlns="http://www.w3.org/2000/svg"/>'], 'logo.svg', { type: 'image/svg+xml' });

  test('an SVG logo is drawn into the box and stored as PNG', async () => {
    const { drawn, exported } = fakeImaging();
    const logo = await fitLogo(svg);
    expect(logo.startsWith('data:image/png;base64,')).toBe(true);
    expect(drawn).toEqual([[600, 120, 0, 0, 600, 120]]);
    expect(exported).toEqual(['image/png']);
    expect(revoked).toEqual(['blob:logo']);
  });

  test.each([
    ['a PNG too large but a WebP that fits', { png: LOGO_MAX_CHARS + 1, webp: LOGO_MAX_CHARS }, 'data:image/webp;base64,'],
    ['both too large', { png: LOGO_MAX_CHARS + 1, webp: LOGO_MAX_CHARS + 1 }, LogoTooLargeError],
    ['a canvas without WebP and a PNG too large', { png: LOGO_MAX_CHARS + 1, webpSupported: false }, LogoTooLargeError],
  ])('%s', async (_name, imaging, expected) => {
    fakeImaging(imaging);
    const result = fitLogo(svg);
    if (typeof expected === 'string') expect((await result).startsWith(expected)).toBe(true);
    else await expect(result).rejects.toBeInstanceOf(expected);
    expect(revoked).toEqual(['blob:logo']);
  });

  test('an unreadable image fails with the decoder\'s error, no canvas with "no 2D canvas"; the address is released', async () => {
    const broken = new Error('The source image cannot be decoded.');
    fakeImaging({ decodeError: broken });
    await expect(fitLogo(svg)).rejects.toBe(broken);
    vi.restoreAllMocks();
    fakeImaging({ context: false });
    await expect(fitLogo(svg)).rejects.toThrow('no 2D canvas');
    expect(revoked).toEqual(['blob:logo', 'blob:logo']);
  });
});
