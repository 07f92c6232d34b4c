import { describe, expect, test } from 'vitest';
import { decodeText, textEncodingOf } from './decodeText';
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
    expect([imageMimeType('a.PNG'), imageMimeType('b.jpg'), imageMimeType('c.jpeg'), imageMimeType('d.webp'), imageMimeType('png'), imageMimeType('x.constructor'), imageMimeType('x.__proto__')]).toEqual([
      'image/png',
      'image/jpeg',
      'image/jpeg',
      'application/octet-stream',
      'application/octet-stream',
      'application/octet-stream',
      'application/octet-stream',
    ]);
  });
});

describe('decodeText', () => {
  const utf8 = (text: string) => new TextEncoder().encode(text);
  const join = (...parts: (Uint8Array | number[])[]) => Uint8Array.from(parts.flatMap((part) => [...part]));
  // "报价单" and "零件" in GBK
  const gbk = [0xb1, 0xa8, 0xbc, 0xdb, 0xb5, 0xa5, 0x20, 0xc1, 0xe3, 0xbc, 0xfe];
  const log = Array.from({ length: 2000 }, (_, n) => `第 ${n} 行：零件已折弯\n`).join('');
  const logBytes = utf8(log);

  test.each<[string, Uint8Array, string, string]>([
    ['plain ASCII', utf8('part,qty\n'), 'utf-8', 'part,qty\n'],
    ['UTF-8', utf8('报价 ✓'), 'utf-8', '报价 ✓'],
    ['UTF-8 with its mark', join([0xef, 0xbb, 0xbf], utf8('报价')), 'utf-8', '报价'],
    ['UTF-8 with its mark and a bad byte', join([0xef, 0xbb, 0xbf], utf8('报'), [0xff], utf8('价')), 'utf-8', '报\uFFFD价'],
    ['a UTF-8 log cut mid-character', logBytes.subarray(0, logBytes.length - 2), 'utf-8', `${log.slice(0, -2)}\uFFFD`],
    ['a few bad bytes among many good sequences', join(utf8(log.slice(0, 300)), [0xb1, 0xa8], utf8(log.slice(300, 600)), [0xc0], utf8(log.slice(600))), 'utf-8', `${log.slice(0, 300)}\uFFFD\uFFFD${log.slice(300, 600)}\uFFFD${log.slice(600)}`],
    ['GBK', Uint8Array.from(gbk), 'gbk', '报价单 零件'],
    ['GBK with ASCII between', join(utf8('No. 7 '), gbk, utf8(' OK\n'), gbk), 'gbk', 'No. 7 报价单 零件 OK\n报价单 零件'],
    ['neither (Latin-1)', Uint8Array.from([0x63, 0x61, 0x66, 0xe9, 0x20, 0x63, 0x72, 0xe8, 0x6d, 0x65]), 'utf-8', 'caf\uFFFD cr\uFFFDme'],
    ['UTF-16LE with its mark', Uint8Array.from([0xff, 0xfe, 0xa5, 0x62, 0xf7, 0x4e, 0x0a, 0x00]), 'utf-16le', '报价\n'],
    ['UTF-16BE with its mark', Uint8Array.from([0xfe, 0xff, 0x62, 0xa5, 0x4e, 0xf7]), 'utf-16be', '报价'],
    ['nothing', new Uint8Array(0), 'utf-8', ''],
  ])('%s', (_, bytes, label, text) => {
    expect(textEncodingOf(bytes).label).toBe(label);
    expect(decodeText(bytes)).toBe(text);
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
