// The shared STEP worker: reads and tessellates STEP models for the page with OpenCASCADE
// (occt-import-js). Its WebAssembly file is an asset of its own, fetched and compiled here; the
// glue's eval is taken out at build time (occt-glue.ts), as the policy allows none.
import occtimportjs from 'occt-import-js';
import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';
import type { StepWorkerRequest } from './stepProtocol';
import { createStepReader, type OcctModule } from './stepReader';

interface WorkerScope {
  onmessage: ((event: MessageEvent<StepWorkerRequest>) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

const read = createStepReader(
  () =>
    occtimportjs({
      locateFile: () => wasmUrl,
      print: () => undefined,
      printErr: () => undefined,
    }) as Promise<OcctModule>,
);

scope.onmessage = (event) => {
  void read(event.data).then(({ reply, transfer }) => scope.postMessage(reply, transfer));
};
