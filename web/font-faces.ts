import type { Plugin } from 'vite';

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

/** Keeps and renames the faces of one package's style sheet. */
export function pickFontFaces(pkg: string, css: string): string {
  const face = FACES[pkg];
  if (!face) return css;
  const kept: string[] = [];
  for (const match of css.matchAll(FACE)) {
    const subset = match[1]!.slice(pkg.length + 1).replace(/-wght-normal$/, '');
    if (face.keep(subset)) kept.push(match[0].replace(/font-family:\s*'[^']+'/, `font-family: '${face.family}'`));
  }
  return kept.join('\n\n');
}

export function fontFaces(): Plugin {
  return {
    name: 'corvane-font-faces',
    enforce: 'pre',
    transform(code, id) {
      const match = SHEET.exec(id.split('?')[0]!);
      return match ? { code: pickFontFaces(match[1]!, code), map: null } : null;
    },
  };
}
