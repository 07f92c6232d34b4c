import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';
import { facesDrawing, fontFacesOf } from './first-screen-preloads.ts';

// The interface's type faces come from the variable-font packages, whose faces are named
// "<family> Variable". The stylesheet names the families plainly, so the faces are renamed as
// the packages' style sheets are read, and only the subsets the interface needs are kept:
// Latin, Greek and Cyrillic for Inter and JetBrains Mono, the Chinese chunks of Noto Sans SC.
const FACES: Record<string, { family: string; keep: (subset: string) => boolean }> = {
  inter: { family: 'Inter', keep: (subset) => /^(latin|greek|cyrillic)(-ext)?$/.test(subset) },
  'jetbrains-mono': { family: 'JetBrains Mono', keep: (subset) => /^(latin|greek|cyrillic)(-ext)?$/.test(subset) },
  'noto-sans-sc': { family: 'Noto Sans SC', keep: (subset) => /^\[\d+\]$/.test(subset) },
};

const SHEET = /@fontsource-variable[\\/]([a-z-]+)[\\/]wght\.css$/;
const FACE = /\/\*\s*([^*]+?)\s*\*\/\s*@font-face\s*\{[^}]*\}/g;

/** Keeps and renames the faces of one package's style sheet; `only` picks among them by file. */
export function pickFontFaces(pkg: string, css: string, only: (file: string) => boolean = () => true): string {
  const face = FACES[pkg];
  if (!face) return css;
  const kept: string[] = [];
  for (const match of css.matchAll(FACE)) {
    const subset = match[1]!.slice(pkg.length + 1).replace(/-wght-normal$/, '');
    if (face.keep(subset) && only(fileOf(match[0]))) {
      kept.push(match[0].replace(/font-family:\s*'[^']+'/, `font-family: '${face.family}'`));
    }
  }
  return kept.join('\n\n');
}

const fileOf = (rule: string) => /url\(\s*['"]?([^'")]+)/.exec(rule)?.[1]?.split('/').pop() ?? '';

/** The files of the packages' faces that draw `texts`, in the order of `families`. */
export function firstScreenFaceFiles(sheetOf: (pkg: string) => string, texts: string[], families: string[]): Set<string> {
  const css = Object.keys(FACES).map((pkg) => pickFontFaces(pkg, sheetOf(pkg))).join('\n');
  return new Set(facesDrawing(texts, fontFacesOf(css), families).map((url) => url.split('/').pop()!));
}

/**
 * The render-blocking sheet holds only the faces the first screen draws: a package's sheet
 * imported plainly gives those, imported with `?later` the others (a hundred-odd Chinese
 * chunks whose rules alone were a third of the first screen's CSS), which the page loads once
 * its first screen is up.
 */
export function fontFaces(firstScreen: { texts: string[]; families: string[] }): Plugin {
  const require = createRequire(import.meta.url);
  let first: Set<string> | undefined;
  const firstFiles = () =>
    (first ??= firstScreenFaceFiles(
      (pkg) => readFileSync(require.resolve(`@fontsource-variable/${pkg}/wght.css`), 'utf8'),
      firstScreen.texts,
      firstScreen.families,
    ));
  return {
    name: 'corvane-font-faces',
    enforce: 'pre',
    transform(code, id) {
      const [path, query] = id.split('?');
      const match = SHEET.exec(path!);
      if (!match) return null;
      const later = new URLSearchParams(query).has('later');
      return { code: pickFontFaces(match[1]!, code, (file) => firstFiles().has(file) !== later), map: null };
    },
  };
}
