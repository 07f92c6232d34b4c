import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from './server';
import { signedIn } from './testing';

let standin: Standin;
let client: SupabaseClient;
const job = '00000000-0000-4000-8000-0000000000a1';
const foreign = '00000000-0000-4000-8000-0000000000b2';
const bucket = () => client.storage.from('job-artifacts');

beforeAll(async () => {
  standin = await startStandin();
  let userId: string;
  ({ client, userId } = await signedIn(standin));
  const other = await signedIn(standin);
  standin.seed('jobs', [
    { id: job, owner_id: userId, title: 'Mine' },
    { id: foreign, owner_id: other.userId, title: 'Theirs' },
  ]);
  standin.storage.put('job-artifacts', `${foreign}/input/secret.txt`, 'secret');
});
afterAll(() => standin.close());
afterEach(() => {
  standin.storage.refuse = null;
  standin.misuses.length = 0;
});

describe('storage', () => {
  it.each([
    ['a Blob', new Blob(['hello blob'], { type: 'text/plain' }), 'text/plain', 'hello blob'],
    ['raw bytes', new TextEncoder().encode('hello bytes'), 'application/octet-stream', 'hello bytes'],
  ])('uploads %s and downloads it again', async (name, body, type, text) => {
    const path = `${job}/input/${name.replace(' ', '-')}.txt`;
    const up = await bucket().upload(path, body, { contentType: 'application/octet-stream', upsert: false });
    expect(up.error).toBeNull();
    expect(up.data?.fullPath).toBe(`job-artifacts/${path}`);
    const down = await bucket().download(path);
    expect(down.error).toBeNull();
    expect(down.data?.type).toBe(type);
    expect(await down.data!.text()).toBe(text);
  });

  it('refuses to overwrite unless asked to', async () => {
    const path = `${job}/input/once.txt`;
    await bucket().upload(path, new Blob(['one']));
    const second = await bucket().upload(path, new Blob(['two']));
    expect(second.error).toMatchObject({ message: 'The resource already exists', statusCode: '409' });
    expect(await (await bucket().download(path)).data!.text()).toBe('one');
    expect((await bucket().upload(path, new Blob(['three']), { upsert: true })).error).toBeNull();
    expect(await (await bucket().download(path)).data!.text()).toBe('three');
  });

  it('lists one level with folders as entries without an id, in pages', async () => {
    for (const name of ['a.txt', 'b.txt', 'c.txt']) await bucket().upload(`${job}/list/${name}`, new Blob([name]));
    await bucket().upload(`${job}/list/sub/deep.txt`, new Blob(['deep']));
    const all = await bucket().list(`${job}/list`, { limit: 1000 });
    expect(all.data?.map((e) => [e.name, e.id === null])).toEqual([
      ['a.txt', false],
      ['b.txt', false],
      ['c.txt', false],
      ['sub', true],
    ]);
    expect(all.data?.[0]?.metadata).toMatchObject({ size: 5, mimetype: 'application/octet-stream' });
    const page = await bucket().list(`${job}/list`, { limit: 2, offset: 2 });
    expect(page.data?.map((e) => e.name)).toEqual(['c.txt', 'sub']);
  });

  it('removes many paths and answers those it removed', async () => {
    await bucket().upload(`${job}/rm/1.txt`, new Blob(['1']));
    await bucket().upload(`${job}/rm/2.txt`, new Blob(['2']));
    const { data, error } = await bucket().remove([`${job}/rm/1.txt`, `${job}/rm/2.txt`, `${job}/rm/missing.txt`, `${foreign}/input/secret.txt`]);
    expect(error).toBeNull();
    expect(data?.map((o) => o.name)).toEqual([`${job}/rm/1.txt`, `${job}/rm/2.txt`]);
    expect(standin.storage.get('job-artifacts', `${foreign}/input/secret.txt`)).toBeDefined();
  });

  it('copies an object to a new path, never over an existing one', async () => {
    await bucket().upload(`${job}/input/src.txt`, new Blob(['source']));
    expect((await bucket().copy(`${job}/input/src.txt`, `${job}/input/dst.txt`)).data?.path).toBe(`job-artifacts/${job}/input/dst.txt`);
    expect(await (await bucket().download(`${job}/input/dst.txt`)).data!.text()).toBe('source');
    expect((await bucket().copy(`${job}/input/src.txt`, `${job}/input/dst.txt`)).error?.message).toBe('The resource already exists');
    expect((await bucket().copy(`${job}/input/none.txt`, `${job}/input/x.txt`)).error?.message).toBe('Object not found');
  });

  it.each([
    ['upload', () => bucket().upload(`${job}/input/refused.txt`, new Blob(['x']))],
    ['download', () => bucket().download(`${job}/input/src.txt`)],
    ['copy', () => bucket().copy(`${job}/input/src.txt`, `${job}/input/refused.txt`)],
  ] as const)('refuses %s as row-level security does when switched on', async (operation, call) => {
    standin.storage.refuse = { operations: [operation] };
    const { error } = await call();
    expect(error).toMatchObject({ statusCode: '403' });
    expect(error?.message).toMatch(/row-level security/i);
  });

  // Names travel in the address for uploads and downloads (where a URL would resolve a plain
  // ".." before it is sent, so it comes as "..%2F") and in the body for copies.
  it.each([
    ['a NUL character', `${job}/input/a\u0000.txt`, `${job}/input/a\u0000.txt`],
    ['a ".." part', `${job}/input/..%2F..%2F${foreign}/input/secret.txt`, `${job}/input/../../${foreign}/input/secret.txt`],
    ['10,000 characters', `${job}/input/${'n'.repeat(10_000)}`, `${job}/input/${'n'.repeat(10_000)}`],
  ])('refuses an object name with %s on upload, download and copy, as the storage does', async (_name, inAddress, inBody) => {
    await bucket().upload(`${job}/input/plain.txt`, new Blob(['plain']), { upsert: true });
    const answers = [
      (await bucket().upload(inAddress, new Blob(['x']))).error,
      (await bucket().download(inAddress)).error,
      (await bucket().copy(`${job}/input/plain.txt`, inBody)).error,
    ];
    for (const error of answers) expect(error).toMatchObject({ statusCode: '400', message: expect.stringMatching(/^Invalid key: /) });
    expect(standin.storage.paths('job-artifacts').filter((path) => path.length > 5000 || path.includes('\u0000') || path.includes('..'))).toEqual([]);
  });

  it("refuses another owner's files", async () => {
    const { error } = await bucket().download(`${foreign}/input/secret.txt`);
    expect(error?.message).toMatch(/row-level security/);
    expect((await bucket().upload(`${foreign}/input/mine.txt`, new Blob(['x']))).error?.message).toMatch(/row-level security/);
  });

  it.each([
    ['a list limit above 1,000', () => bucket().list(job, { limit: 1001 })],
    ['more than 100 paths in one remove', () => bucket().remove(Array.from({ length: 101 }, (_, i) => `${job}/x/${i}`))],
  ])('fails loudly on %s', async (_name, call) => {
    const { error } = await call();
    expect(error).not.toBeNull();
    expect(standin.misuses).toHaveLength(1);
  });
});
