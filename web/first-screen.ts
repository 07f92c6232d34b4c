import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

// The sign-in page drawn by its script reaches the window only after the entry has loaded and
// run, React has rendered and the kit's components have rendered themselves. The build puts a
// copy of it into the document, as the page draws it (first-screen.html, written by
// `npm run first-screen` and held to the live page by a browser test), so that the window shows
// it once the document and its style sheet are read; src/app/firstScreen.ts takes it away when
// the page beneath it is drawn.

export const FIRST_SCREEN_FILE = new URL('./first-screen.html', import.meta.url);

// Where the copy goes and when it shows travel with it, ahead of it in the body: hidden from the
// first byte unless splash.js marks the document, in every page the build writes (harness pages
// too), whenever the application's style sheet arrives.
const PLACEMENT =
  '#cv-first-screen{display:none}html[data-first-screen] #cv-first-screen{display:block;position:fixed;inset:0;z-index:2147483647}';

/** The document with the copy of the first screen after its root element, inert and hidden. */
export function withFirstScreen(html: string, markup: string): string {
  const at = html.lastIndexOf('</body>');
  if (at < 0) throw new Error('index.html has no </body> to put the first screen before');
  const copy = `<style>${PLACEMENT}</style><div id="cv-first-screen" inert aria-hidden="true">${markup.trim()}</div>\n  `;
  return html.slice(0, at) + copy + html.slice(at);
}

export function firstScreen(file: URL = FIRST_SCREEN_FILE): Plugin {
  return {
    name: 'corvane-first-screen',
    apply: 'build',
    transformIndexHtml: (html) => withFirstScreen(html, readFileSync(file, 'utf8')),
  };
}
