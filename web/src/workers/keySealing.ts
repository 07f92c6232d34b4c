// API keys travel to a worker sealed to its public key with HPKE (RFC 9180): the page encrypts,
// the backend stores ciphertext only, and only that worker, for that engine, can open it.
import { AeadId, CipherSuite, KdfId, KemId } from 'hpke-js';
import { base32Encode, base64UrlDecode, base64UrlEncode } from './codec';

/** The longest key, in UTF-8 bytes after trimming. */
export const MAX_API_KEY_BYTES = 1024;

/** The one suite a worker's key relay may name. */
export const KEY_RELAY_SUITE = 'hpke-p256-sha256-aes128gcm';

/** `p_sealed` of a set_key request: both parts base64url without padding. */
export interface SealedKey {
  /** The encapsulated ephemeral public key (65 bytes). */
  enc: string;
  /** The key's UTF-8 bytes, encrypted, followed by the 16-byte tag. */
  ct: string;
}

/** Base mode, DHKEM(P-256, HKDF-SHA256), HKDF-SHA256, AES-128-GCM. */
export const keyRelaySuite = new CipherSuite({
  kem: KemId.DhkemP256HkdfSha256,
  kdf: KdfId.HkdfSha256,
  aead: AeadId.Aes128Gcm,
});

const encoder = new TextEncoder();

/**
 * The HPKE info of a sealed key. It binds the ciphertext to one worker and one engine, so a
 * sealed key cannot be replayed to another of either.
 */
export function sealedKeyInfo(workerId: string, engine: string): Uint8Array {
  return encoder.encode(`corvane-api-key-v1\n${workerId}\n${engine}`);
}

/** A control character anywhere: C0, DEL or C1. */
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

/** The key trimmed, or null when it is empty, too long or holds a control character. */
export function checkApiKey(text: string): string | null {
  const key = text.trim();
  if (key === '' || CONTROL.test(key) || encoder.encode(key).length > MAX_API_KEY_BYTES) return null;
  return key;
}

/** Imports a worker's base64url public key (an uncompressed P-256 point) for sealing. */
export function importWorkerKey(publicKey: string): Promise<CryptoKey> {
  const bytes = base64UrlDecode(publicKey);
  return keyRelaySuite.kem.importKey('raw', bytes.buffer as ArrayBuffer, true);
}

/** Seals a checked key to the worker; a key that cannot be decoded or imported fails with the crypto error. */
export async function sealApiKey(publicKey: string, workerId: string, engine: string, key: string): Promise<SealedKey> {
  const recipientPublicKey = await importWorkerKey(publicKey);
  const { enc, ct } = await keyRelaySuite.seal({ recipientPublicKey, info: sealedKeyInfo(workerId, engine) }, encoder.encode(key));
  return { enc: base64UrlEncode(new Uint8Array(enc)), ct: base64UrlEncode(new Uint8Array(ct)) };
}

/** XXXX-XXXX-XXXX-XXXX: base32 of the first 10 bytes of the SHA-256 of the public key. */
export async function workerFingerprint(publicKey: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', base64UrlDecode(publicKey) as Uint8Array<ArrayBuffer>);
  const text = base32Encode(new Uint8Array(digest).slice(0, 10));
  return text.match(/.{4}/g)!.join('-');
}
