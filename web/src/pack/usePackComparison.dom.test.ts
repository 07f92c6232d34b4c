// The compare model over the stand-in when the compared pair changes under it: the path between
// the two versions grows, and the compare must read the new version rather than wait for ever.
import { renderHook, waitFor } from '@testing-library/react';
import { afterAll, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { packVersions } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { Job } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin, backendClient } = backend;
const { usePackComparison } = await import('./usePackComparison');
const { sessionAtom } = await import('../state/session');

afterAll(() => backendClient.removeAllChannels());

function outputs(job: Row, files: Record<string, string>) {
  for (const [name, text] of Object.entries(files)) {
    const path = `${job.id}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
}

it('compares R2 with R0 once R2 is picked in place of R1', async () => {
  const owner = await signInUser(backend);
  const files = packVersions();
  const fields = { status: 'succeeded', builtin_agent: 'tobin', title: 'Frame' };
  const task = seedJob(standin, owner, fields) as unknown as Job;
  const r1 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 1, revision_kind: 'manual', base_job_id: task.id }) as unknown as Job;
  const r2 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 2, revision_kind: 'agent', base_job_id: r1.id }) as unknown as Job;
  outputs(task as unknown as Row, files.r0);
  outputs(r1 as unknown as Row, files.r1);
  outputs(r2 as unknown as Row, files.r2);
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as never);

  const { result, rerender } = renderHook((newer: Job) => usePackComparison({ task, versions: [r1, r2], older: task, newer }), { wrapper, initialProps: r1 });
  await waitFor(() => expect(result.current.comparison.kind).toBe('ready'));
  rerender(r2);
  await waitFor(() => expect(result.current.comparison).toMatchObject({ kind: 'ready', b: { job: { id: r2.id } } }));
});
