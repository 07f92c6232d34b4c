import { describe, expect, test } from 'vitest';
import type { Job, JobListItem, Task } from './records';
import {
  baseChain,
  bundleFileName,
  currentVersionOf,
  isOlderRow,
  isReservedInput,
  latestVersionWhere,
  mergeJobIntoList,
  mergeJobIntoTask,
  mergeVersion,
  nestVersions,
  openVersion,
  pickVersionColumns,
  removeJobFromList,
  removeVersionFromTask,
  revisionBlocker,
  stepVersions,
  versionPath,
  VERSION_COLUMNS,
  VERSION_SELECT,
} from './jobModel';
import { jobRow } from '../../tests/jobFixtures';

const T0 = '2026-01-01T00:00:00Z';
const T1 = '2026-01-01T00:01:00Z';
const T2 = '2026-01-01T00:02:00Z';

const job = (id: string, fields: Partial<Job> = {}): Job => jobRow(id, { title: id, created_at: T0, updated_at: T1, ...fields });

const version = (n: number, fields: Partial<Job> = {}) =>
  job(`r${n}`, { revision_of: 'root', revision_no: n, revision_kind: 'agent', base_job_id: 'root', ...fields });

const ids = (rows: readonly { id: string }[] | null) => rows?.map((row) => row.id);

describe('current, latest and open versions', () => {
  const root = job('root', { status: 'failed' });
  test.each([
    ['names the root', { current_version_id: 'root' }, [version(1)], 'root'],
    ['names a listed version', { current_version_id: 'r1' }, [version(1), version(2)], 'r1'],
    ['names a missing version: latest succeeded', { current_version_id: 'gone' }, [version(1), version(2, { status: 'failed' })], 'r1'],
    ['unset: latest succeeded', {}, [version(1), version(3), version(2)], 'r3'],
    ['none succeeded: the root even though it failed', {}, [version(1, { status: 'failed' })], 'root'],
  ])('currentVersionOf %s', (_name, rootFields, versions, expected) => {
    expect(currentVersionOf({ ...root, ...rootFields }, versions).id).toBe(expected);
  });

  test('latestVersionWhere: highest number wins, the first in the list on a tie, null on none', () => {
    const a = version(2, { id: 'a' });
    const b = version(2, { id: 'b' });
    expect(latestVersionWhere([version(1), a, b], () => true)).toBe(a);
    expect(latestVersionWhere([b, a], () => true)).toBe(b);
    expect(latestVersionWhere([a], () => false)).toBeNull();
  });

  test('openVersion and revisionBlocker', () => {
    const versions = [version(1), version(2, { status: 'draft' })];
    expect(openVersion(versions)?.id).toBe('r2');
    expect(revisionBlocker(root, versions, versions[0]!)).toEqual({ kind: 'open', version: versions[1] });
    expect(revisionBlocker(root, versions, versions[1]!, 'r2')).toEqual({ kind: 'moved', current: versions[0] });
    expect(revisionBlocker(root, versions, versions[0]!, 'r2')).toBeNull();
  });

  test('reserved inputs', () => {
    expect(['_redo/a.dxf', '_review/c1/x.png', 'redo.dxf', 'a/_redo/x'].map(isReservedInput)).toEqual([true, true, false, false]);
  });
});

describe('version descent', () => {
  const root = job('root');
  const r1 = version(1);
  const r2 = version(2, { base_job_id: 'r1' });
  const r3 = version(3, { base_job_id: 'r1' });
  const byId = new Map([root, r1, r2, r3].map((row) => [row.id, row]));

  test('baseChain follows bases, stops at a loop, a missing base and the limit', () => {
    expect(ids(baseChain(r3, byId))).toEqual(['r3', 'r1', 'root']);
    const l2 = version(2, { base_job_id: 'r3' });
    const l3 = version(3, { base_job_id: 'r2' });
    const loop = new Map([l2, l3].map((row) => [row.id, row]));
    expect(ids(baseChain(l2, loop))).toEqual(['r2', 'r3']);
    expect(ids(baseChain(version(4, { base_job_id: 'nowhere' }), byId))).toEqual(['r4']);
    const long = new Map(Array.from({ length: 20 }, (_, i) => [`v${i}`, job(`v${i}`, { base_job_id: `v${i + 1}` })]));
    expect(baseChain(long.get('v0')!, long)).toHaveLength(10);
    expect(baseChain(long.get('v0')!, long, 3)).toHaveLength(3);
  });

  test.each([
    ['R3 to R2 through R1', r3, r2, ['r3', 'r1', 'r2'], ['r3', 'r2']],
    ['R1 to itself', r1, r1, ['r1'], []],
    ['R2 down from the root', root, r2, ['root', 'r1', 'r2'], ['r1', 'r2']],
    ['R2 up to the root', r2, root, ['r2', 'r1', 'root'], ['r2', 'r1']],
    ['no common base', r2, job('stranger'), [], []],
  ])('versionPath and stepVersions: %s', (_name, a, b, path, steps) => {
    const found = versionPath(a, b, byId);
    expect(ids(found)).toEqual(path);
    expect(ids(stepVersions(found))).toEqual(steps);
  });
});

