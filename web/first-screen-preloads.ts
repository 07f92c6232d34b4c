import type { Plugin } from 'vite';

// Fonts and pictures of a style sheet load when a page first draws with them, which for the
// first screen is only after its script ran and its kit components rendered: a picture then
// appears a moment after the page is drawn, and the page is drawn again. What that screen draws
// is therefore preloaded by the page itself. The entry's style sheet holds only the faces it
// draws (font-faces.ts picks them with facesDrawing) and the pictures of the screens it styles,
// so the build adds a preload link for each of its faces that names a file, in the sheet's
// order, and for each picture it names by file; none for what is inlined as data.

export interface FontFace {
  family: string;
  url: string;
  ranges: Array<readonly [number, number]>;
}

/** The @font-face rules of a style sheet that name a file and a unicode-range. */
export function fontFacesOf(css: string): FontFace[] {
  const faces: FontFace[] = [];
  for (const [, body] of css.matchAll(/@font-face\s*\{([^}]*)\}/g)) {
    const family = /font-family:\s*['"]?([^'";]+?)['"]?\s*(?:;|$)/.exec(body!)?.[1];
    const url = /url\(\s*['"]?([^'")]+)['"]?\s*\)/.exec(body!)?.[1];
    const range = /unicode-range:\s*([^;]+)/.exec(body!)?.[1];
    if (!family || !url || !range) continue;
    const ranges = range.split(',').map((part) => {
      const [low, high] = part.trim().replace(/^u\+/i, '').split('-');
      return [parseInt(low!, 16), parseInt(high ?? low!, 16)] as const;
    });
    faces.push({ family, url, ranges });
  }
  return faces;
}

/** The files of the faces that draw `texts`, each once, taking a character's first family. */
export function facesDrawing(texts: string[], faces: FontFace[], families: string[]): string[] {
  const urls = new Set<string>();
  for (const char of new Set([...texts.join('')])) {
    const code = char.codePointAt(0)!;
    if (/\s/.test(char)) continue;
    for (const family of families) {
      const face = faces.find((f) => f.family === family && f.ranges.some(([low, high]) => code >= low && code <= high));
      if (!face) continue;
      if (!face.url.startsWith('data:')) urls.add(face.url);
      break;
    }
  }
  return [...urls];
}

/** The files of the pictures a style sheet names outside its font faces (data inlined left out). */
export function picturesOf(css: string): string[] {
  const outsideFaces = css.replace(/@font-face\s*\{[^}]*\}/g, '');
  const urls = [...outsideFaces.matchAll(/url\(\s*['"]?([^'")]+)['"]?\s*\)/g)].map((m) => m[1]!);
  return [...new Set(urls.filter((url) => !url.startsWith('data:') && !url.startsWith('#')))];
}

export function firstScreenPreloads(): Plugin {
  return {
    name: 'corvane-first-screen-preloads',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, context) {
        const sheets = [...html.matchAll(/<link rel="stylesheet"[^>]*href="\/([^"]+\.css)"/g)].map((m) => m[1]!);
        const css = sheets
          .map((name) => context.bundle?.[name])
          .map((asset) => (asset?.type === 'asset' ? String(asset.source) : ''))
          .join('\n');
        const fonts = new Set(fontFacesOf(css).map((face) => face.url).filter((url) => !url.startsWith('data:')));
        return [
          ...[...fonts].map((href) => ({ rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: '', href })),
          ...picturesOf(css).map((href) => ({ rel: 'preload', as: 'image', href })),
        ].map((attrs) => ({ tag: 'link', attrs, injectTo: 'head' as const }));
      },
    },
  };
}
