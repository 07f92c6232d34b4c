// The shared archive worker: reads ZIP, 7z, RAR and tar archives for the page over libarchive.
// Its WebAssembly file is an asset of its own, fetched and compiled here (the policy allows
// WebAssembly but no eval, and the module's glue needs none).
import libarchive from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import wasmUrl from 'libarchive.js/src/webworker/wasm-gen/libarchive.wasm?url';
import type { ArchiveWorkerRequest } from './archiveProtocol';
import { createArchiveReader, type LibarchiveModule } from './archiveReader';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ArchiveWorkerRequest>) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

const read = createArchiveReader(
  () =>
    libarchive({
      locateFile: () => wasmUrl,
      print: () => undefined,
      printErr: () => undefined,
    }) as Promise<LibarchiveModule>,
);

scope.onmessage = (event) => {
  void read(event.data).then(({ reply, transfer }) => scope.postMessage(reply, transfer));
};
