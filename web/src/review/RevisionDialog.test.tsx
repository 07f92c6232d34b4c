// The revision dialog against the stand-in: a start by the drafts, a continue-the-rest start that
// reads no comments, a read that fails and is tried again, an agent switched off, and a start
// that fails with its text.
import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, onTestFinished, test, vi } from 'vitest';
import { jobsBackend, seedFile, seedJob } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { default: RevisionDialog } = await import('./RevisionDialog');
const { translator } = await import('../i18n/translator');
type Job = import('../data/records').Job;

const asJob = (row: unknown) => row as Job;
const el = (id: string) => document.getElementById(id);
const startButton = () => el('revision-start') as HTMLElement & { disabled: boolean };
const AGENT = { id: 'tobin', name: { en: 'Pack' }, sort_order: 1, default_effort: 'high', efforts: ['medium', 'high'], input_extensions: ['.dxf'] };

let owner: string;
let session: AuthSession;
let task: Job;
let r1: Job;
let users = 0;

beforeAll(() => void standin.seed('builtin_agents', [AGENT]));
beforeEach(async () => {
  await translator.changeLanguage('en');
  const email = `dialog${++users}@example.test`;
  owner = standin.createUser({ email, password: 'dialog-password', admin: false }).id;
  const { data } = await backendClient.auth.signInWithPassword({ email, password: 'dialog-password' });
  session = data.session as unknown as AuthSession;
  task = asJob(seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', last_revision_no: 1, options: { locale: 'en' } }));
  r1 = asJob(seedJob(standin, owner, { revision_of: task.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', options: { locale: 'en', effort: 'medium' } }));
  seedFile(standin, r1.id, `${r1.id}/output/pack.json`, { kind: 'output', name: 'pack.json' });
});
afterEach(() => {
  standin.faults.clear();
  standin.db.update('builtin_agents', standin.db.find('builtin_agents', 'id', 'tobin')!, { enabled: true });
  showToast.mockClear();
  vi.restoreAllMocks();
});

const taskComments = () => standin.db.rows('job_comments').filter((row) => row.task_id === task.id);

function seedDraft(body: string, anchor: unknown) {
  standin.seed('job_comments', { id: crypto.randomUUID(), task_id: task.id, job_id: r1.id, body, anchor, files: [] });
}

function open(props: { parts?: { id: string }[] } = {}) {
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, session);
  const onClose = vi.fn();
  const onStarted = vi.fn();
  render(
    <Wrapper>
      <RevisionDialog task={task} versions={[r1]} onClose={onClose} onStarted={onStarted} {...props} />
    </Wrapper>,
  );
  return { onClose, onStarted };
}

test('a start by the drafts: what it sends, and R2 made', async () => {
  seedDraft('Bend radius too small', { kind: 'part', view: 'flat', target: 'part:P-1', label: 'P-1' });
  seedDraft('Use 2 mm everywhere', null);
  const { onClose, onStarted } = open();
  await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
  expect(el('revision-dialog-title')!.textContent).toBe('Revision R2');
  expect(el('revision-from')!.textContent).toBe('Revises R1 by the comments (2)');
  expect(el('revision-parts')!.textContent).toBe('P-1');
  expect(el('revision-whole')).not.toBeNull();
  expect(el('revision-worker-name')!.textContent).toBe('Any available worker');
  expect(el('revision-no-worker')!.textContent).toContain('R2 waits in the queue');
  await act(async () => void fireEvent.click(startButton()));
  await waitFor(() => expect(onStarted).toHaveBeenCalled());
  const r2 = onStarted.mock.calls[0]![0] as Job;
  expect(r2).toMatchObject({ revision_no: 2, status: 'queued' });
  expect((standin.db.find('jobs', 'id', r2.id)!.options as { effort: string }).effort).toBe('medium');
  expect(onClose).toHaveBeenCalled();
  expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: 'R2 made, and queued' }));
  expect(taskComments().map((row) => row.submitted_in)).toEqual([r2.id, r2.id]);
});

test('continuing the rest reads no comments and lists the parts', async () => {
  seedDraft('Not carried', null);
  // A read of the comments would fail the dialog's reads.
  standin.faults.failOn({ area: 'rest', path: 'job_comments' }, { status: 500, body: { code: 'XX000', details: null, hint: null, message: 'read' } });
  const { onStarted } = open({ parts: [{ id: 'P-3' }, { id: 'P-4' }] });
  await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
  expect(el('revision-from')!.textContent).toBe('Revises R1: the parts not finished yet');
  expect([...el('revision-parts')!.children].map((item) => item.textContent)).toEqual(['P-3', 'P-4']);
  expect(el('revision-read-error')).toBeNull();
  standin.faults.clear();
  await act(async () => void fireEvent.click(startButton()));
  await waitFor(() => expect(onStarted).toHaveBeenCalled());
  expect(taskComments()[0]!.submitted_in).toBeFalsy();
});

