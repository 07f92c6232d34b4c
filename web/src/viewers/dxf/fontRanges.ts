/** One `@font-face` of a font package's CSS: its WOFF file name and its code point ranges. */
export interface FontFace {
  comment: string;
  woff: string;
  ranges: readonly (readonly [number, number])[];
}

const FACE = /\/\*\s*([^*]*?)\s*\*\/\s*@font-face\s*{([^}]*)}/g;
const WOFF = /url\(\.\/files\/([^)]+\.woff)\)\s*format\('woff'\)/;
const RANGE = /unicode-range:\s*([^;]+);/;

function parseRange(part: string): [number, number] {
  const [from = '', to = from] = part.trim().replace(/^U\+/i, '').split('-');
  return [Number.parseInt(from, 16), Number.parseInt(to, 16)];
}

/** The faces of a font package's CSS, each preceded by the comment that names it. */
export function parseFontFaces(css: string): FontFace[] {
  return [...css.matchAll(FACE)].flatMap(([, comment = '', body = '']) => {
    const woff = WOFF.exec(body)?.[1];
    const range = RANGE.exec(body)?.[1];
    if (woff === undefined || range === undefined) return [];
    return [{ comment, woff, ranges: range.split(',').map(parseRange) }];
  });
}

export const inRanges = (ranges: FontFace['ranges'], codePoint: number) =>
  ranges.some(([from, to]) => codePoint >= from && codePoint <= to);
