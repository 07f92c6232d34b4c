// The Markdown reader decodes character references through a package whose browser build asks
// the document for them; a worker has no document. In workers it takes the package's own table.
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

const WITHOUT_DOCUMENT: Readonly<Record<string, string>> = {
  'decode-named-character-reference': fileURLToPath(new URL('./node_modules/decode-named-character-reference/index.js', import.meta.url)),
};

export function workerExports(): Plugin {
  return {
    name: 'corvane-worker-exports',
    enforce: 'pre',
    resolveId: (id) => (Object.hasOwn(WITHOUT_DOCUMENT, id) ? WITHOUT_DOCUMENT[id] : null),
  };
}
