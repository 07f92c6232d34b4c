import type { Plugin } from 'vite';

// The Emscripten glue of libarchive.js and occt-import-js carries a branch for Node that never runs
// in a page or a worker: it loads Node's `module`, `path`, `fs` and `crypto` and reads "./" against
// its own address. The build gives those imports an empty module and leaves that address to run
// time, as the glue means it, so that its build prints nothing about a branch it never takes.
const GLUES = /[\\/](?:libarchive\.js[\\/]src[\\/]webworker[\\/]wasm-gen[\\/]libarchive|occt-import-js[\\/]dist[\\/]occt-import-js)\.js$/;
const NODE_ONLY = new Set(['module', 'path', 'fs', 'crypto']);
const EMPTY = '\0corvane-node-only';
const OWN_FOLDER = 'new URL("./", import.meta.url)';

const isGlue = (id: string | undefined) => id !== undefined && GLUES.test(id.replace(/\?.*$/, ''));

export function glueNodeBranches(): Plugin {
  return {
    name: 'corvane-glue-node-branches',
    enforce: 'pre',
    resolveId(source, importer) {
      return isGlue(importer) && NODE_ONLY.has(source.replace(/^node:/, '')) ? EMPTY : null;
    },
    load(id) {
      return id === EMPTY ? 'export default {};' : null;
    },
    transform(code, id) {
      if (!isGlue(id) || !code.includes(OWN_FOLDER)) return null;
      return { code: code.replaceAll(OWN_FOLDER, 'new URL(/* @vite-ignore */ "./", import.meta.url)'), map: null };
    },
  };
}
