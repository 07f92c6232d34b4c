// The receiving half of HPKE (RFC 9180) for the suite of sealed API keys, written on
// node:crypto for the simulated worker and for tests: base mode, DHKEM(P-256, HKDF-SHA256),
// HKDF-SHA256, AES-128-GCM. It shares no code with the page's sealing, so a fault on either
// side shows when the two meet.
import { createDecipheriv, createECDH, createHmac, type ECDH } from 'node:crypto';

const KEM_ID = 0x0010;
const KDF_ID = 0x0001;
const AEAD_ID = 0x0001;
const N_SECRET = 32;
const N_KEY = 16;
const N_NONCE = 12;
const N_TAG = 16;
const N_ENC = 65;

const i2osp = (value: number, length: number) => {
  const out = Buffer.alloc(length);
  for (let i = length - 1, v = value; i >= 0; i--, v = Math.floor(v / 256)) out[i] = v & 0xff;
  return out;
};
const text = (s: string) => Buffer.from(s, 'utf8');

const KEM_SUITE = Buffer.concat([text('KEM'), i2osp(KEM_ID, 2)]);
const HPKE_SUITE = Buffer.concat([text('HPKE'), i2osp(KEM_ID, 2), i2osp(KDF_ID, 2), i2osp(AEAD_ID, 2)]);

const extract = (salt: Buffer, ikm: Buffer) => createHmac('sha256', salt).update(ikm).digest();

function expand(prk: Buffer, info: Buffer, length: number): Buffer {
  const blocks: Buffer[] = [];
  let previous = Buffer.alloc(0);
  for (let i = 1; Buffer.concat(blocks).length < length; i++) {
    previous = createHmac('sha256', prk).update(Buffer.concat([previous, info, i2osp(i, 1)])).digest();
    blocks.push(previous);
  }
  return Buffer.concat(blocks).subarray(0, length);
}

const labeledExtract = (suite: Buffer, salt: Buffer, label: string, ikm: Buffer) =>
  extract(salt, Buffer.concat([text('HPKE-v1'), suite, text(label), ikm]));

const labeledExpand = (suite: Buffer, prk: Buffer, label: string, info: Buffer, length: number) =>
  expand(prk, Buffer.concat([i2osp(length, 2), text('HPKE-v1'), suite, text(label), info]), length);

export interface RecipientContext {
  key: Buffer;
  baseNonce: Buffer;
  exporterSecret: Buffer;
  /** Opens the message of the given sequence number; a wrong key, info or text throws. */
  open(ct: Uint8Array, aad?: Uint8Array, seq?: number): Buffer;
}

/** A P-256 key pair from its private scalar (32 bytes). */
export function recipientKey(privateKey: Uint8Array): ECDH {
  const ecdh = createECDH('prime256v1');
  ecdh.setPrivateKey(Buffer.from(privateKey));
  return ecdh;
}

/** SetupBaseR: decapsulates `enc` with the recipient's key and runs the key schedule with `info`. */
export function setupBaseRecipient(enc: Uint8Array, recipient: ECDH, info: Uint8Array): RecipientContext {
  if (enc.length !== N_ENC) throw new Error(`enc must be ${N_ENC} bytes, not ${enc.length}`);
  const dh = recipient.computeSecret(Buffer.from(enc));
  const kemContext = Buffer.concat([Buffer.from(enc), recipient.getPublicKey()]);
  const eaePrk = labeledExtract(KEM_SUITE, Buffer.alloc(0), 'eae_prk', dh);
  const sharedSecret = labeledExpand(KEM_SUITE, eaePrk, 'shared_secret', kemContext, N_SECRET);

  const empty = Buffer.alloc(0);
  const pskIdHash = labeledExtract(HPKE_SUITE, empty, 'psk_id_hash', empty);
  const infoHash = labeledExtract(HPKE_SUITE, empty, 'info_hash', Buffer.from(info));
  const context = Buffer.concat([i2osp(0, 1), pskIdHash, infoHash]);
  const secret = labeledExtract(HPKE_SUITE, sharedSecret, 'secret', empty);
  const key = labeledExpand(HPKE_SUITE, secret, 'key', context, N_KEY);
  const baseNonce = labeledExpand(HPKE_SUITE, secret, 'base_nonce', context, N_NONCE);
  const exporterSecret = labeledExpand(HPKE_SUITE, secret, 'exp', context, N_SECRET);

  return {
    key,
    baseNonce,
    exporterSecret,
    open(ct, aad = new Uint8Array(0), seq = 0) {
      if (ct.length < N_TAG) throw new Error('ciphertext shorter than its tag');
      const nonce = Buffer.from(baseNonce);
      const counter = i2osp(seq, N_NONCE);
      for (let i = 0; i < N_NONCE; i++) nonce[i]! ^= counter[i]!;
      const decipher = createDecipheriv('aes-128-gcm', key, nonce);
      decipher.setAAD(Buffer.from(aad));
      decipher.setAuthTag(Buffer.from(ct.subarray(ct.length - N_TAG)));
      return Buffer.concat([decipher.update(Buffer.from(ct.subarray(0, ct.length - N_TAG))), decipher.final()]);
    },
  };
}

/** Single-shot open: the first message of the context, as the sealing side sends it. */
export function openBase(enc: Uint8Array, recipient: ECDH, info: Uint8Array, ct: Uint8Array, aad?: Uint8Array): Buffer {
  return setupBaseRecipient(enc, recipient, info).open(ct, aad);
}
