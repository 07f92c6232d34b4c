// Requests no client of the program makes: bodies without a key or beyond the gateway's limits,
// which the stand-in must refuse while they arrive instead of holding them.
import { request } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MAX_CALL_BODY, startStandin, type Standin } from './server';
import { MAX_OBJECT_BYTES } from './storage';
import { signedIn } from './testing';

let standin: Standin;
let token: string;
const job = '00000000-0000-4000-8000-0000000000c1';

beforeAll(async () => {
  standin = await startStandin();
  const { client, userId } = await signedIn(standin);
  token = (await client.auth.getSession()).data.session!.access_token;
  standin.seed('jobs', { id: job, owner_id: userId, title: 'Mine' });
});
afterAll(() => standin.close());

interface Streamed {
  status: number;
  body: string;
  /** Bytes written before the answer came. */
  sent: number;
}

/**
 * Streams a chunked body of up to `cap` bytes and stops writing as soon as an answer arrives; a
 * server that reads the whole body first answers only after all of it.
 */
function streamBody(path: string, headers: Record<string, string>, cap: number, method = 'POST'): Promise<Streamed> {
  return new Promise((resolve, reject) => {
    const chunk = Buffer.alloc(256 * 1024, 0x61);
    let sent = 0;
    let answered = false;
    const req = request(`${standin.url}${path}`, { method, headers: { 'content-type': 'application/octet-stream', ...headers } }, (res) => {
      answered = true;
      const parts: Buffer[] = [];
      res.on('data', (part: Buffer) => parts.push(part));
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(parts).toString('utf8'), sent }));
    });
    // The server may drop the connection after its answer; the answer is what counts.
    req.on('error', (error) => {
      if (!answered) reject(error);
    });
    const pump = () => {
      while (!answered && sent < cap) {
        sent += chunk.length;
        if (!req.write(chunk)) return void req.once('drain', pump);
      }
      if (!answered) req.end();
    };
    pump();
  });
}

const keyed = () => ({ apikey: standin.publishableKey, authorization: `Bearer ${token}` });

describe('request bodies', () => {
  const upload = `/storage/v1/object/job-artifacts/${job}/input/flood.bin`;
  const othersUpload = '/storage/v1/object/job-artifacts/00000000-0000-4000-8000-0000000000c2/input/flood.bin';
  const key = () => ({ apikey: standin.publishableKey });
  const ended = () => ({ ...key(), authorization: 'Bearer not.a.session' });
  it.each<[string, string, () => Record<string, string>, number, RegExp]>([
    ['no key', '/rest/v1/jobs', () => ({}), 401, /No API key found/],
    ['a wrong key', '/rest/v1/jobs', () => ({ apikey: 'sb_publishable_wrong' }), 401, /Invalid API key/],
    ['a row insert with an ended session', '/rest/v1/jobs', ended, 401, /JWT expired/],
    ['an upload with an ended session', upload, ended, 400, /jwt expired/],
    ['an upload with the key alone', upload, key, 400, /row-level security/],
    ["an upload into another's folder", othersUpload, keyed, 400, /row-level security/],
  ])('answers a body with %s before reading it', async (_name, path, headers, status, message) => {
    const answer = await streamBody(path, headers(), 256 * 1024 * 1024);
    expect(answer.status).toBe(status);
    expect(answer.body).toMatch(message);
    // Far less than the 256 MiB offered: the answer came while the body was still arriving.
    expect(answer.sent).toBeLessThan(32 * 1024 * 1024);
  });

  it.each([
    ['a row insert', '/rest/v1/jobs', MAX_CALL_BODY, 413, /Request Entity Too Large/],
    ['a procedure call', '/rest/v1/rpc/invitation_valid', MAX_CALL_BODY, 413, /Request Entity Too Large/],
    ['a sign-in', '/auth/v1/token?grant_type=password', MAX_CALL_BODY, 413, /Request Entity Too Large/],
    ['an upload', `/storage/v1/object/job-artifacts/${job}/input/huge.bin`, MAX_OBJECT_BYTES, 400, /"statusCode":"413".*exceeded the maximum allowed size/],
  ])('refuses %s beyond its limit while it arrives', async (_name, path, limit, status, message) => {
    const answer = await streamBody(path, keyed(), limit + 64 * 1024 * 1024);
    expect(answer.status).toBe(status);
    expect(answer.body).toMatch(message);
    expect(answer.sent).toBeLessThan(limit + 32 * 1024 * 1024);
  });

  it('refuses a declared length beyond the limit at once', async () => {
    const answer = await new Promise<number>((resolve, reject) => {
      const req = request(`${standin.url}/rest/v1/jobs`, { method: 'POST', headers: { ...keyed(), 'content-length': String(MAX_CALL_BODY + 1) } }, (res) => {
        res.resume();
        resolve(res.statusCode ?? 0);
      });
      req.on('error', reject);
      req.write('{');  // the rest never comes
    });
    expect(answer).toBe(413);
  });

  it('still takes an upload just under the object limit, and a call body under its own', async () => {
    const upload = await fetch(`${standin.url}/storage/v1/object/job-artifacts/${job}/input/big.bin`, {
      method: 'POST',
      headers: { ...keyed(), 'content-type': 'application/octet-stream' },
      body: new Uint8Array(MAX_OBJECT_BYTES),
    });
    expect(upload.status).toBe(200);
    expect(standin.storage.get('job-artifacts', `${job}/input/big.bin`)?.length).toBe(MAX_OBJECT_BYTES);
    const note = 'x'.repeat(MAX_CALL_BODY - 100);
    const insert = await fetch(`${standin.url}/rest/v1/jobs`, {
      method: 'POST',
      headers: { ...keyed(), 'content-type': 'application/json' },
      body: JSON.stringify({ title: 'Long', instructions: note }),
    });
    expect(insert.status).toBe(201);
  });
});

describe('a body that arrives too slowly', () => {
  let slow: Standin;
  let slowToken: string;
  beforeAll(async () => {
    // A brisk floor, so the test waits well under a second for the cut; the client sends nothing more at all.
    slow = await startStandin({ bodyFloor: { bytes: 1024, ms: 150 } });
    const { client, userId } = await signedIn(slow);
    slowToken = (await client.auth.getSession()).data.session!.access_token;
    slow.seed('jobs', { id: job, owner_id: userId, title: 'Mine' });
  });
  afterAll(() => slow.close());

  it.each([
    ['a row insert', '/rest/v1/jobs'],
    ['an upload', `/storage/v1/object/job-artifacts/${job}/input/slow.bin`],
  ])('is cut with 408: %s that stops sending midway', async (_name, path) => {
    const answer = await new Promise<{ status: number; body: string }>((resolve, reject) => {
      const headers = { apikey: slow.publishableKey, authorization: `Bearer ${slowToken}`, 'content-type': 'application/json', 'content-length': '100000' };
      const req = request(`${slow.url}${path}`, { method: 'POST', headers }, (res) => {
        const parts: Buffer[] = [];
        res.on('data', (part: Buffer) => parts.push(part));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(parts).toString('utf8') }));
      });
      req.on('error', reject);
      req.write('{"title":"');  // and then nothing
    });
    expect(answer).toEqual({ status: 408, body: expect.stringContaining('the body arrived too slowly') });
    expect(slow.db.rows('jobs').map((row) => row.title)).toEqual(['Mine']);
    expect(slow.storage.paths('job-artifacts')).toEqual([]);
  });
});
