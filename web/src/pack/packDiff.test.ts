// The pack compare model over three versions of one pack: R1 edited by hand from R0, R2 revised
// by the agent from R1 with P-2 named.
import { describe, expect, it } from 'vitest';
import { packVersions } from '../../tests/packFixture';
import { compareSteps, readPackVersion, stepFlats, type FlatSide } from './packChain';
import { assignMadeBy, changedFields, diffPacks, mergeIdOrder, unnamedFlatChanges, type PackChanges, type PackScope } from './packDiff';
import type { FlatTools } from './useFlatSameness';

const versions = packVersions();
type Name = keyof typeof versions;
const encoder = new TextEncoder();

const readOf = (name: Name) => readPackVersion(encoder.encode(versions[name]['pack.json']))!;
const sideOf = (name: Name): FlatSide => ({
  entries: readOf(name).entries,
  byName: new Map(Object.keys(versions[name]).map((file) => [file, { storage_path: `${name}/${file}` }])),
});
const contentOf = (path: string) => {
  const [name, ...rest] = path.split('/');
  return (versions[name as Name] as Record<string, string>)[rest.join('/')];
};
/** Every flat is at hand, as after the downloads. */
const cached: FlatTools = { sameFlats: (a, b) => contentOf(a) === contentOf(b), lost: () => false };
const noScope: PackScope = { named: new Set(), declared: new Set() };
const r2Scope: PackScope = { named: new Set(['P-2']), declared: new Set() };

function diff(older: Name, newer: Name, scope: PackScope, chain = false): PackChanges {
  const { flats } = stepFlats(sideOf(older), sideOf(newer), new Set([...scope.named, ...scope.declared]), chain, cached, () => {});
  return diffPacks(readOf(older), readOf(newer), flats, scope);
}

describe('diffPacks', () => {
  it.each([
    {
      pair: 'R0 → R1, edited by hand',
      older: 'r0' as Name,
      newer: 'r1' as Name,
      scope: noScope,
      states: { 'P-1': 'same', 'P-2': 'same', 'P-3': 'same', 'P-4': 'changed', 'P-5': 'same', 'W-1': 'same' },
      entries: [{ id: 'P-4', kind: 'changed', fields: ['quantity'], flat: false }],
      unnamed: [],
    },
    {
      pair: 'R1 → R2, the agent revision naming P-2',
      older: 'r1' as Name,
      newer: 'r2' as Name,
      scope: r2Scope,
      states: { 'P-1': 'changed', 'P-2': 'changed', 'P-3': 'removed', 'P-4': 'same', 'P-6': 'added', 'P-5': 'same', 'W-1': 'same' },
      entries: [
        { id: 'P-1', kind: 'changed', fields: [], flat: true },
        { id: 'P-2', kind: 'changed', fields: ['summary'], flat: true },
        { id: 'P-3', kind: 'removed', fields: [], flat: false },
        { id: 'P-6', kind: 'added', fields: [], flat: false },
      ],
      unnamed: ['P-1'],
    },
    {
      pair: 'R0 → R2 directly',
      older: 'r0' as Name,
      newer: 'r2' as Name,
      scope: r2Scope,
      states: { 'P-1': 'changed', 'P-2': 'changed', 'P-3': 'removed', 'P-4': 'changed', 'P-6': 'added', 'P-5': 'same', 'W-1': 'same' },
      entries: [
        { id: 'P-1', kind: 'changed', fields: [], flat: true },
        { id: 'P-2', kind: 'changed', fields: ['summary'], flat: true },
        { id: 'P-3', kind: 'removed', fields: [], flat: false },
        { id: 'P-4', kind: 'changed', fields: ['quantity'], flat: false },
        { id: 'P-6', kind: 'added', fields: [], flat: false },
      ],
      unnamed: ['P-1'],
    },
  ])('$pair', ({ older, newer, scope, states, entries, unnamed }) => {
    const changes = diff(older, newer, scope);
    expect(Object.fromEntries(changes.parts)).toEqual(states);
    expect(changes.entries).toEqual(entries);
    expect(changes.unnamedFlatChanged).toEqual(unnamed);
  });

  it('keeps the order of the newer version with a removed id where it stood', () => {
    expect([...diff('r0', 'r2', r2Scope).parts.keys()]).toEqual(['P-1', 'P-2', 'P-3', 'P-4', 'P-6', 'P-5', 'W-1']);
  });

  it('holds an equal part as pending until its flats have an answer', () => {
    const changes = diffPacks(readOf('r0'), readOf('r1'), new Map(), noScope);
    expect(changes.parts.get('P-1')).toBe('pending');
    expect(changes.parts.get('W-1')).toBe('same');
    expect(changes.entries.map((entry) => entry.id)).toEqual(['P-4']);
  });

  it('counts the redone parts from what the revision named and declared', () => {
    const changes = diff('r1', 'r2', { named: new Set(['P-2']), declared: new Set(['P-1']) });
    expect([...changes.redone]).toEqual(['P-2', 'P-1']);
    expect(changes.unnamedFlatChanged).toEqual([]);
  });

  it('reports a part that became an other as changed in its kind', () => {
    const older = readOf('r1');
    const newer = JSON.parse(versions.r1['pack.json']);
    newer.parts = newer.parts.filter((part: { id: string }) => part.id !== 'P-4');
    newer.others.push({ id: 'P-4', kind: 'manual', reason: 'Bent by hand' });
    const text = JSON.stringify(newer);
    const changes = diffPacks(older, { pack: readPackVersion(encoder.encode(text))!.pack, text }, new Map(), noScope);
    expect(changes.entries.find((entry) => entry.id === 'P-4')).toEqual({ id: 'P-4', kind: 'changed', fields: ['kind'], flat: false });
  });
});

