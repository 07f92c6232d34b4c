// The review panel against the stand-in: drafts written, edited, attached to and removed, too
// many files refused, the submit block, an older version shown, and closing with unsaved text.
import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
const confirmDialog = vi.fn<(...args: string[]) => Promise<boolean>>();
vi.mock('../ui/confirmDialog', () => ({ confirmDialog }));

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { resetGuards } = await import('../platform/unsavedGuard');
const { default: ReviewPanel } = await import('./ReviewPanel');
const { translator } = await import('../i18n/translator');
type Job = import('../data/records').Job;
type CommentRequest = import('./model').CommentRequest;

const asJob = (row: unknown) => row as Job;
const el = (id: string) => document.getElementById(id);
const $ = (selector: string) => document.querySelector<HTMLElement>(selector);
const disabled = (id: string) => (el(id) as HTMLElement & { disabled: boolean }).disabled;
const type = (id: string, value: string) => act(() => void fireEvent.change(el(id)!, { target: { value } }));
const click = async (target: HTMLElement) => act(async () => void fireEvent.click(target));

let task: Job;
let r1: Job;

beforeEach(async () => {
  await translator.changeLanguage('en');
  const owner = await signInUser(backend);
  task = asJob(seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', last_revision_no: 1, options: { locale: 'en' } }));
  r1 = asJob(seedJob(standin, owner, { revision_of: task.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin' }));
});
afterEach(() => {
  resetGuards();
  showToast.mockClear();
  confirmDialog.mockReset();
  vi.restoreAllMocks();
});

const rows = () => standin.db.rows('job_comments').filter((row) => row.task_id === task.id);

async function open(props: { versions?: Job[]; shown?: Job; asked?: CommentRequest | null } = {}) {
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const onClose = vi.fn();
  const onSubmit = vi.fn();
  const onAskedDone = vi.fn();
  const versions = props.versions ?? [r1];
  const router = createMemoryRouter(
    [{ path: '/', element: <ReviewPanel task={task} versions={versions} shown={props.shown ?? r1} asked={props.asked ?? null} onClose={onClose} onSubmit={onSubmit} onAskedDone={onAskedDone} /> }],
    { initialEntries: ['/'] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  await waitFor(() => expect(el('review-empty') ?? el('review-drafts') ?? el('review-read-error')).not.toBeNull());
  return { onClose, onSubmit, onAskedDone };
}

test('a draft written, edited, submitted and deleted', async () => {
  const { onSubmit } = await open();
  await click(el('review-add-whole')!);
  type('review-new-body', '  Use 2 mm everywhere  ');
  await click(el('review-new-save')!);
  await waitFor(() => expect(el('review-drafts')?.children).toHaveLength(1));
  expect(rows().map((row) => [row.body, row.job_id, row.anchor])).toEqual([['Use 2 mm everywhere', r1.id, null]]);
  expect(el('review-scope')!.textContent).toContain('whole-job');

  await click($('.rk-comment-edit')!);
  const edit = $('[id$="-body"]') as HTMLTextAreaElement;
  type(edit.id, 'Use 3 mm everywhere');
  await click(el(edit.id.replace(/-body$/, '-save'))!);
  await waitFor(() => expect($('.rk-review-comment__body')?.textContent).toBe('Use 3 mm everywhere'));
  expect(rows()[0]!.body).toBe('Use 3 mm everywhere');

  await waitFor(() => expect(disabled('review-submit')).toBe(false));
  expect(el('review-submit')!.textContent).toBe('Submit comments (1) as R2');
  await click(el('review-submit')!);
  expect(onSubmit).toHaveBeenCalledWith([expect.objectContaining({ body: 'Use 3 mm everywhere' })]);

  confirmDialog.mockResolvedValueOnce(true);
  await click($('.rk-comment-delete')!);
  await waitFor(() => expect(rows()).toEqual([]));
  expect(confirmDialog).toHaveBeenCalledWith('Delete comment 1', 'Comment 1 and its files will be deleted.', 'Delete', 'Cancel');
  await waitFor(() => expect(el('review-empty')).not.toBeNull());
});

test('a file taken off a draft', async () => {
  const id = crypto.randomUUID();
  const path = `${task.id}/review/${id}/f1-photo.png`;
  standin.storage.put('job-artifacts', path, 'png', 'image/png');
  standin.seed('job_comments', { id, task_id: task.id, job_id: r1.id, body: 'Bend', anchor: null, files: [{ path, name: 'photo.png' }] });
  await open();
  expect($('.rk-review-files')?.textContent).toContain('photo.png');
  await click($('.rk-comment-remove-file')!);
  // The row is written before the file is removed: the action ends with both done.
  await waitFor(() => {
    expect(rows()[0]!.files).toEqual([]);
    expect(standin.storage.paths('job-artifacts')).not.toContain(path);
  });
});

test('picking 12 files for an empty comment says there is room for 10, and uploads nothing', async () => {
  standin.seed('job_comments', { id: crypto.randomUUID(), task_id: task.id, job_id: r1.id, body: 'Bend', anchor: null, files: [] });
  await open();
  const files = Array.from({ length: 12 }, (_, i) => new File(['x'], `f${i}.txt`));
  await act(async () => void fireEvent.change($('.rk-comment-files')!, { target: { files } }));
  expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', message: 'A comment takes at most 10 files: this one can take 10 more' }));
  expect(standin.storage.paths('job-artifacts').filter((path) => path.startsWith(`${task.id}/review/`))).toEqual([]);
  expect(rows()[0]!.files).toEqual([]);
});

test('with a running version the submit button is blocked and says why', async () => {
  for (const body of ['One', 'Two']) standin.seed('job_comments', { id: crypto.randomUUID(), task_id: task.id, job_id: r1.id, body, anchor: null, files: [] });
  const r2 = asJob(seedJob(standin, task.owner_id, { revision_of: task.id, revision_no: 2, revision_kind: 'agent', status: 'running', builtin_agent: 'tobin' }));
  await open({ versions: [r1, r2] });
  await waitFor(() => expect(el('review-drafts')?.children).toHaveLength(2));
  expect(disabled('review-submit')).toBe(true);
  expect(el('review-blocked')!.textContent).toBe('Working on R2: finish or cancel it first');
  expect(el('review-submit')!.getAttribute('title')).toBe('Working on R2: finish or cancel it first');
});

describe('an older version shown', () => {
  test('the asked comment cannot be saved there, while a whole-job comment goes on the current version', async () => {
    const r2 = asJob(seedJob(standin, task.owner_id, { revision_of: task.id, revision_no: 2, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin' }));
    standin.seed('job_comments', { id: crypto.randomUUID(), task_id: task.id, job_id: r1.id, body: 'Old draft', anchor: null, files: [] });
    await open({ versions: [r1, r2], shown: r1, asked: { anchor: { kind: 'part', view: 'flat', target: 'part:P-1', label: 'P-1' }, seq: 1 } });
    expect(el('review-not-current')!.textContent).toBe('R2 is now the current version: new comments are written on it');
    expect(el('review-asked-not-current')!.textContent).toBe('R1 is no longer the current version: this comment cannot be saved');
    type('review-anchored-body', 'Bend radius');
    expect(disabled('review-anchored-save')).toBe(true);
    await waitFor(() => expect($('#review-drafts .rk-review-tag')?.textContent).toBe('Written on R1'));

    await click(el('review-add-whole')!);
    type('review-new-body', 'Whole');
    await click(el('review-new-save')!);
    await waitFor(() => expect(rows().find((row) => row.body === 'Whole')?.job_id).toBe(r2.id));
  });
});

test('closing with typed text asks first; Back keeps the panel', async () => {
  const { onClose } = await open();
  await click(el('review-add-whole')!);
  type('review-new-body', 'Not saved');
  confirmDialog.mockResolvedValueOnce(false);
  await click(el('review-close')!);
  expect(confirmDialog).toHaveBeenCalledWith('Discard comment', 'Discard the comment that is not saved yet?', 'Discard comment', 'Back');
  expect(onClose).not.toHaveBeenCalled();
  expect(el('review-new-body')).not.toBeNull();
  confirmDialog.mockResolvedValueOnce(true);
  await click(el('review-close')!);
  await waitFor(() => expect(onClose).toHaveBeenCalled());
});

test('comments that cannot be read show the failure with a retry, never "no comments"; the retry shows them', async () => {
  standin.seed('job_comments', { task_id: task.id, job_id: r1.id, body: 'Bend', anchor: null });
  standin.faults.failOn({ area: 'rest', method: 'GET', path: 'job_comments' }, { status: 503, body: { message: 'upstream unavailable' } });
  await open();
  expect(el('review-read-error')!.textContent).toContain('upstream unavailable');
  expect(el('review-empty')).toBeNull();
  await click(el('review-read-error-retry')!);
  await waitFor(() => expect($('.rk-review-comment__body')?.textContent).toBe('Bend'));
});
