import { describe, expect, test } from 'vitest';
import type { Doc } from '../records';
import { mergeKept } from './keptMerge';

const doc = (items: Record<string, unknown>[], notes: string[] = []) => ({ draft: { items, client_notes: notes }, pricing: { vat_rate: 0.13 } }) as unknown as Doc;
const box = { name: 'Box', quantity: 10 };
const lid = { name: 'Lid', quantity: 10 };
const BASE = doc([box, lid], ['a']);

describe('edits kept on one version carried onto a newer one', () => {
  const cases: [string, Doc, Doc, Doc, string[]][] = [
    ['changes on different values both stay', doc([{ ...box, quantity: 7 }, lid], ['a']), doc([box, { ...lid, quantity: 9 }], ['a']), doc([{ ...box, quantity: 7 }, { ...lid, quantity: 9 }], ['a']), []],
    ['rows added on both sides stay, each after the row it followed', doc([box, { name: 'Pin', quantity: 1 }, lid], ['a']), doc([box, lid, { name: 'Hinge', quantity: 2 }], ['a', 'b']), doc([box, { name: 'Pin', quantity: 1 }, lid, { name: 'Hinge', quantity: 2 }], ['a', 'b']), []],
    ['a row removed on one side, untouched on the other, goes', doc([lid], ['a']), doc([box, { ...lid, quantity: 9 }], []), doc([{ ...lid, quantity: 9 }], []), []],
    ['the same value changed alike on both sides is no conflict', doc([{ ...box, quantity: 9 }, lid], ['a']), doc([{ ...box, quantity: 9, note: 'x' }, lid], ['a']), doc([{ ...box, quantity: 9, note: 'x' }, lid], ['a']), []],
    ['the same value changed both ways is theirs until chosen', doc([{ ...box, quantity: 7 }, lid], ['a']), doc([{ ...box, quantity: 9 }, lid], ['a']), doc([{ ...box, quantity: 9 }, lid], ['a']), ['draft.items.0.quantity']],
    ['a row the newer version removed and the kept edits changed is theirs to choose', doc([{ ...box, quantity: 7 }, lid], ['a']), doc([lid], ['a']), doc([lid], ['a']), ['draft.items.removed.0']],
    ['a row the kept edits removed and the newer version changed is theirs to choose', doc([lid], ['a']), doc([{ ...box, quantity: 9 }, lid], ['a']), doc([{ ...box, quantity: 9 }, lid], ['a']), ['draft.items.0']],
  ];
  test.each(cases)('%s', (_, mine, theirs, expected, conflicts) => {
    const merged = mergeKept(BASE, mine, theirs);
    expect(merged.doc).toEqual(expected);
    expect(merged.conflicts.map((conflict) => conflict.key)).toEqual(conflicts);
  });

  test('a choice of the kept value settles its conflict', () => {
    const removed = mergeKept(BASE, doc([lid], ['a']), doc([{ ...box, quantity: 9 }, lid], ['a']), new Map([['draft.items.0', 'mine']]));
    expect(removed.doc.draft.items).toEqual([lid]);
    const kept = mergeKept(BASE, doc([{ ...box, quantity: 7 }, lid], ['a']), doc([lid], ['a']), new Map([['draft.items.removed.0', 'mine']]));
    expect(kept.doc.draft.items).toEqual([{ ...box, quantity: 7 }, lid]);
  });
});
