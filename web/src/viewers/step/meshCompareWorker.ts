// The page side of the mesh compare: one module worker per compare, ended as soon as it has
// answered, failed or been aborted.
import type { MeshCompareAnswer, MeshCompareRequest, MeshCompareResult } from '../../../web-workers/meshCompareProtocol';

export const COMPARE_FAILED = 'The models could not be compared.';

const aborted = () => new DOMException('Aborted', 'AbortError');

/** The worker's answer to the request. The request is copied into the worker: the viewers keep drawing its meshes. */
export function runMeshCompare(request: MeshCompareRequest, signal: AbortSignal): Promise<MeshCompareAnswer> {
  if (signal.aborted) return Promise.reject(aborted());
  return new Promise<MeshCompareAnswer>((resolve, reject) => {
    const worker = new Worker(new URL('../../../web-workers/meshCompare.worker.ts', import.meta.url), { type: 'module', name: 'mesh-compare' });
    const end = () => {
      signal.removeEventListener('abort', onAbort);
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
    };
    const onAbort = () => {
      end();
      reject(aborted());
    };
    worker.onmessage = (event: MessageEvent<MeshCompareResult>) => {
      end();
      const result = event.data;
      if (result.ok) resolve(result);
      else reject(new Error(result.error));
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault();
      end();
      reject(new Error(event.message || COMPARE_FAILED));
    };
    signal.addEventListener('abort', onAbort);
    try {
      worker.postMessage(request);
    } catch (error) {
      end();
      reject(error);
    }
  });
}
