// The agent's questions against the stand-in: rounds written by the simulated job worker,
// answered through the form, expiring, and settled into the history.
import { act, fireEvent, render, renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { SimulatedJobWorker, type JobScriptStep } from '../../standin/simulatedJobWorker';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession, Job } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { useJobChannel, useUserChannel } = await import('../state/feeds');
const { useJob } = await import('./jobQueries');
const { OpenQuestions, QuestionHistory } = await import('./OpenQuestions');
const { useCountdown } = await import('./useCountdown');
const { translator } = await import('../i18n/translator');

afterAll(() => backendClient.removeAllChannels());
beforeEach(async () => {
  showToast.mockClear();
  await translator.changeLanguage('en');
});

function JobQuestions({ id }: { id: string }) {
  useUserChannel();
  useJobChannel(id);
  const job = useJob(id).data;
  return job ? (
    <>
      <OpenQuestions job={job} />
      <QuestionHistory job={job} />
    </>
  ) : null;
}

/** A signed-in owner with a queued job on the page, its feed joined. */
async function openJob(fields: Partial<Job> = { status: 'queued' }) {
  const userId = await signInUser(backend);
  const { data } = await backendClient.auth.getSession();
  const { store, queryClient, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const job = seedJob(standin, userId, fields);
  const id = String(job.id);
  render(
    <Wrapper>
      <JobQuestions id={id} />
    </Wrapper>,
  );
  await waitFor(() => expect(standin.realtime.joinedTopics()).toEqual(expect.arrayContaining([`realtime:corvane:job:${id}`, `realtime:corvane:user:${userId}`])));
  return { id, queryClient };
}

const el = (id: string) => document.getElementById(id);
const checked = (id: string) => el(id)?.getAttribute('aria-checked');
const click = (id: string) => act(() => void fireEvent.click(el(id)!));
/** Types into a kit input the way the kit reports it. */
const type = (id: string, text: string) => act(() => void el(id)!.dispatchEvent(new CustomEvent('valueChange', { detail: text, bubbles: true })));
const storedRound = (jobId: string, round: number) => standin.db.rows('job_questions').find((row) => row.job_id === jobId && row.round === round);
const history = () => [...el('job-questions-history')?.querySelectorAll('dd') ?? []].map((dd) => dd.textContent);

const grade = { id: 'q1', question: 'Which grade?', options: [{ label: 'Q235' }, { label: 'Q345', detail: 'stronger' }], recommended: 1 };
const notes = { id: 'q2', question: 'Anything else?', if_unknown: 'no special notes' };

describe('answering rounds of questions', () => {
  test('two rounds in turn: each gets a fresh form, answers go in order, the history keeps them', async () => {
    const { id, queryClient } = await openJob();
    const script: JobScriptStep[] = [
      { kind: 'ask', questions: [grade, notes] },
      { kind: 'ask', questions: [{ id: 'q3', question: 'Bend radius?', options: [{ label: '1t' }, { label: '2t' }], recommended: 0 }] },
      { kind: 'succeed' },
    ];
    const run = new SimulatedJobWorker(standin, { script }).runNext();

    await waitFor(() => expect(el('job-question-q1')).not.toBeNull());
    expect(el('job-questions')!.textContent).toContain('The agent has 2 question(s); it continues once you answer.');
    expect(el('job-questions-remaining')!.textContent).toMatch(/^(10:00|9:5\d) left; anything unanswered then counts as unknown\.$/);
    expect(checked('job-question-q1-option-1')).toBe('true');
    expect(el('job-question-q1-option-1')!.textContent).toBe('Q345Recommendedstronger');
    // A question without options starts on its free text field and has no "other" choice.
    expect(el('job-question-q2-text')).not.toBeNull();
    expect(el('job-question-q2-other')).toBeNull();
    expect(el('job-question-q2')!.textContent).toContain('If unknown: no special notes');

    // Typed text for "other" survives picking an option and coming back.
    click('job-question-q1-other');
    type('job-question-q1-text', 'S355');
    click('job-question-q1-option-0');
    expect(el('job-question-q1-text')).toBeNull();
    click('job-question-q1-other');
    expect((el('job-question-q1-text') as HTMLElement & { value: string }).value).toBe('S355');
    // "Don't know" on the free-text question can be taken back, with the text typed so far.
    type('job-question-q2-text', '  per drawing  ');
    click('job-question-q2-unknown');
    expect(el('job-question-q2-text')).toBeNull();
    click('job-question-q2-other');
    expect((el('job-question-q2-text') as HTMLElement & { value: string }).value).toBe('  per drawing  ');
    expect(el('job-question-q2-other')).toBeNull();
    click('job-questions-submit');

    await waitFor(() => expect(storedRound(id, 1)?.status).toBe('answered'));
    expect(storedRound(id, 1)!.answers).toEqual([
      { id: 'q1', choice: null, text: 'S355' },
      { id: 'q2', choice: null, text: 'per drawing' },
    ]);
    await waitFor(() => expect(showToast).toHaveBeenCalledWith({ type: 'success', message: 'Sent; the agent continues' }));

    // The second round replaces the first with a form of its own.
    await waitFor(() => expect(el('job-question-q3')).not.toBeNull());
    expect(el('job-question-q1')).toBeNull();
    expect(checked('job-question-q3-option-0')).toBe('true');
    click('job-questions-skip');

    await act(() => run);
    expect(storedRound(id, 2)!.answers).toEqual([{ id: 'q3', choice: null, text: null }]);
    await waitFor(() => expect(queryClient.getQueryData<Job>(['job', id])?.status).toBe('succeeded'));
    expect(el('job-questions')).toBeNull();
    expect(history()).toEqual(['S355', 'per drawing', "Don't know"]);
  });

  test('questions whose ids are numbers or missing are answered with the ids as the worker wrote them', async () => {
    const { id } = await openJob();
    const questions = [{ id: 7, question: 'Which grade?', options: [{ label: 'Q235' }, { label: 'Q345' }], recommended: 0 }, { question: 'Anything else?' }];
    const run = new SimulatedJobWorker(standin, { script: [{ kind: 'ask', questions }, { kind: 'succeed' }] }).runNext();
    await waitFor(() => expect(el('job-question-7')).not.toBeNull());
    type('job-question--text', 'per drawing');
    click('job-questions-submit');
    await act(() => run);
    expect(storedRound(id, 1)!.answers).toEqual([
      { id: 7, choice: 0, text: null },
      { choice: null, text: 'per drawing' },
    ]);
    await waitFor(() => expect(history()).toEqual(['Q235', 'per drawing']));
  });

  test('Enter in a one-line answer sends the round as the submit button does', async () => {
    const { id } = await openJob();
    const run = new SimulatedJobWorker(standin, { script: [{ kind: 'ask', questions: [grade, notes] }, { kind: 'succeed' }] }).runNext();
    await waitFor(() => expect(el('job-question-q2-text')).not.toBeNull());
    click('job-question-q1-option-1');
    type('job-question-q2-text', 'deburr all edges');
    // A key being composed by an input method is no Enter of the user's yet.
    act(() => void fireEvent.keyDown(el('job-question-q2-text')!, { key: 'Enter', isComposing: true }));
    expect(storedRound(id, 1)!.status).toBe('open');
    act(() => void fireEvent.keyDown(el('job-question-q2-text')!, { key: 'Enter' }));
    await act(() => run);
    expect(storedRound(id, 1)!.answers).toEqual([
      { id: 'q1', choice: 1, text: null },
      { id: 'q2', choice: null, text: 'deburr all edges' },
    ]);
  });

  test('a failed send shows the error and keeps the choices; sending again goes through', async () => {
    const { id } = await openJob();
    const run = new SimulatedJobWorker(standin, { script: [{ kind: 'ask', questions: [grade] }, { kind: 'succeed' }] }).runNext();
    await waitFor(() => expect(el('job-question-q1')).not.toBeNull());
    click('job-question-q1-option-0');
    standin.faults.failOn(
      { area: 'rest', method: 'POST', path: 'rpc/answer_job_questions' },
      { status: 400, body: { code: '22023', message: 'this round of questions is no longer open', details: null, hint: null } },
    );
    click('job-questions-submit');

    await waitFor(() => expect(showToast).toHaveBeenCalledWith({ type: 'error', title: 'Something went wrong', message: 'this round of questions is no longer open' }));
    expect(checked('job-question-q1-option-0')).toBe('true');
    expect(storedRound(id, 1)!.status).toBe('open');

    click('job-questions-submit');
    await act(() => run);
    expect(storedRound(id, 1)!.answers).toEqual([{ id: 'q1', choice: 0, text: null }]);
  });

  test('a round that runs out of time gives way to the history as not answered', async () => {
    const { id, queryClient } = await openJob();
    const run = new SimulatedJobWorker(standin, { script: [{ kind: 'ask', questions: [grade, notes], waitMinutes: 10 }, { kind: 'succeed' }] }).runNext();
    await waitFor(() => expect(el('job-questions')).not.toBeNull());
    // The round runs out only once its card was seen: a round of a second or so could end
    // before a loaded machine has drawn it.
    const later = Date.now() + 11 * 60_000;
    const clock = vi.spyOn(Date, 'now').mockImplementation(() => later);
    try {
      await act(() => run);
    } finally {
      clock.mockRestore();
    }
    await waitFor(() => expect(el('job-questions')).toBeNull());
    await waitFor(() => expect(history()).toEqual(['Not answered (time ran out)', 'Not answered (time ran out)']));
    expect(storedRound(id, 1)!.status).toBe('expired');
    expect(queryClient.getQueryData<Job>(['job', id])?.waiting_until).toBeNull();
  });

  test.each([
    ['running', true],
    ['succeeded', false],
    ['cancelled', false],
  ] as const)('an open round of a %s job shows the form: %s', async (status, shown) => {
    const { id, queryClient } = await openJob({ status });
    standin.seed('job_questions', { job_id: id, round: 1, status: 'open', expires_at: new Date(Date.now() + 61_000).toISOString(), questions: [grade] });
    await waitFor(() => expect(queryClient.getQueryData(['job-questions', id])).toHaveLength(1));
    expect(el('job-questions') !== null).toBe(shown);
  });

  test('a cancelled round reads as ended before an answer', async () => {
    const { id } = await openJob({ status: 'cancelled' });
    standin.seed('job_questions', { job_id: id, round: 1, status: 'cancelled', expires_at: new Date().toISOString(), questions: [grade] });
    await waitFor(() => expect(history()).toEqual(['Job ended before an answer']));
  });
});

describe('the countdown', () => {
  test('counts down every second and stops at zero', () => {
    vi.useFakeTimers({ now: new Date('2026-01-01T00:00:00Z') });
    try {
      const { result } = renderHook(() => useCountdown('2026-01-01T00:00:02.500Z'));
      expect(result.current).toBe(2500);
      act(() => void vi.advanceTimersByTime(1000));
      expect(result.current).toBe(1500);
      act(() => void vi.advanceTimersByTime(5000));
      expect(result.current).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});
