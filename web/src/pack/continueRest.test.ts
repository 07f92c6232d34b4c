import { expect, test } from 'vitest';
import { continueRestParts } from './continueRest';

test('continueRestParts names each unfinished other once, leaving out those that cannot be named', () => {
  const others = [
    { id: 'P-7', kind: 'unfinished' },
    { id: 'P-8', kind: 'manual' },
    { id: 'parts[3]', kind: 'unfinished' },
    { id: 'a/b', kind: 'unfinished' },
    { id: 'P-7', kind: 'unfinished' },
    { id: 'P-9', kind: 'unfinished' },
  ];
  expect(continueRestParts({ others })).toEqual([{ id: 'P-7' }, { id: 'P-9' }]);
});
