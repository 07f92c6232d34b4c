// Messages between the page and the text worker.
import type { RootContent } from 'hast';
import type { TextEncoding } from './textEncoding';

export type TextWorkerRequest =
  /** The rows of a text file. */
  | { op: 'rows'; bytes: Uint8Array }
  /** A Markdown file read piece by piece: one reply per piece, the last one `done`. */
  | { op: 'markdown'; bytes: Uint8Array };

export type TextWorkerReply =
  /** The rows found so far: first those of the file's start, then, `done`, all of them. */
  | { op: 'rows'; encoding: TextEncoding; starts: Uint32Array; continued: Uint8Array; done: boolean }
  | { op: 'markdown'; blocks: RootContent[]; done: boolean }
  | { op: 'failed'; error: string };
