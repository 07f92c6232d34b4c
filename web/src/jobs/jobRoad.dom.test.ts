// The road of a job end to end against the stand-in: created with two files, run by the
// simulated worker, followed through the change feeds, answered, and downloaded as one ZIP.
import { renderHook, waitFor } from '@testing-library/react';
import { unzipSync } from 'fflate';
import { afterAll, expect, it, vi } from 'vitest';
import { SimulatedJobWorker } from '../../standin/simulatedJobWorker';
import { installFakeHost } from '../../tests/fakeHost';
import { jobsBackend, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import { zipDirectory } from '../../tests/zipDirectory';
import type { AuthSession, Job, JobArtifact, JobEvent, JobQuestion } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

// The desktop, whose download folder keeps what is written to it.
const written = new Map<string, Uint8Array>();
installFakeHost(window, {
  answers: {
    'fs.write_file': (bytes: Uint8Array, headers: Record<string, string>) => {
      written.set(decodeURIComponent(headers['x-path']!), new Uint8Array(bytes));
      return null;
    },
  },
});

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { useJobChannel, useUserChannel } = await import('../state/feeds');
const { createJobAtom } = await import('./createJob');
const { answerQuestionsAtom } = await import('./jobActions');
const { useJob, useJobArtifacts, useJobEvents, useJobQuestions } = await import('./jobQueries');
const { downloadBundleAtom } = await import('./outputBundle');
const { bundleFileName } = await import('../data/jobModel');
const { translator } = await import('../i18n/translator');

afterAll(() => backendClient.removeAllChannels());

it('runs a job from its creation to "Download all"', async () => {
  await signInUser(backend);
  const { data } = await backendClient.auth.getSession();
  const { store, queryClient, wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);

  const bytes = (text: string) => new TextEncoder().encode(text);
  const job = await store.get(createJobAtom).mutateAsync({
    title: 'Bracket',
    instructions: '',
    engine: null,
    targetWorkerId: null,
    builtinAgent: 'tobin',
    options: { ask_wait_minutes: 10 },
    priority: 0,
    files: [
      { name: 'bracket.dxf', type: 'image/vnd.dxf', size: 4, bytes: bytes('0\nSE') },
      { name: 'notes.txt', type: 'text/plain', size: 5, bytes: bytes('thick') },
    ],
    submit: true,
  });
  expect(job.status).toBe('queued');

  const { result } = renderHook(
    () => {
      useUserChannel();
      useJobChannel(job.id);
      return { job: useJob(job.id), events: useJobEvents(job.id), files: useJobArtifacts(job.id), rounds: useJobQuestions(job.id) };
    },
    { wrapper },
  );
  await waitFor(() => expect(standin.realtime.joinedTopics()).toContain(`realtime:corvane:job:${job.id}`));
  await waitFor(() => expect(result.current.files.data).toHaveLength(2));

  const worker = new SimulatedJobWorker(standin, {
    stepMs: 5,
    script: [
      { kind: 'event', event: 'progress', message: 'Downloaded 2 input file(s)', payload: { code: 'inputs_downloaded', count: 2, files: 'bracket.dxf, notes.txt' } },
      { kind: 'ask', questions: [{ id: 'q1', question: 'Which thickness?', options: [{ label: '2 mm' }, { label: '3 mm' }], recommended: 0 }] },
      { kind: 'output', name: 'pack.json', bytes: '{"version":1}', mimeType: 'application/json' },
      { kind: 'output', name: 'flats/part.dxf', bytes: '0\nEOF' },
      { kind: 'output', name: 'pack.json', bytes: '{"version":1,"again":true}', mimeType: 'application/json' },
      { kind: 'event', event: 'progress', message: 'Uploaded 3 output file(s)', payload: { code: 'outputs_uploaded', count: 3 } },
      { kind: 'succeed', summary: 'Pack ready.' },
    ],
  });
  const run = worker.runNext();

  // The question round arrives through the feed; the job shows as waiting.
  await waitFor(() => expect(result.current.rounds.data?.[0]?.status).toBe('open'));
  await waitFor(() => expect(result.current.job.data?.waiting_until).not.toBeNull());
  const round = result.current.rounds.data![0]! as JobQuestion;
  await store.get(answerQuestionsAtom).mutateAsync({ id: round.id, answers: [{ id: 'q1', choice: 1, text: null }] });
  expect(queryClient.getQueryData<Job>(['job', job.id])?.waiting_until).toBeNull();

  await run;
  await waitFor(() => expect(result.current.job.data?.status).toBe('succeeded'));
  await waitFor(() => expect(result.current.events.data?.map((e: JobEvent) => e.payload?.code ?? e.message)).toEqual([
    'claimed',
    'running',
    'inputs_downloaded',
    'outputs_uploaded',
    'succeeded',
  ]));
  await waitFor(() => expect(result.current.files.data).toHaveLength(5));
  expect(standin.db.find('job_questions', 'id', round.id)).toMatchObject({ status: 'answered', answers: [{ id: 'q1', choice: 1, text: null }] });

  const outputs = (result.current.files.data as JobArtifact[]).filter((file) => file.kind === 'output');
  const fileName = bundleFileName(translator.getFixedT('en'), 'outputs', 'Bracket', result.current.job.data!);
  const path = await store.get(downloadBundleAtom).mutateAsync({ fileName, artifacts: outputs });
  expect(path).toBe('/home/user/Downloads/Bracket outputs.zip');
  const zip = written.get(path!)!;
  expect(zipDirectory(zip).map((entry) => [entry.path, entry.method])).toEqual([
    ['pack.json', 8],
    ['flats/part.dxf', 8],
    ['pack (2).json', 8],
  ]);
  const text = (entry: Uint8Array | undefined) => new TextDecoder().decode(entry);
  const unpacked = unzipSync(zip);
  expect(text(unpacked['pack.json'])).toBe('{"version":1}');
  expect(text(unpacked['pack (2).json'])).toBe('{"version":1,"again":true}');
  expect(text(unpacked['flats/part.dxf'])).toBe('0\nEOF');
  expect(standin.misuses).toEqual([]);
});
