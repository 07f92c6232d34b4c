// What the text worker does for one request: the rows of a text file, or a Markdown file read
// piece by piece, each answer handed to `post` as it is ready.
import { markdownPieces } from './markdownChunks';
import { markdownTree } from './markdownRead';
import { decodeText, textEncodingOf } from './textEncoding';
import { indexText } from './textIndex';
import type { TextWorkerReply, TextWorkerRequest } from './textProtocol';

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export async function answerText(request: TextWorkerRequest, post: (reply: TextWorkerReply, transfer?: Transferable[]) => void): Promise<void> {
  try {
    if (request.op === 'rows') {
      const { encoding, starts, continued } = indexText(request.bytes, textEncodingOf(request.bytes));
      post({ op: 'rows', encoding, starts, continued }, [starts.buffer, continued.buffer]);
      return;
    }
    const pieces = markdownPieces(decodeText(request.bytes));
    for (let at = 0; at < pieces.length; at++) {
      post({ op: 'markdown', blocks: markdownTree(pieces[at]!).children, done: at === pieces.length - 1 });
      // Between pieces the worker takes its messages, so that ending it is never held up.
      await nextTask();
    }
  } catch (error) {
    post({ op: 'failed', error: error instanceof Error ? error.message : String(error) });
  }
}