test('a shared worker that revises the agent counts: no warning that the revision waits, and it is no target', async () => {
  seedDraft('Use 2 mm everywhere', null);
  const [shared] = standin.seed('workers', { id: crypto.randomUUID(), owner_id: null, name: 'shop floor', engines: ['codex'], capabilities: { builtin_agents: ['tobin'], redo_agents: ['tobin'] }, last_heartbeat_at: new Date().toISOString() });
  try {
    open();
    await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
    expect(el('revision-worker-name')!.textContent).toBe('Any available worker');
    expect(el('revision-no-worker')).toBeNull();
  } finally {
    standin.db.delete('workers', shared!);
  }
});

test('a failed read stops the start until Retry reads it again', async () => {
  seedDraft('Use 2 mm everywhere', null);
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  standin.faults.failOn({ area: 'rest', path: 'builtin_agents' }, { status: 500, body: { code: 'XX000', details: null, hint: null, message: 'agents down' } });
  open();
  await waitFor(() => expect(el('revision-read-error')?.textContent).toContain("Couldn't read what the revision needs"));
  expect(startButton().disabled).toBe(true);
  await waitFor(() => expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^A read the revision needs failed: .*agents down/)));
  standin.faults.clear();
  await act(async () => void fireEvent.click(el('revision-retry')!));
  await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
  expect(el('revision-read-error')).toBeNull();
});

describe('what keeps it from starting', () => {
  test('an agent switched off, for a user who is no administrator', async () => {
    seedDraft('Use 2 mm everywhere', null);
    standin.db.update('builtin_agents', standin.db.find('builtin_agents', 'id', 'tobin')!, { enabled: false });
    open();
    await waitFor(() => expect(el('revision-blocked')?.textContent).toBe('An admin has turned this agent off: it takes no revisions now'));
    expect(startButton().disabled).toBe(true);
  });

  test('no drafts', async () => {
    open();
    await waitFor(() => expect(el('revision-blocked')?.textContent).toBe('No comments to submit'));
    expect(startButton().disabled).toBe(true);
  });
});

test('a start that fails says why, and the dialog stays', async () => {
  seedDraft('Use 2 mm everywhere', null);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  standin.faults.failOn({ area: 'rest', path: 'rpc/submit_revision' }, { status: 400, body: { code: '22023', details: null, hint: null, message: 'the chosen worker no longer exists' } });
  const { onClose, onStarted } = open();
  await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
  await act(async () => void fireEvent.click(startButton()));
  await waitFor(() => expect(el('revision-error')).not.toBeNull());
  expect(el('revision-error')!.textContent).toBe(
    "The revision didn't start: The chosen worker can no longer take this revision (removed, too old a version, or no longer running this engine). The workers have been read again: check, then start again",
  );
  expect(onStarted).not.toHaveBeenCalled();
  expect(onClose).not.toHaveBeenCalled();
  await waitFor(() => expect(startButton().disabled).toBe(false), { timeout: 5000 });
});

test('the dialog comes and goes with the motion of the kit modals, its backdrop with it', async () => {
  // jsdom animates nothing: each call is noted with the element's role, and finishes at once.
  const calls: [string, Keyframe[], KeyframeAnimationOptions][] = [];
  const role = (element: Element) => (element.id === 'revision-dialog' || element.localName === 'dialog' ? 'dialog' : 'backdrop');
  Object.defineProperty(Element.prototype, 'animate', {
    configurable: true,
    value(this: Element, keyframes: Keyframe[], options: KeyframeAnimationOptions) {
      const { pseudoElement, ...rest } = options;
      calls.push([pseudoElement ? 'backdrop' : role(this), keyframes, rest]);
      return { finished: Promise.resolve(), cancel: () => undefined } as unknown as Animation;
    },
  });
  onTestFinished(() => void delete (Element.prototype as Partial<Element>).animate);
  const { animateModalClose, animateModalOpen } = await import('../ui/motion');
  const modal = document.createElement('div');
  modal.attachShadow({ mode: 'open' }).append(document.createElement('dialog'));
  await animateModalOpen(modal);
  await animateModalClose(modal);
  const kit = calls.splice(0);

  const { onClose } = open();
  await waitFor(() => expect(calls).toHaveLength(2));
  await act(async () => void fireEvent.click(el('revision-cancel')!));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(calls).toEqual(kit);
});