describe('stepFlats', () => {
  it('finds equal flats where neither side has one, and different ones where a named flat is missing', () => {
    const older = sideOf('r1');
    const newer = sideOf('r2');
    const withoutP4 = { ...newer, byName: new Map([...newer.byName].filter(([name]) => name !== 'flats/P-4.dxf')) };
    const { flats, awaiting, lost } = stepFlats(older, withoutP4, new Set(), false, cached, () => {});
    expect(Object.fromEntries(flats)).toEqual({ 'P-1': false, 'P-2': false, 'P-4': false, 'P-5': true });
    expect({ awaiting, lost }).toEqual({ awaiting: [], lost: false });
  });

  it('skips a named part that changed in a chain step, not in the direct one', () => {
    const named = new Set(['P-2']);
    expect(stepFlats(sideOf('r1'), sideOf('r2'), named, true, cached, () => {}).flats.has('P-2')).toBe(false);
    expect(stepFlats(sideOf('r1'), sideOf('r2'), named, false, cached, () => {}).flats.get('P-2')).toBe(false);
  });

  it('waits for flats not yet downloaded and marks the step lost when one failed', () => {
    const noted: [string, string][] = [];
    const waiting: FlatTools = { sameFlats: () => undefined, lost: (path) => path === 'r2/flats/P-2.dxf' };
    const { flats, awaiting, lost } = stepFlats(sideOf('r1'), sideOf('r2'), new Set(), false, waiting, (path, side) => noted.push([path, side]));
    expect(awaiting).toEqual(['P-1', 'P-4']);
    expect(flats.get('P-2')).toBe(false);
    expect(lost).toBe(true);
    expect(noted.slice(0, 2)).toEqual([
      ['r1/flats/P-1.dxf', 'x'],
      ['r2/flats/P-1.dxf', 'y'],
    ]);
  });
});

describe('mergeIdOrder', () => {
  it.each([
    { older: ['P1', 'P2', 'P3'], newer: ['P1', 'P3'], merged: ['P1', 'P2', 'P3'] },
    { older: ['P0', 'P1'], newer: ['P1', 'P2'], merged: ['P0', 'P1', 'P2'] },
    { older: ['A', 'B', 'C'], newer: ['C', 'A'], merged: ['C', 'A', 'B'] },
    { older: [], newer: ['A'], merged: ['A'] },
    { older: ['A', 'B'], newer: [], merged: ['A', 'B'] },
  ])('$older + $newer → $merged', ({ older, newer, merged }) => {
    expect(mergeIdOrder(older, newer)).toEqual(merged);
  });
});

