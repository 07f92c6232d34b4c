import { describe, expect, test } from 'vitest';
import { INVITE_CODE_ALPHABET, invitationState, makeInviteCode } from './inviteCodes';

describe('makeInviteCode', () => {
  test('gives ten characters, none of them I, O, 0 or 1', () => {
    for (let i = 0; i < 50; i++) {
      const code = makeInviteCode();
      expect(code).toMatch(/^[A-Z2-9]{10}$/);
      expect(code).not.toMatch(/[IO01]/);
    }
    expect(new Set(INVITE_CODE_ALPHABET).size).toBe(32);
  });

  test('maps each byte to the alphabet by its remainder of 32', () => {
    const fixed = (values: number[]) => (bytes: Uint8Array) => {
      bytes.set(values);
      return bytes;
    };
    expect(makeInviteCode(4, fixed([0, 32, 255, 31]))).toBe('AA99');
    expect(makeInviteCode(3, fixed([8, 13, 24]))).toBe('JP2');
  });
});

describe('invitationState', () => {
  const now = Date.parse('2026-12-19T12:00:00.000Z');
  const base = { revoked_at: null, expires_at: null, uses: 0, max_uses: 1 };
  test.each([
    ['revoked wins over expired', { revoked_at: '2026-12-01T00:00:00Z', expires_at: '2026-12-02T00:00:00Z' }, 'revoked'],
    ['expiring exactly now is expired', { expires_at: '2026-12-19T12:00:00.000Z' }, 'expired'],
    ['expired wins over used up', { expires_at: '2026-12-18T00:00:00Z', uses: 1 }, 'expired'],
    ['uses equal to the maximum, no expiry', { uses: 5, max_uses: 5 }, 'used'],
    ['uses left and expiring later', { expires_at: '2026-12-19T12:00:00.001Z', uses: 4, max_uses: 5 }, 'active'],
    ['uses left and no expiry', {}, 'active'],
  ])('%s', (_what, change, state) => {
    expect(invitationState({ ...base, ...change }, now)).toBe(state);
  });
});
