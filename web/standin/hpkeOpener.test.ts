import { describe, expect, test } from 'vitest';
import { RFC9180_P256_BASE as V, fromHex, toHex } from '../tests/fixtures/hpkeVector';
import { openBase, recipientKey, setupBaseRecipient } from './hpkeOpener';

describe('the test opener against RFC 9180 A.3.1', () => {
  const recipient = recipientKey(fromHex(V.skRm));

  test('the recipient key and the key schedule match the vector', () => {
    expect(toHex(recipient.getPublicKey())).toBe(V.pkRm);
    const context = setupBaseRecipient(fromHex(V.enc), recipient, fromHex(V.info));
    expect(toHex(context.key)).toBe(V.key);
    expect(toHex(context.baseNonce)).toBe(V.baseNonce);
    expect(toHex(context.exporterSecret)).toBe(V.exporterSecret);
  });

  test.each(V.encryptions)('message $seq opens to the plain text', ({ seq, aad, ct }) => {
    const context = setupBaseRecipient(fromHex(V.enc), recipient, fromHex(V.info));
    expect(toHex(context.open(fromHex(ct), fromHex(aad), seq))).toBe(V.pt);
  });

  test('a changed tag, other info or other associated data is refused', () => {
    const ct = fromHex(V.encryptions[0].ct);
    const aad = fromHex(V.encryptions[0].aad);
    const flipped = ct.slice();
    flipped[flipped.length - 1]! ^= 1;
    expect(() => openBase(fromHex(V.enc), recipient, fromHex(V.info), flipped, aad)).toThrow();
    expect(() => openBase(fromHex(V.enc), recipient, fromHex(V.info + '00'), ct, aad)).toThrow();
    expect(() => openBase(fromHex(V.enc), recipient, fromHex(V.info), ct)).toThrow();
  });
});