describe('bundleFileName', () => {
  const t = (key: string, params?: Record<string, unknown>) => `${key}|${params?.title}|${params?.n}`;
  test.each([
    ['outputs', 0, 'job.outputsBundle|Part|0'],
    ['outputs', 3, 'job.outputsBundleVersion|Part|3'],
    ['flats', 0, 'pack.flatsBundle|Part|0'],
    ['flats', 2, 'pack.flatsBundleVersion|Part|2'],
  ])('%s of R%i', (kind, n, expected) => {
    expect(bundleFileName(t, kind, 'Part', { revision_no: n || null })).toBe(expected);
  });
});

describe('row merges', () => {
  test('isOlderRow compares instants; an unparsable time never counts as older', () => {
    expect(isOlderRow({ updated_at: '2026-01-01T01:00:00+01:00' }, { updated_at: T1 })).toBe(true);
    expect(isOlderRow({ updated_at: T1 }, { updated_at: T1 })).toBe(false);
    expect(isOlderRow({ updated_at: 'garbage' }, { updated_at: T1 })).toBe(false);
    expect(isOlderRow({ updated_at: T0 }, undefined)).toBe(false);
  });

  test('VERSION_SELECT lists the version columns', () => {
    expect(VERSION_SELECT).toBe(VERSION_COLUMNS.join(', '));
    expect(VERSION_SELECT.startsWith('id, revision_of, revision_no')).toBe(true);
  });

  test('mergeVersion overlays, ignores older rows and appends in revision order', () => {
    const list = [version(1), version(3)];
    expect(mergeVersion(list, version(1, { updated_at: T0 }))).toBe(list);
    expect(mergeVersion(list, version(1, { status: 'failed', updated_at: T2 }))[0]!.status).toBe('failed');
    expect(ids(mergeVersion(list, version(2)) as Job[])).toEqual(['r1', 'r2', 'r3']);
    expect(list).toHaveLength(2);
  });

  const listed = (): JobListItem[] => nestVersions([job('root'), job('other')], [pickVersionColumns(version(1)) as never]);

  test('nestVersions groups and sorts versions under their roots', () => {
    const items = nestVersions([job('root'), job('other')], [version(2), version(1), job('loose')]);
    expect(ids(items[0]!.versions)).toEqual(['r1', 'r2']);
    expect(items[1]!.versions).toEqual([]);
  });

  test.each([
    ['an older root update', job('root', { title: 'old', updated_at: T0 })],
    ['a version of an unknown root', version(2, { revision_of: 'nobody' })],
    ['an older version update', version(1, { status: 'failed', updated_at: T0 })],
  ])('mergeJobIntoList returns the same list for %s', (_name, row) => {
    const list = listed();
    expect(mergeJobIntoList(list, row)).toBe(list);
  });

  test('mergeJobIntoList: roots and versions', () => {
    const list = listed();
    const updated = mergeJobIntoList(list, job('root', { title: 'new', updated_at: T2 }))!;
    expect(updated[0]!.title).toBe('new');
    expect(updated[0]!.versions).toBe(list[0]!.versions);
    expect(mergeJobIntoList(list, job('fresh'))).toBeNull();
    expect(ids(mergeJobIntoList(list, job('fresh'), { inserted: true }))).toEqual(['fresh', 'root', 'other']);
    const withVersion = mergeJobIntoList(list, version(2, { result_summary: 'full row only' }))!;
    const merged = withVersion[0]!.versions[1]!;
    expect(Object.keys(merged).sort()).toEqual([...VERSION_COLUMNS].sort());
  });

  test('removeJobFromList takes out a root or a version, or returns the same list', () => {
    const list = listed();
    expect(ids(removeJobFromList(list, 'root'))).toEqual(['other']);
    expect(removeJobFromList(list, 'r1')[0]!.versions).toEqual([]);
    expect(removeJobFromList(list, 'nowhere')).toBe(list);
  });

  test('task merges keep the full row and return the same task when nothing changed', () => {
    const task: Task = { task: job('root'), versions: [version(1)] };
    expect(mergeJobIntoTask(task, job('root', { updated_at: T0 }))).toBe(task);
    expect(mergeJobIntoTask(task, job('elsewhere'))).toBe(task);
    expect(mergeJobIntoTask(task, version(1, { updated_at: T0 }))).toBe(task);
    expect(mergeJobIntoTask(task, job('root', { title: 'new', updated_at: T2 })).task.title).toBe('new');
    const added = mergeJobIntoTask(task, version(2, { result_summary: 'kept' }));
    expect(added.versions[1]!.result_summary).toBe('kept');
    expect(removeVersionFromTask(task, 'nowhere')).toBe(task);
    expect(removeVersionFromTask(added, 'r2').versions).toHaveLength(1);
  });
});
