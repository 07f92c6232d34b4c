// The marks controller over the stand-in: a check carried from R1 to R3 through an untouched
// R2, and what stops it (an own mark on the way, a changed flat), with nothing read in vain.
import { renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { samplePack, packText } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { Job } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { usePackMarks } = await import('./usePackMarks');
const { parsePack } = await import('./packDocument');
const { sessionAtom } = await import('../state/session');

let owner: string;
beforeEach(async () => {
  owner = await signInUser(backend);
});

function output(job: Row, name: string, bytes: string) {
  const path = `${job.id}/output/${name}`;
  standin.storage.put('job-artifacts', path, bytes);
  standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: bytes.length });
}

/** R1 ← R2 ← R3 of one task, each with the sample pack and its flats. */
function chain({ r2Mark, r2Flat = 'flat P-1', r2Pack = samplePack() }: { r2Mark?: boolean; r2Flat?: string; r2Pack?: Record<string, unknown> } = {}) {
  const task = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin' });
  const versions: Row[] = [];
  let base = task;
  for (const no of [1, 2, 3]) {
    const version = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', revision_of: task.id, revision_no: no, base_job_id: base.id });
    output(version, 'pack.json', packText(no === 2 ? r2Pack : samplePack()));
    output(version, 'flats/P-1.dxf', no === 2 ? r2Flat : 'flat P-1');
    output(version, 'flats/P-10.dxf', 'flat P-10');
    versions.push(version);
    base = version;
  }
  standin.seed('pack_reviews', { job_id: versions[0]!.id, part_id: 'P-1', checked: true, checked_at: '2026-01-01T08:00:00Z' });
  if (r2Mark !== undefined) standin.seed('pack_reviews', { job_id: versions[1]!.id, part_id: 'P-1', checked: r2Mark });
  return { task: task as unknown as Job, versions: versions as unknown as Job[] };
}

async function marksOf({ task, versions }: ReturnType<typeof chain>) {
  const { data } = await backend.backendClient.auth.getSession();
  const { store, wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as never);
  const pack = parsePack(packText(samplePack()));
  return renderHook(() => usePackMarks({ task, versions, job: versions[2]!, pack }), { wrapper });
}

describe('usePackMarks', () => {
  it('carries R1\'s check to R3 through an untouched R2', async () => {
    const { result } = await marksOf(chain());
    await waitFor(() => expect(result.current.pending).toBe(false));
    expect(result.current.of('P-1')).toEqual({ checked: true, own: null, at: null, carried: { fromNo: 1, at: '2026-01-01T08:00:00Z' } });
    expect(result.current.of('P-10')).toMatchObject({ checked: false, carried: null });
    expect(result.current).toMatchObject({ ready: true, failed: false, total: 2, checked: 1, editable: true });
  });

  it.each([
    ['an explicit false mark in R2', { r2Mark: false }],
    ['a flat that differs by one byte in R2', { r2Flat: 'flat P-1!' }],
    // Its parts list reads, but the pack reader refuses the document (a version written as text).
    ['an R2 whose pack cannot be read', { r2Pack: { ...samplePack(), version: '1' } }],
  ])('carries nothing past %s', async (_name, setup) => {
    const { result } = await marksOf(chain(setup));
    await waitFor(() => expect(result.current.pending).toBe(false));
    expect(result.current.of('P-1')).toMatchObject({ checked: false, carried: null });
    expect(result.current.failed).toBe(false);
  });

  it.each([
    ['no base holds a check', () => {}],
    ['the only check is on an id the shown pack does not hold', (first: string) => void standin.seed('pack_reviews', { job_id: first, part_id: 'X-9', checked: true })],
  ])('reads no files when %s', async (_name, arrange) => {
    const made = chain();
    standin.db.delete('pack_reviews', standin.db.rows('pack_reviews')[standin.db.rows('pack_reviews').length - 1]!);
    arrange(String(made.versions[0]!.id));
    const before = standin.calls('rest', 'job_artifacts').length;
    const { result } = await marksOf(made);
    await waitFor(() => expect(result.current.pending).toBe(false));
    expect(result.current.of('P-1')).toMatchObject({ checked: false, carried: null });
    expect(standin.calls('rest', 'job_artifacts').length).toBe(before);
  });
});
