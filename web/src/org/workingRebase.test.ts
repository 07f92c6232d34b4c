import { describe, expect, test } from 'vitest';
import { keyed, type Keyed } from './LibraryTable';
import { mergeValue, rebaseRows } from './workingRebase';

type Row = { grade: string; price?: number };
const identity = (row: Row) => row.grade;
const rows = (list: Keyed<Row>[]) => list.map(({ row }) => row);

describe('rows carried over onto another user’s list', () => {
  // The user's copy is made from Q235 5 and SUS304 17; `edit` changes it, the other list is `theirs`.
  const cases: [string, (mine: Keyed<Row>[]) => Keyed<Row>[], Row[], Row[]][] = [
    ['a changed cell lands on their row, beside their change', (mine) => [{ ...mine[0]!, row: { grade: 'Q235', price: 6 } }, mine[1]!], [{ grade: 'Q235', price: 5 }, { grade: 'SUS304', price: 18 }], [{ grade: 'Q235', price: 6 }, { grade: 'SUS304', price: 18 }]],
    ['a row the user removed stays removed', (mine) => [mine[1]!], [{ grade: 'Q235', price: 4 }, { grade: 'SUS304', price: 17 }], [{ grade: 'SUS304', price: 17 }]],
    ['a row they removed that the user did not touch is gone', (mine) => [mine[0]!, { ...mine[1]!, row: { grade: 'SUS304', price: 20 } }], [{ grade: 'SUS304', price: 17 }], [{ grade: 'SUS304', price: 20 }]],
    ['a row they removed that the user changed is kept as the user has it', (mine) => [{ ...mine[0]!, row: { grade: 'Q235', price: 6 } }, mine[1]!], [{ grade: 'SUS304', price: 17 }], [{ grade: 'Q235', price: 6 }, { grade: 'SUS304', price: 17 }]],
    ['a row they added keeps its place, one the user added stays', (mine) => [...mine, { key: -1, row: { grade: 'AL5052', price: 28 } }], [{ grade: 'Q235', price: 5 }, { grade: 'SPCC', price: 5.5 }, { grade: 'SUS304', price: 17 }], [{ grade: 'Q235', price: 5 }, { grade: 'SPCC', price: 5.5 }, { grade: 'SUS304', price: 17 }, { grade: 'AL5052', price: 28 }]],
  ];
  test.each(cases)('%s', (_, edit, theirs, expected) => {
    const from = keyed<Row>([{ grade: 'Q235', price: 5 }, { grade: 'SUS304', price: 17 }]);
    const moved = rebaseRows(from, edit(from), keyed(theirs), identity);
    expect(rows(moved.working)).toEqual(expected);
    expect(rows(moved.start)).toEqual(theirs);
    // Carried over again onto the same list, nothing changes: the start and the rows share their keys.
    expect(rows(rebaseRows(moved.start, moved.working, moved.start, identity).working)).toEqual(expected);
  });
});

describe('single values carried over', () => {
  test('an unchanged value takes theirs, a changed one stays the user’s, objects key by key', () => {
    const from = { labor: 60, vat: 0.13, terms: { payment: 'A', delivery: 'B' } };
    const working = { labor: 70, vat: 0.13, terms: { payment: 'A2', delivery: 'B' } };
    const theirs = { labor: 60, vat: 0.06, terms: { payment: 'A', delivery: 'B2', notes: ['x'] } };
    expect(mergeValue(from, working, theirs)).toEqual({ labor: 70, vat: 0.06, terms: { payment: 'A2', delivery: 'B2', notes: ['x'] } });
    // A value the user emptied stays emptied.
    expect(mergeValue({ a: 1, b: 2 }, { b: 2 }, { a: 1, b: 3 })).toEqual({ b: 3 });
  });
});
