import { createECDH } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { openBase } from '../../standin/hpkeOpener';
import { RFC9180_P256_BASE as V, fromHex, toHex } from '../../tests/fixtures/hpkeVector';
import { BASE32_ALPHABET, base32Encode, base64UrlDecode, base64UrlEncode } from './codec';
import { checkApiKey, importWorkerKey, keyRelaySuite, sealApiKey, workerFingerprint } from './keySealing';

const buffer = (bytes: Uint8Array) => bytes.slice().buffer;

describe('the sealing suite against RFC 9180 A.3.1', () => {
  test('with the vector ephemeral key, every listed message comes out as the vector', async () => {
    const recipientPublicKey = await importWorkerKey(base64UrlEncode(fromHex(V.pkRm)));
    const ekm = await keyRelaySuite.kem.deriveKeyPair(buffer(fromHex(V.ikmE)));
    const sender = await keyRelaySuite.createSenderContext({ recipientPublicKey, info: buffer(fromHex(V.info)), ekm });
    expect(toHex(sender.enc)).toBe(V.enc);
    const wanted = new Map<number, (typeof V.encryptions)[number]>(V.encryptions.map((e) => [e.seq, e]));
    for (let seq = 0; seq <= 256; seq++) {
      const aad = wanted.get(seq)?.aad ?? '';
      const ct = await sender.seal(buffer(fromHex(V.pt)), buffer(fromHex(aad)));
      if (wanted.has(seq)) expect(toHex(ct), `message ${seq}`).toBe(wanted.get(seq)!.ct);
    }
  });
});

function workerKeyPair() {
  const ecdh = createECDH('prime256v1');
  ecdh.generateKeys();
  return { ecdh, publicKey: base64UrlEncode(ecdh.getPublicKey()) };
}

const infoOf = (worker: string, engine: string) => Buffer.from(`corvane-api-key-v1\n${worker}\n${engine}`, 'utf8');

describe('sealApiKey', () => {
  const worker = workerKeyPair();
  const key = 'sk-live-测试-0123456789';

  test('the worker opens the key with its private key and the exact info; enc is 65 bytes, ct the key plus 16', async () => {
    const sealed = await sealApiKey(worker.publicKey, 'w1', 'codex', key);
    expect(sealed.enc).not.toMatch(/[=+/]/);
    expect(sealed.ct).not.toMatch(/[=+/]/);
    const enc = base64UrlDecode(sealed.enc);
    const ct = base64UrlDecode(sealed.ct);
    expect(enc).toHaveLength(65);
    expect(ct).toHaveLength(Buffer.byteLength(key, 'utf8') + 16);
    expect(openBase(enc, worker.ecdh, infoOf('w1', 'codex'), ct).toString('utf8')).toBe(key);
  });

  test.each([
    ['another worker', 'w2', 'codex'],
    ['another engine', 'w1', 'claude-code'],
  ])('a key sealed for w1 and codex does not open for %s', async (_case, workerId, engine) => {
    const sealed = await sealApiKey(worker.publicKey, 'w1', 'codex', key);
    expect(() => openBase(base64UrlDecode(sealed.enc), worker.ecdh, infoOf(workerId, engine), base64UrlDecode(sealed.ct))).toThrow();
  });

  test('nor with another worker key pair', async () => {
    const sealed = await sealApiKey(worker.publicKey, 'w1', 'codex', key);
    expect(() => openBase(base64UrlDecode(sealed.enc), workerKeyPair().ecdh, infoOf('w1', 'codex'), base64UrlDecode(sealed.ct))).toThrow();
  });

  test('two seals of the same key differ', async () => {
    const [a, b] = await Promise.all([sealApiKey(worker.publicKey, 'w1', 'codex', key), sealApiKey(worker.publicKey, 'w1', 'codex', key)]);
    expect(a.enc).not.toBe(b.enc);
    expect(a.ct).not.toBe(b.ct);
  });

  test('the public key is taken with and without padding', async () => {
    const padded = Buffer.from(worker.ecdh.getPublicKey()).toString('base64').replace(/\+/g, '-').replace(/\//g, '_');
    expect(padded.endsWith('=')).toBe(true);
    const sealed = await sealApiKey(padded, 'w1', 'codex', key);
    expect(openBase(base64UrlDecode(sealed.enc), worker.ecdh, infoOf('w1', 'codex'), base64UrlDecode(sealed.ct)).toString('utf8')).toBe(key);
  });

  test.each([
    ['not base64', '%%%'],
    ['not a point on the curve', base64UrlEncode(new Uint8Array(65).fill(4))],
    ['a compressed point', base64UrlEncode(worker.ecdh.getPublicKey(null, 'compressed'))],
  ])('a public key that is %s fails without naming the key', async (_case, publicKey) => {
    const error = await sealApiKey(publicKey, 'w1', 'codex', key).then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(Error);
    expect(String((error as Error).message) + String((error as Error).stack)).not.toContain(key);
  });
});

describe('workerFingerprint', () => {
  test('of the RFC 9180 recipient key, padded or not', async () => {
    const unpadded = base64UrlEncode(fromHex(V.pkRm));
    expect(await workerFingerprint(unpadded)).toBe('Q4IM-5ZM4-7Y2V-V3L3');
    expect(await workerFingerprint(`${unpadded}=`)).toBe('Q4IM-5ZM4-7Y2V-V3L3');
  });

  test('is always four groups of four over the base32 alphabet', async () => {
    const group = `[${BASE32_ALPHABET}]{4}`;
    for (let i = 0; i < 5; i++) expect(await workerFingerprint(workerKeyPair().publicKey)).toMatch(new RegExp(`^${group}-${group}-${group}-${group}$`));
  });
});

test.each([
  ['', ''],
  ['f', 'MY'],
  ['fo', 'MZXQ'],
  ['foo', 'MZXW6'],
  ['foob', 'MZXW6YQ'],
  ['fooba', 'MZXW6YTB'],
  ['foobar', 'MZXW6YTBOI'],
])('base32 of "%s" is RFC 4648\'s %s without padding', (input, output) => {
  expect(base32Encode(new TextEncoder().encode(input))).toBe(output);
});

test('base64url round trip of every byte value, without padding or + and /', () => {
  const bytes = Uint8Array.from({ length: 256 }, (_, i) => 255 - i);
  const text = base64UrlEncode(bytes);
  expect(text).toBe(Buffer.from(bytes).toString('base64url'));
  expect(base64UrlDecode(text)).toEqual(bytes);
});

describe('checkApiKey', () => {
  test.each([
    ['1,024 ASCII bytes', 'a'.repeat(1024), 'a'.repeat(1024)],
    ['1,025 ASCII bytes', 'a'.repeat(1025), null],
    ['342 CJK characters (1,026 bytes)', '密'.repeat(342), null],
    ['341 CJK characters (1,023 bytes)', '密'.repeat(341), '密'.repeat(341)],
    ['blanks around, trimmed', '  sk-abc \n', 'sk-abc'],
    ['blanks around do not count to the limit', ` ${'a'.repeat(1024)}\t`, 'a'.repeat(1024)],
    ['an inner tab', 'sk-\tabc', null],
    ['an inner U+0085', 'sk-\u0085abc', null],
    ['an inner DEL', 'sk-\u007fabc', null],
    ['an inner NUL', 'sk-\u0000abc', null],
    ['U+00A0 inside (not a control character)', 'sk-\u00a0abc', 'sk-\u00a0abc'],
    ['empty', '', null],
    ['blanks only', ' \t \n', null],
  ])('%s', (_case, input, expected) => {
    expect(checkApiKey(input)).toBe(expected);
  });
});
