// The page's side of the text worker: one worker per shown file, ended when its work is done or
// the viewer goes. A copy of the bytes crosses over; the caller keeps its own.
import type { RootContent } from 'hast';
import { useEffect, useState } from 'react';
import type { TextIndex } from '../../web-workers/textIndex';
import type { TextWorkerReply, TextWorkerRequest } from '../../web-workers/textProtocol';
import { makeMarkdownSafe } from './markdownTree';

function runTextWorker(request: TextWorkerRequest, onReply: (reply: TextWorkerReply) => boolean): () => void {
  const worker = new Worker(new URL('../../web-workers/text.worker.ts', import.meta.url), { type: 'module', name: 'text' });
  worker.onmessage = (event: MessageEvent<TextWorkerReply>) => {
    if (!onReply(event.data)) worker.terminate();
  };
  worker.onerror = (event) => {
    event.preventDefault();
    onReply({ op: 'failed', error: event.message || 'The text worker failed' });
    worker.terminate();
  };
  worker.postMessage(request, [request.bytes.buffer]);
  return () => worker.terminate();
}

export type Reading<T> = { state: 'reading' } | { state: 'read'; value: T; whole: boolean } | { state: 'failed'; error: Error };

/** The rows of a text file, found in the text worker: the first ones, then all of them (`whole`). */
export function useTextRows(data: Uint8Array): Reading<TextIndex> {
  const [reading, setReading] = useState<Reading<TextIndex>>({ state: 'reading' });
  useEffect(() => {
    setReading({ state: 'reading' });
    return runTextWorker({ op: 'rows', bytes: data.slice() }, (reply) => {
      if (reply.op === 'rows') {
        setReading({ state: 'read', value: reply, whole: reply.done });
        return !reply.done;
      }
      if (reply.op === 'failed') setReading({ state: 'failed', error: new Error(reply.error) });
      return false;
    });
  }, [data]);
  return reading;
}

export interface MarkdownPieces {
  /** The blocks of each piece read so far, made safe to show. */
  pieces: RootContent[][];
  done: boolean;
  error?: Error;
}

/** A Markdown file's blocks, read in the text worker piece by piece. */
export function useMarkdownPieces(data: Uint8Array): MarkdownPieces {
  const [read, setRead] = useState<MarkdownPieces>({ pieces: [], done: false });
  useEffect(() => {
    setRead({ pieces: [], done: false });
    return runTextWorker({ op: 'markdown', bytes: data.slice() }, (reply) => {
      if (reply.op === 'markdown') {
        const blocks = makeMarkdownSafe({ type: 'root', children: reply.blocks }).children;
        setRead((before) => ({ pieces: [...before.pieces, blocks], done: reply.done }));
        return !reply.done;
      }
      if (reply.op === 'failed') setRead((before) => ({ ...before, done: true, error: new Error(reply.error) }));
      return false;
    });
  }, [data]);
  return read;
}
