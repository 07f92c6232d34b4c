// The result of an agent revision over the report the simulated worker wrote: the replies, the
// comments it did not reach and putting them back, the worker's warnings, and reports that
// are missing, unreadable or cannot be read.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { jobsBackend, nextId, seedFile, seedJob, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { startAgentRevision } = await import('./agentRevision');
const { SimulatedJobWorker } = await import('../../standin/simulatedJobWorker');
const { revisionScript } = await import('../../standin/revisionScript');
const { default: RevisionResult } = await import('./RevisionResult');
const { translator } = await import('../i18n/translator');
type Job = import('../data/records').Job;
type ReviewComment = import('./model').ReviewComment;

const BUCKET = 'job-artifacts';
const asJob = (row: unknown) => row as Job;
const jobRow = (id: string) => asJob(standin.db.find('jobs', 'id', id));
const el = (id: string) => document.getElementById(id);

let owner: string;
let task: Job;
let r1: Job;

beforeEach(async () => {
  standin.faults.clear();
  await translator.changeLanguage('en');
  owner = await signInUser(backend);
  task = asJob(seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', last_revision_no: 1, options: { locale: 'en' } }));
  r1 = asJob(seedJob(standin, owner, { revision_of: task.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', options: { locale: 'en' } }));
  standin.db.update('jobs', standin.db.find('jobs', 'id', task.id)!, { current_version_id: r1.id });
  seedFile(standin, r1.id, `${r1.id}/output/pack.json`, { kind: 'output', name: 'pack.json' }, JSON.stringify({ parts: [{ id: 'P-1' }, { id: 'P-2' }] }));
});
afterEach(() => vi.restoreAllMocks());

async function show(shown: Job) {
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const versions = standin.db.rows('jobs').filter((job) => job.revision_of === task.id).map(asJob);
  render(
    <Wrapper>
      <RevisionResult task={task} versions={versions} shown={shown} />
    </Wrapper>,
  );
}

/** R2 revised by the three drafts; the simulated worker reaches all but the last. */
async function revised(): Promise<{ r2: Job; drafts: ReviewComment[] }> {
  const drafts = [
    { body: 'Bend radius too small', anchor: { kind: 'part', view: 'flat', target: 'part:P-1', label: 'P-1' } },
    { body: 'Use 2 mm everywhere', anchor: null },
    { body: 'Hole too close to the edge', anchor: { kind: 'part', view: 'drawing', target: 'part:P-2', label: 'P-2' } },
  ].map((fields) => standin.seed('job_comments', { id: crypto.randomUUID(), task_id: task.id, job_id: r1.id, files: [], ...fields })[0] as unknown as ReviewComment);
  const { testQueryClient } = await import('../../tests/jobsBackend');
  const version = await startAgentRevision(testQueryClient(), { task, base: r1, comments: drafts, effort: 'medium', targetWorkerId: null });
  await new SimulatedJobWorker(standin, { script: (job) => revisionScript(standin, job) }).runNext();
  return { r2: jobRow(version.id), drafts };
}

test('the replies, the comment not reached put back once, and the warning', async () => {
  const { r2 } = await revised();
  expect(r2.status).toBe('succeeded');
  await show(r2);
  await waitFor(() => expect(el('revision-comments')).not.toBeNull());
  const items = [...el('revision-comments')!.children] as HTMLElement[];
  expect(items.map((item) => item.querySelector('[data-status]')?.getAttribute('data-status'))).toEqual(['done', 'partial', 'none']);
  // A part comment's reply names no declared changes; the whole-job comment's does.
  expect(items[0]!.querySelector('.rk-answer__declared')).toBeNull();
  expect(items[1]!.querySelector('.rk-answer__declared')?.textContent).toMatch(/^Declared changes: /);
  expect(items[2]!.querySelector('[data-status="not-reached"]')?.textContent).toBe('Not reached');
  expect(el('revision-not-reached')!.textContent).toContain('Comment 3 · Part P-2 · Drawing');
  expect(el('revision-warnings')!.querySelector('[data-code="simulated_revision"]')?.textContent).toBe(
    "The local trial's simulated agent made this revision: its replies say what it changed and what it did not.",
  );

  const button = () => el('revision-put-back') as HTMLElement & { disabled: boolean };
  await waitFor(() => expect(button().disabled).toBe(false));
  expect(button().textContent).toBe('Put back to drafts');
  await act(async () => void fireEvent.click(button()));
  await waitFor(() => expect(button().textContent).toBe('Back in drafts'));
  expect(button().disabled).toBe(true);
  const copies = standin.db.rows('job_comments').filter((row) => row.submitted_in === null);
  expect(copies.map((row) => row.body)).toEqual(['Hole too close to the edge']);
  expect(el('revision-put-back-said')!.textContent).toBe(`1 comment(s) are drafts again, on R${jobRow(String(copies[0]!.job_id)).revision_no}: open Review to change and submit them`);
});

test('a draft made before the revision ended is no put-back copy, and a copy since submitted leaves no note', async () => {
  const { r2, drafts } = await revised();
  const copy = { task_id: task.id, job_id: r2.id, body: drafts[2]!.body, anchor: drafts[2]!.anchor, files: [] };
  standin.seed('job_comments', { id: nextId(), ...copy, created_at: new Date(Date.parse(r2.finished_at!) - 1000).toISOString() });
  await show(r2);
  const button = () => el('revision-put-back') as HTMLElement & { disabled: boolean };
  await waitFor(() => expect(button().disabled).toBe(false));
  expect(button().textContent).toBe('Put back to drafts');

  standin.seed('job_comments', { id: nextId(), ...copy, submitted_in: nextId(), created_at: new Date(Date.parse(r2.finished_at!) + 1000).toISOString() });
  document.body.innerHTML = '';
  await show(r2);
  await waitFor(() => expect(button().textContent).toBe('Back in drafts'));
  expect(el('revision-put-back-said')).toBeNull();
});

test('put-back drafts all written on the root are said to be on R0', async () => {
  const { r2, drafts } = await revised();
  const copy = { task_id: task.id, job_id: task.id, body: drafts[2]!.body, anchor: drafts[2]!.anchor, files: [] };
  standin.seed('job_comments', { id: nextId(), ...copy, created_at: new Date(Date.parse(r2.finished_at!) + 1000).toISOString() });
  await show(r2);
  await waitFor(() => expect((el('revision-put-back') as HTMLElement).textContent).toBe('Back in drafts'));
  expect(el('revision-put-back-said')!.textContent).toBe('1 comment(s) are drafts again, on R0: open Review to change and submit them');
});

describe('a report that cannot be shown', () => {
  const version = (fields: Partial<Job> = {}) =>
    asJob(seedJob(standin, owner, { revision_of: task.id, revision_no: 2, revision_kind: 'agent', status: 'succeeded', ...fields }));
  const report = (job: Job, text: string) => seedFile(standin, job.id, `${job.id}/output/revision.json`, { kind: 'output', name: 'revision.json' }, text);

  test('none: nothing is shown', async () => {
    const r2 = version();
    await show(r2);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(document.body.textContent).toBe('');
  });

  test('unreadable: said without Retry', async () => {
    const r2 = version();
    report(r2, '{"replies": [');
    await show(r2);
    await waitFor(() => expect(el('revision-unread')?.textContent).toBe("This revision's record couldn't be read"));
    expect(el('revision-unread-retry')).toBeNull();
  });

  test('a failed read offers Retry, which reads it again', async () => {
    const r2 = version({ options: { redo: { comments: [{ id: 'c1', text: 'Bend', target: null }] } } } as Partial<Job>);
    report(r2, `\uFEFF${JSON.stringify({ replies: [{ comment: 'c1', status: 'done', text: '<b>ok</b>' }] })}`);
    standin.faults.failOn({ area: 'storage' }, { status: 500, body: { statusCode: '500', error: 'internal', message: 'down' } });
    await show(r2);
    await waitFor(() => expect(el('revision-unread-retry')).not.toBeNull());
    standin.faults.clear();
    await act(async () => void fireEvent.click(el('revision-unread-retry')!));
    // The agent's text stays text: no element is made from it.
    await waitFor(() => expect(screen.getByText('<b>ok</b>', { exact: false })).not.toBeNull());
    expect(el('revision-comments')!.querySelector('b')).toBeNull();
  });
});