describe('changedFields', () => {
  const key = (value: unknown) => JSON.stringify(value);
  it.each([
    { case: 'a changed value', older: { id: 'A', q: 1, m: 'x' }, newer: { id: 'A', q: 2, m: 'x' }, order: ['id', 'q', 'm'], switched: false, fields: ['q'] },
    { case: 'the newer key order first', older: { a: 1, b: 1 }, newer: { b: 2, a: 2 }, order: ['b', 'a', 'a', 'b'], switched: false, fields: ['b', 'a'] },
    { case: 'a key on one side only', older: { a: 1, gone: 1 }, newer: { a: 1, added: 1 }, order: ['a', 'added', 'a', 'gone'], switched: false, fields: ['added', 'gone'] },
    { case: 'keys outside the order, sorted', older: { z: 1, y: 1 }, newer: { z: 2, y: 2 }, order: [], switched: false, fields: ['y', 'z'] },
    { case: 'equal objects nested in another order', older: { f: { a: 1, b: 2 } }, newer: { f: { b: 2, a: 1 } }, order: ['f'], switched: false, fields: [] },
    { case: 'a part that became an other', older: { id: 'A', name: 'x', status: 'ok' }, newer: { id: 'A', name: 'y', kind: 'manual' }, order: ['id', 'name', 'kind'], switched: true, fields: ['kind', 'name'] },
  ])('$case', ({ older, newer, order, switched, fields }) => {
    expect(changedFields(key(older), key(newer), order, switched)).toEqual(fields);
  });
});

describe('assignMadeBy and unnamedFlatChanges over the chain R0 → R1 → R2', () => {
  const path = [
    { id: 'r0', base_job_id: null },
    { id: 'r1', base_job_id: 'r0' },
    { id: 'r2', base_job_id: 'r1' },
  ];
  const direct = diff('r0', 'r2', r2Scope);
  const manual = diff('r0', 'r1', noScope, true);
  const agent = diff('r1', 'r2', r2Scope, true);

  it('walks the direct pair first, then each step with the version it made', () => {
    expect(compareSteps(path)).toEqual([
      { x: 0, y: 2, maker: 2 },
      { x: 0, y: 1, maker: 1 },
      { x: 1, y: 2, maker: 2 },
    ]);
  });

  it('gives each change the version of the newest step that made it', () => {
    const made = assignMadeBy(
      [
        { maker: 'r1', changes: manual },
        { maker: 'r2', changes: agent },
      ],
      direct.entries,
    );
    expect(made.map((entry) => [entry.id, entry.madeBy])).toEqual([
      ['P-1', 'r2'],
      ['P-2', 'r2'],
      ['P-3', 'r2'],
      ['P-4', 'r1'],
      ['P-6', 'r2'],
    ]);
  });

  it('leaves the maker open where a later step was not computed or still compares', () => {
    const pending = { ...agent, parts: new Map([...agent.parts].map(([id, state]) => [id, state === 'same' ? ('pending' as const) : state])) };
    const open = (steps: Parameters<typeof assignMadeBy>[0]) => assignMadeBy(steps, direct.entries).find((entry) => entry.id === 'P-4')?.madeBy;
    expect(open([{ maker: 'r1', changes: manual }, { maker: 'r2', changes: null }])).toBeUndefined();
    expect(open([{ maker: 'r1', changes: manual }, { maker: 'r2', changes: pending }])).toBeUndefined();
  });

  it.each([
    { case: 'every step computed', steps: [manual, agent], unnamed: ['P-1'] },
    { case: 'computed steps that do not have it', steps: [manual], unnamed: [] },
    { case: 'a step not computed, the direct compare standing in', steps: [manual, null], unnamed: ['P-1'] },
    { case: 'no steps', steps: [], unnamed: ['P-1'] },
  ])('lists the unnamed flat changes: $case', ({ steps, unnamed }) => {
    expect(unnamedFlatChanges(steps, direct, ['P-1', 'P-2', 'P-4', 'P-6', 'P-5'])).toEqual(unnamed);
  });

  it('drops an unnamed change of a step that the newer version redid or undid', () => {
    const redone = { ...direct, redone: new Set(['P-2', 'P-1']) };
    expect(unnamedFlatChanges([manual, agent], redone, ['P-1'])).toEqual([]);
    const undone = { ...direct, parts: new Map([...direct.parts, ['P-1', 'same' as const]]) };
    expect(unnamedFlatChanges([manual, agent], undone, ['P-1'])).toEqual([]);
  });
});
