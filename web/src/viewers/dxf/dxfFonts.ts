import notoSansCss from '@fontsource/noto-sans/400.css?raw';
import notoSansScCss from '@fontsource/noto-sans-sc/400.css?raw';
import { type FontFace, inRanges, parseFontFaces } from './fontRanges';

// Addresses only: the files themselves are fetched by the drawing's worker, and only those chosen.
const baseFiles = import.meta.glob<string>(
  [
    '../../../node_modules/@fontsource/noto-sans/files/noto-sans-latin-400-normal.woff',
    '../../../node_modules/@fontsource/noto-sans/files/noto-sans-latin-ext-400-normal.woff',
    '../../../node_modules/@fontsource/noto-sans/files/noto-sans-greek-400-normal.woff',
    '../../../node_modules/@fontsource/noto-sans/files/noto-sans-cyrillic-400-normal.woff',
  ],
  { query: '?url', import: 'default', eager: true },
);
const scFiles = import.meta.glob<string>('../../../node_modules/@fontsource/noto-sans-sc/files/noto-sans-sc-*-400-normal.woff', {
  query: '?url',
  import: 'default',
  eager: true,
});

const BASE_SUBSETS = ['latin', 'latin-ext', 'greek', 'cyrillic'];

interface FontTables {
  base: { ranges: FontFace['ranges']; urls: string[] };
  subsets: (FontFace & { url: string })[];
}

function urlOf(files: Record<string, string>, name: string): string {
  const key = Object.keys(files).find((path) => path.endsWith(`/${name}`));
  if (key === undefined) throw new Error(`font file ${name} is not in the build`);
  return files[key]!;
}

let tables: FontTables | undefined;

function fontTables(): FontTables {
  if (tables) return tables;
  const faces = parseFontFaces(notoSansCss);
  const base = BASE_SUBSETS.map((subset) => {
    const face = faces.find((f) => f.comment === `noto-sans-${subset}-400-normal`);
    if (!face) throw new Error(`Noto Sans has no ${subset} face`);
    return face;
  });
  tables = {
    base: { ranges: base.flatMap((f) => f.ranges), urls: base.map((f) => urlOf(baseFiles, f.woff)) },
    subsets: parseFontFaces(notoSansScCss).map((f) => ({ ...f, url: urlOf(scFiles, f.woff) })),
  };
  return tables;
}

const CONTROL_CODES: Readonly<Record<string, string>> = { d: '°', p: '±', c: '∅' };

/** The fonts a drawing's text needs: the four base fonts, then each Chinese subset it uses. */
export function dxfFontSubsets(text: string): string[] {
  const { base, subsets } = fontTables();
  const shown = text.replace(/%%([dpc])/gi, (_, code: string) => CONTROL_CODES[code.toLowerCase()] ?? code);
  const seen = new Set<number>();
  const chosen = new Set<string>();
  for (const char of shown) {
    const codePoint = char.codePointAt(0)!;
    if (codePoint < 32 || seen.has(codePoint)) continue;
    seen.add(codePoint);
    if (inRanges(base.ranges, codePoint)) continue;
    const subset = subsets.find((s) => inRanges(s.ranges, codePoint));
    if (subset) chosen.add(subset.url);
  }
  return [...base.urls, ...chosen];
}
