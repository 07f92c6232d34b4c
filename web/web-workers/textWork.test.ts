import { describe, expect, test } from 'vitest';
import { textEncodingOf } from './textEncoding';
import { indexText } from './textIndex';
import type { TextWorkerReply } from './textProtocol';
import { answerText, FIRST_ROWS_BYTES } from './textWork';

const log = (bytes: number) => new TextEncoder().encode(Array.from({ length: Math.ceil(bytes / 32) }, (_, n) => `${String(n).padStart(8, '0')} worker step, ok\n`).join(''));

async function rowsReplies(bytes: Uint8Array): Promise<Extract<TextWorkerReply, { op: 'rows' }>[]> {
  const replies: TextWorkerReply[] = [];
  await answerText({ op: 'rows', bytes }, (reply) => replies.push(reply));
  expect(replies.every((reply) => reply.op === 'rows')).toBe(true);
  return replies as Extract<TextWorkerReply, { op: 'rows' }>[];
}

describe('the rows of a text file', () => {
  test('a long log’s first rows go before the rest are found, then all of them, in one more reply', async () => {
    const bytes = log(6 * 1024 * 1024);
    const whole = indexText(bytes, textEncodingOf(bytes));
    const [first, last, ...more] = await rowsReplies(bytes);
    expect(more).toEqual([]);
    expect(first!.done).toBe(false);
    // The first reply is a few screens of the log, not the log.
    const firstEnd = first!.starts.at(-1)!;
    expect(firstEnd).toBeGreaterThan(1000);
    expect(firstEnd).toBeLessThanOrEqual(FIRST_ROWS_BYTES);
    expect([...first!.starts]).toEqual([...whole.starts.subarray(0, first!.starts.length)]);
    expect(last!.done).toBe(true);
    expect(last!.starts).toEqual(whole.starts);
    expect(last!.continued).toEqual(whole.continued);
  });

  test('a short text’s rows go at once, all of them', async () => {
    const bytes = log(10_000);
    const replies = await rowsReplies(bytes);
    expect(replies).toHaveLength(1);
    expect(replies[0]!.done).toBe(true);
    expect(replies[0]!.starts).toEqual(indexText(bytes, textEncodingOf(bytes)).starts);
  });
});
