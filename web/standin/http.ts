// The request and answer shapes the stand-in's services share.
import type { IncomingMessage } from 'node:http';

export interface Incoming {
  method: string;
  url: URL;
  /** Header names in lower case. */
  headers: Record<string, string | undefined>;
  body: Buffer;
}

export interface Reply {
  status: number;
  headers?: Record<string, string>;
  /** JSON value, raw bytes, or nothing. */
  body?: unknown;
}

/** A body that went past its limit; the rest of it was never read. */
export class BodyTooLarge extends Error {}

/** A body that arrived slower than the floor; the rest of it was never read. */
export class BodyTooSlow extends Error {}

/** The least a body must bring in each stretch of time until it is whole. */
export interface BodyFloor {
  bytes: number;
  ms: number;
}

/** 64 KiB in every 10 s: far below any real client, far above a client holding the connection for good. */
export const BODY_FLOOR: BodyFloor = { bytes: 64 * 1024, ms: 10_000 };

/**
 * The whole body, refused (`BodyTooLarge`) as soon as its declared length or the bytes that
 * arrived pass `limit`, so that a huge body is never held, and (`BodyTooSlow`) as soon as a
 * stretch of `floor.ms` brings less than `floor.bytes` of it, so that a slow one is not either.
 */
export function readBody(stream: IncomingMessage, limit: number, floor: BodyFloor = BODY_FLOOR): Promise<Buffer> {
  if (Number(stream.headers['content-length'] ?? 0) > limit) return Promise.reject(new BodyTooLarge());
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let lately = 0;
    const pace = setInterval(() => {
      if (lately < floor.bytes) fail(new BodyTooSlow());
      lately = 0;
    }, floor.ms);
    const stop = () => {
      clearInterval(pace);
      stream.off('data', take).off('end', done).off('error', fail);
      // Paused, not destroyed: the connection must still carry the refusal.
      stream.pause();
    };
    const fail = (error: Error) => {
      stop();
      reject(error);
    };
    const take = (chunk: Buffer) => {
      size += chunk.length;
      lately += chunk.length;
      if (size <= limit) return void chunks.push(chunk);
      fail(new BodyTooLarge());
    };
    const done = () => {
      stop();
      resolve(Buffer.concat(chunks));
    };
    stream.on('data', take).on('end', done).on('error', fail);
  });
}

export function jsonBody(req: Incoming): unknown {
  if (req.body.length === 0) return undefined;
  return JSON.parse(req.body.toString('utf8'));
}

/** The `Prefer` header's settings, e.g. return=representation, count=exact. */
export function preferences(req: Incoming): Map<string, string> {
  const out = new Map<string, string>();
  for (const part of (req.headers.prefer ?? '').split(',')) {
    const [key, value = ''] = part.trim().split('=');
    if (key) out.set(key, value);
  }
  return out;
}
