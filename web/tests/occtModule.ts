// OpenCASCADE (occt-import-js) for tests in Node, loaded as the build ships it: its glue with the
// eval taken out, run in a context where compiling source text is refused, as under the policy.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createContext, runInContext } from 'node:vm';
import { patchOcctGlue } from '../occt-glue';
import type { OcctModule } from '../web-workers/stepReader';

const require = createRequire(import.meta.url);

export const occtGlueText = () => readFileSync(require.resolve('occt-import-js'), 'utf8');
const wasmBinary = () => readFileSync(require.resolve('occt-import-js/dist/occt-import-js.wasm'));

/** Starts the module from the given glue in a context without eval. */
export function loadOcctFrom(glue: string): Promise<OcctModule> {
  const module = { exports: {} as unknown };
  const context = createContext(
    { module, exports: module.exports, WebAssembly, TextDecoder, TextEncoder, console, setTimeout, clearTimeout, performance, crypto },
    { codeGeneration: { strings: false, wasm: true } },
  );
  runInContext(glue, context, { filename: 'occt-import-js.js' });
  const factory = module.exports as (moduleArg: Record<string, unknown>) => Promise<OcctModule>;
  return factory({ wasmBinary: wasmBinary(), print: () => undefined, printErr: () => undefined });
}

/** The module as the build ships it. */
export const loadOcct = () => loadOcctFrom(patchOcctGlue(occtGlueText()));
