import { describe, expect, test } from 'vitest';
import { facesDrawing, fontFacesOf, picturesOf } from './first-screen-preloads.ts';

// Two families as the build's style sheet names them: a Latin face of Inter, a Chinese chunk of
// Noto Sans SC that also holds Latin letters, and a small chunk inlined as data.
const SHEET = `
@font-face{font-family:Inter;font-style:normal;src:url(/assets/inter-latin.woff2)format("woff2-variations");unicode-range:U+0-FF,U+2000-206F}
@font-face{font-family:'Noto Sans SC';src:url(/assets/noto-1.woff2) format("woff2");unicode-range:U+20-7E,U+4E00-4E0F}
@font-face{font-family:"Noto Sans SC";src:url(data:font/woff2;base64,AAAA)format("woff2");unicode-range:U+3000}
@font-face{font-family:Inter;src:url(/assets/no-range.woff2)}
`;
const FAMILIES = ['Inter', 'Noto Sans SC'];

describe('the faces the first screen draws', () => {
  test('reads family, file and ranges of each face that has all three', () => {
    expect(fontFacesOf(SHEET)).toEqual([
      { family: 'Inter', url: '/assets/inter-latin.woff2', ranges: [[0, 0xff], [0x2000, 0x206f]] },
      { family: 'Noto Sans SC', url: '/assets/noto-1.woff2', ranges: [[0x20, 0x7e], [0x4e00, 0x4e0f]] },
      { family: 'Noto Sans SC', url: 'data:font/woff2;base64,AAAA', ranges: [[0x3000, 0x3000]] },
    ]);
  });

  test.each([
    ['Latin text takes the first family that has it', ['Sign in'], ['/assets/inter-latin.woff2']],
    ['Chinese text takes the chunk that holds it', ['丁七'], ['/assets/noto-1.woff2']],
    ['a face inlined as data is never preloaded', ['\u3000'], []],
    ['a character no face has asks for nothing', ['中'], []],
    ['each face once, whatever the texts', ['Ab', '丁 b', '七'], ['/assets/inter-latin.woff2', '/assets/noto-1.woff2']],
  ])('%s', (_name, texts, urls) => {
    expect(facesDrawing(texts, fontFacesOf(SHEET), FAMILIES)).toEqual(urls);
  });
});

describe('the pictures the first screen draws', () => {
  test('names each file a rule draws, once, and nothing inlined, fragment-only or of a font face', () => {
    const sheet = `${SHEET}
.a{background:url(/assets/orb.svg) center/100% no-repeat}
.b{background-image:url("/assets/orb.svg"),url( '/assets/stripe.png' )}
.c{background:url(data:image/svg+xml,%3Csvg%3E)}
.d{filter:url(#soft)}`;
    expect(picturesOf(sheet)).toEqual(['/assets/orb.svg', '/assets/stripe.png']);
  });
});
