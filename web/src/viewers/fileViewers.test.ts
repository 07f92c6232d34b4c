import { describe, expect, test } from 'vitest';
import { decodeText } from './decodeText';
import { fileKindOf, imageMimeType } from './fileKind';
import { fitImageView, viewToImageTransform } from './drawingView';
import { MAX_IMAGE_SCALE, MIN_IMAGE_SCALE, zoomImageAbout } from './imageView';
import { linkTarget, markdownUrl } from './markdownLinks';

describe('fileKindOf', () => {
  test.each([
    ['PART.STP', 'step'],
    ['a/b/model.step', 'step'],
    ['Plan.Markdown', 'markdown'],
    ['README.md', 'markdown'],
    ['flat.DXF', 'dxf'],
    ['report.htm', 'html'],
    ['photo.JPEG', 'image'],
    ['scan.gif', null],
    ['model.igs', null],
    ['drawing.dxf.bak', null],
    ['report.pdf', null],
    ['md', null],
  ])('%s → %s', (name, kind) => expect(fileKindOf(name)).toBe(kind));

  test('images are typed by their extension, anything else as plain bytes', () => {
    expect([imageMimeType('a.PNG'), imageMimeType('b.jpg'), imageMimeType('c.jpeg'), imageMimeType('d.webp'), imageMimeType('png')]).toEqual([
      'image/png',
      'image/jpeg',
      'image/jpeg',
      'application/octet-stream',
      'application/octet-stream',
    ]);
  });
});

describe('decodeText', () => {
  test('reads UTF-8, and GBK when the bytes are not UTF-8', () => {
    expect(decodeText(new TextEncoder().encode('报价 ✓'))).toBe('报价 ✓');
    // "报价" in GBK
    expect(decodeText(new Uint8Array([0xb1, 0xa8, 0xbc, 0xdb]))).toBe('报价');
  });
});

describe('image view arithmetic', () => {
  test('an image smaller than its canvas is shown at 1:1, centred; a larger one is scaled down to fit', () => {
    const fitImageTransform = (size: [number, number], canvas: [number, number]) => viewToImageTransform(fitImageView({ min: [0, 0], max: size }, canvas), canvas);
    expect(fitImageTransform([100, 50], [1000, 1000])).toEqual({ x: 450, y: 475, scale: 1 });
    expect(fitImageTransform([4000, 1000], [1000, 1000])).toEqual({ x: 0, y: 375, scale: 0.25 });
  });

  test('zooming keeps the point under the pointer in place and stops at the scale bounds', () => {
    const zoomed = zoomImageAbout({ x: 10, y: 20, scale: 1 }, 110, 120, 2);
    expect(zoomed).toEqual({ x: -90, y: -80, scale: 2 });
    // image pixel (100, 100) stays at canvas (110, 120)
    expect([zoomed.x + 100 * zoomed.scale, zoomed.y + 100 * zoomed.scale]).toEqual([110, 120]);
    let view = { x: 0, y: 0, scale: 1 };
    for (let i = 0; i < 40; i++) view = zoomImageAbout(view, 50, 50, 1.25);
    expect(view.scale).toBe(MAX_IMAGE_SCALE);
    for (let i = 0; i < 80; i++) view = zoomImageAbout(view, 50, 50, 0.8);
    expect(view.scale).toBe(MIN_IMAGE_SCALE);
  });
});

describe('Markdown addresses', () => {
  const PNG = 'data:image/png;base64,iVBORw0KGgo=';
  test.each([
    [PNG, 'src', PNG],
    ['data:image/webp;base64,UklGRg==', 'src', 'data:image/webp;base64,UklGRg=='],
    ['data:image/gif;base64,R0lGODlh', 'src', ''],
    ['data:image/png;base64,iVBO<svg>', 'src', ''],
    ['data:image/svg+xml;base64,PHN2Zz4=', 'src', ''],
    [PNG, 'href', ''],
    ['javascript:alert(1)', 'href', ''],
    ['https://example.org/a', 'href', 'https://example.org/a'],
    ['#/jobs', 'href', '#/jobs'],
  ])('%s as %s → %s', (url, key, kept) => expect(markdownUrl(url, key)).toBe(kept));

  test.each([
    ['HTTPS://example.org/x', { kind: 'external', url: 'HTTPS://example.org/x' }],
    ['http://example.org', { kind: 'external', url: 'http://example.org' }],
    ['#/jobs', { kind: 'inside', path: '/jobs' }],
    ['mailto:someone@example.org', null],
    ['#section', null],
    ['other.md', null],
    [undefined, null],
  ])('a click on %s goes to %j', (href, target) => expect(linkTarget(href)).toEqual(target));
});
