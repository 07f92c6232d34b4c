import { describe, expect, test } from 'vitest';
import { makeSnapshot, SnapshotError } from './snapshot';

describe('makeSnapshot', () => {
  test.each([
    ['a producer that throws', () => Promise.reject(new Error('context lost')), 'draw', 'context lost'],
    ['a producer that rejects with a plain value', () => Promise.reject('gone'), 'draw', undefined],
    ['a producer that already says why', () => Promise.reject(new SnapshotError('notShown')), 'notShown', undefined],
  ] as const)('%s fails as a SnapshotError', async (_, produce, reason, why) => {
    const failure = await makeSnapshot(produce).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(SnapshotError);
    expect(failure).toMatchObject({ name: 'SnapshotError', reason, message: `The snapshot could not be made (${reason})` });
    if (why) expect((failure as SnapshotError).why).toMatchObject({ message: why });
  });

  test('hands over the picture the producer made', async () => {
    const picture = new Blob(['png'], { type: 'image/png' });
    await expect(makeSnapshot(async () => picture)).resolves.toBe(picture);
  });
});
