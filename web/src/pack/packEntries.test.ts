import { describe, expect, it } from 'vitest';
import { otherEntries, packEntries } from './packEntries';

describe('pack entries', () => {
  const pack = JSON.stringify({
    parts: [
      { id: 'p1', qty: 2, files: { dxf: 'flat/p1.dxf', step: 'p1.step' } },
      { id: 'p2', files: { dxf: 7 } },
      { id: 'p1', qty: 9 },
      { id: 3 },
      'loose',
      { id: 'p3' },
    ],
    others: [{ kind: 'note', id: 'o1' }, { id: 'o1', kind: 'later' }, [], { id: 'o2' }],
  });

  it('keep the first element of each text id and skip the rest', () => {
    expect(packEntries(pack)).toEqual(
      new Map([
        ['p1', { json: '{"files":{"dxf":"flat/p1.dxf","step":"p1.step"},"id":"p1","qty":2}', flat: 'flat/p1.dxf' }],
        ['p2', { json: '{"files":{"dxf":7},"id":"p2"}', flat: null }],
        ['p3', { json: '{"id":"p3"}', flat: null }],
      ]),
    );
    expect(otherEntries(pack)).toEqual(
      new Map([
        ['o1', '{"id":"o1","kind":"note"}'],
        ['o2', '{"id":"o2"}'],
      ]),
    );
  });

  it.each<[string, string]>([
    ['no JSON', '{"parts": ['],
    ['a list', '[]'],
    ['no lists', '{"parts": {}, "others": null}'],
    ['nothing at all', ''],
  ])('are nothing for %s', (_, text) => {
    expect(packEntries(text)).toBeNull();
    expect(otherEntries(text)).toBeNull();
  });

  it('each list stands on its own', () => {
    expect(packEntries('{"others": []}')).toBeNull();
    expect(otherEntries('{"others": []}')).toEqual(new Map());
    expect(otherEntries('{"parts": []}')).toBeNull();
  });
});
