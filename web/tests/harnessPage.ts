// The index.html of every harness page (a folder of tests/ whose script is built as a page of
// its own), made at build time from one template and the page's few settings below, instead of
// a near-copy in each folder.
import { existsSync } from 'node:fs';
import { basename, join } from 'node:path';
import type { Plugin } from 'vite';

interface PageSettings {
  title: string;
  /** The page script in the folder; main.tsx unless named. */
  entry?: string;
  /** The kit's colour scheme on the root element, for pages that show the kit without the app's theme switch. */
  scheme?: 'light' | 'dark';
  /** A #root element in the body, for pages that render into one. */
  root?: boolean;
}

// The title is what a page shows before its script runs; the window tests wait for it to change.
const PAGES: Readonly<Record<string, PageSettings>> = {
  'archive-page': { title: 'archive page', entry: 'main.ts' },
  'documents-page': { title: 'documents page' },
  'drawing-page': { title: 'drawing page' },
  kit: { title: 'kit harness', entry: 'harness.tsx', scheme: 'dark', root: true },
  'kit-texts-page': { title: 'kit texts page', root: true },
  'quote-editor-page': { title: 'quotation editor page', scheme: 'light', root: true },
  'step-compare-page': { title: 'model compare page' },
  'step-page': { title: 'model viewer page' },
  'viewers-page': { title: 'viewers page' },
  'desktop-save': { title: 'saving', entry: 'main.ts' },
  'guard-page': { title: 'guard page', scheme: 'dark', root: true },
  'model-page': { title: 'loading' },
};

export function harnessPageHtml(settings: PageSettings): string {
  const theme = settings.scheme ? ` data-ix-theme="classic" data-ix-color-schema="${settings.scheme}"` : '';
  return [
    '<!doctype html>',
    `<html lang="en"${theme}>`,
    '  <head>',
    '    <meta charset="UTF-8" />',
    `    <title>${settings.title}</title>`,
    `    <script type="module" src="./${settings.entry ?? 'main.tsx'}"></script>`,
    '  </head>',
    settings.root ? '  <body>\n    <div id="root"></div>\n  </body>' : '  <body></body>',
    '</html>',
    '',
  ].join('\n');
}

/** Gives the build of a harness folder (the config's root) its index.html. */
export function harnessPage(): Plugin {
  let index = '';
  let html = '';
  return {
    name: 'corvane-harness-page',
    enforce: 'pre',
    configResolved(config) {
      const settings = Object.hasOwn(PAGES, basename(config.root)) ? PAGES[basename(config.root)] : undefined;
      if (!settings) throw new Error(`${config.root} is no harness page (tests/harnessPage.ts lists them)`);
      index = join(config.root, 'index.html');
      if (existsSync(index)) throw new Error(`${index} stands beside the harness template; remove it`);
      html = harnessPageHtml(settings);
    },
    resolveId(id) {
      return id === index ? index : null;
    },
    load(id) {
      return id === index ? html : null;
    },
  };
}
