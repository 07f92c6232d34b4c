// What the text worker does for one request: the rows of a text file, its first ones first, or a
// Markdown file read piece by piece, each answer handed to `post` as it is ready.
import { markdownPieces } from './markdownChunks';
import { markdownTree } from './markdownRead';
import { decodeText, textEncodingOf } from './textEncoding';
import { TextIndexer } from './textIndex';
import type { TextWorkerReply, TextWorkerRequest } from './textProtocol';

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The bytes whose rows are sent first: a few thousand rows of a log, many screens of it. */
export const FIRST_ROWS_BYTES = 256 * 1024;
/** The bytes indexed between two looks at the worker's messages. */
const INDEX_PART_BYTES = 4 * 1024 * 1024;

export async function answerText(request: TextWorkerRequest, post: (reply: TextWorkerReply, transfer?: Transferable[]) => void): Promise<void> {
  try {
    if (request.op === 'rows') {
      const indexer = new TextIndexer(request.bytes, textEncodingOf(request.bytes));
      const postRows = (done: boolean) => {
        const { encoding, starts, continued } = indexer.found();
        post({ op: 'rows', encoding, starts, continued, done }, [starts.buffer, continued.buffer]);
      };
      // The first screens' rows go at once; the rest are found a part at a time and go together.
      if (indexer.step(FIRST_ROWS_BYTES)) return postRows(true);
      postRows(false);
      do await nextTask();
      while (!indexer.step(INDEX_PART_BYTES));
      postRows(true);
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
