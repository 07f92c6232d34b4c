// The mesh compare worker: answers one compare of two models, then the page ends it.
import type { MeshCompareRequest } from './meshCompareProtocol';
import { answerMeshCompare } from './meshCompare';

interface WorkerScope {
  onmessage: ((event: MessageEvent<MeshCompareRequest>) => void) | null;
  postMessage(message: unknown): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => scope.postMessage(answerMeshCompare(event.data));
