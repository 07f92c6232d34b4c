// The request and answer shapes the stand-in's services share.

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
