// The quotation engine's WebAssembly module, built by scripts/build-quote.sh into
// build/quote/wasm. The web application imports it by its name, `corvane_quote`, and its
// .wasm file by `corvane_quote/corvane_quote_bg.wasm?url`, which becomes a hashed asset.
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Alias, Plugin } from 'vite';

export const ENGINE_MODULE_DIR = resolve(import.meta.dirname, '../build/quote/wasm');
const ENGINE_MODULE_FILES = ['corvane_quote.js', 'corvane_quote.d.ts', 'corvane_quote_bg.wasm'];

/** The module's name and the files beside it, for builds and tests alike. */
export const engineAliases: Alias[] = [
  { find: /^corvane_quote$/, replacement: join(ENGINE_MODULE_DIR, 'corvane_quote.js') },
  { find: /^corvane_quote\//, replacement: `${ENGINE_MODULE_DIR}/` },
];

/** The files of the module that are not there. */
export function missingEngineFiles(dir = ENGINE_MODULE_DIR): string[] {
  return ENGINE_MODULE_FILES.filter((file) => !existsSync(join(dir, file)));
}

/** Stops a build that would otherwise fail on an unresolved import, saying what to run. */
export function requireEngineModule(): Plugin {
  return {
    name: 'corvane-require-engine-module',
    apply: 'build',
    buildStart() {
      const missing = missingEngineFiles();
      if (missing.length > 0) {
        this.error(
          `the quotation engine's module is missing (${missing.join(', ')} in ${ENGINE_MODULE_DIR}): ` +
            'run scripts/build-quote.sh first',
        );
      }
    },
  };
}
