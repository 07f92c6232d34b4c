// The text worker: finds the rows of a text file and reads Markdown files, so that neither
// blocks the page however long the file is. One worker serves one file and is ended with it.
import { answerText } from './textWork';
import type { TextWorkerReply, TextWorkerRequest } from './textProtocol';

interface WorkerScope {
  onmessage: ((event: MessageEvent<TextWorkerRequest>) => void) | null;
  postMessage(message: TextWorkerReply, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => void answerText(event.data, (reply, transfer) => scope.postMessage(reply, transfer ?? []));
