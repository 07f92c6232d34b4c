// The named scripts, each run by the simulated job worker against the stand-in to its end: the
// rows it leaves, its events in order with codes the page has texts for, a question round that
// holds the run until it is answered, outputs that open, a failure with its code, and a cancel
// that stops the writes.
import type { SupabaseClient } from '@supabase/supabase-js';
import { strFromU8, unzipSync } from 'fflate';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { STRINGS_EN } from '../src/i18n/strings/en';
import type { Row } from './db';
import { FAILURE, LIVE_ROAD_ARCHIVE, LIVE_ROAD_QUESTIONS, failingScript, liveRoadScript, longRunningScript } from './jobScripts';
import { startStandin, type Standin } from './server';
import { SimulatedJobWorker } from './simulatedJobWorker';
import { eventually, signedIn } from './testing';

let standin: Standin;
let client: SupabaseClient;
let userId: string;

beforeAll(async () => {
  standin = await startStandin();
  ({ client, userId } = await signedIn(standin));
});
afterAll(() => standin.close());
// Each test queues one job and its worker takes the oldest: none may be left from before.
beforeEach(() => {
  for (const row of standin.db.rows('jobs').filter((r) => r.status === 'queued')) standin.db.update('jobs', row, { status: 'cancelled' });
});

const queued = () => standin.seed('jobs', { owner_id: userId, title: 'Bracket', status: 'queued' })[0]!;
const stored = (job: Row) => standin.db.find('jobs', 'id', job.id)!;
const eventsOf = (job: Row) => standin.db.rows('job_events').filter((event) => event.job_id === job.id);
const payloadOf = (event: Row) => (event.payload ?? {}) as Row;
/** Each event as its code, or its kind and message when it has none. */
const timeline = (job: Row) => eventsOf(job).map((event) => String(payloadOf(event).code ?? `${String(event.kind)} ${String(event.message)}`));
const EVENT_CODES = new Set(Object.keys(STRINGS_EN.event.codes));
const unknownCodes = (job: Row) => eventsOf(job).map((event) => payloadOf(event).code).filter((code) => code !== undefined && !EVENT_CODES.has(String(code)));

describe('liveRoadScript', () => {
  it('waits for the answers, then writes its rows in order, its suggestion and four outputs that open', async () => {
    const job = queued();
    const [workerRow] = standin.seed('workers', { name: 'bench', owner_id: userId, last_heartbeat_at: new Date().toISOString() });
    const worker = new SimulatedJobWorker(standin, { workerId: String(workerRow!.id), script: liveRoadScript() });
    const run = worker.runNext();

    await eventually(() => expect(standin.db.rows('job_questions').find((q) => q.job_id === job.id)?.status).toBe('open'));
    const round = standin.db.rows('job_questions').find((q) => q.job_id === job.id)!;
    expect(round.questions).toEqual(LIVE_ROAD_QUESTIONS);
    expect(stored(job)).toMatchObject({ status: 'running', waiting_until: round.expires_at });
    expect(standin.db.find('workers', 'id', workerRow!.id)).toMatchObject({ status: 'busy', current_job_id: job.id });
    // Nothing comes after the questions while they wait.
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(timeline(job).at(-1)).toBe('questions_asked');
    expect(standin.db.rows('job_artifacts').filter((a) => a.job_id === job.id)).toEqual([]);

    const answers = [{ id: 'thickness', choice: 0, text: null }, { id: 'finish', choice: null, text: null }];
    expect((await client.rpc('answer_job_questions', { p_id: round.id, p_answers: answers })).error).toBeNull();
    await run;

    expect(stored(job)).toMatchObject({ status: 'succeeded', waiting_until: null, result_summary: expect.stringContaining('2 mm'), worker_id: workerRow!.id });
    expect(standin.db.find('workers', 'id', workerRow!.id)).toMatchObject({ status: 'idle', current_job_id: null });
    expect(timeline(job)).toEqual([
      'status claimed',
      'status running',
      'inputs_downloaded',
      'agent_started',
      'effort_set',
      expect.stringMatching(/^agent_thought /),
      expect.stringMatching(/^plan 1\. Read/),
      'tool_call Read bracket.dxf',
      'tool_result Read bracket.dxf',
      'tool_call Unfold B-1',
      'tool_result Unfold B-1',
      'questions_asked',
      'questions_answered',
      expect.stringMatching(/^agent_message /),
      'prices_suggested',
      'outputs_uploaded',
      'status succeeded',
    ]);
    expect(unknownCodes(job)).toEqual([]);
    const payloads = eventsOf(job).map(payloadOf);
    expect(payloads.find((p) => p.code === 'questions_asked')).toEqual({ code: 'questions_asked', count: 2, minutes: 10 });
    expect(payloads.find((p) => p.code === 'questions_answered')).toEqual({ code: 'questions_answered', answered: 1, count: 2 });
    // Each result names its call; the failed one says so.
    expect(payloads.filter((p) => p.tool_call_id === 'call-unfold')).toEqual([
      expect.objectContaining({ tool_kind: 'execute', input: 'unfold --part B-1' }),
      expect.objectContaining({ status: 'failed', output: expect.any(String) }),
    ]);
    expect(standin.db.rows('org_suggestions').filter((s) => s.job_id === job.id)).toEqual([
      expect.objectContaining({ status: 'pending', library: 'bends', op: 'add', key: 'S235|2.00', source_kind: 'customer_file' }),
    ]);

    const outputs = standin.db.rows('job_artifacts').filter((a) => a.job_id === job.id);
    expect(outputs.map((a) => [a.kind, a.name, a.mime_type])).toEqual([
      ['output', 'report.html', 'text/html'],
      ['output', 'notes.md', 'text/markdown'],
      ['output', 'preview.png', 'image/png'],
      ['output', 'flats.zip', 'application/zip'],
    ]);
    const bytesOf = (name: string) => {
      const row = outputs.find((a) => a.name === name)!;
      const bytes = standin.storage.get('job-artifacts', String(row.storage_path))!;
      expect(row.storage_path).toBe(`${String(job.id)}/output/${name}`);
      expect(row.size_bytes).toBe(bytes.length);
      return new Uint8Array(bytes);
    };
    expect(strFromU8(bytesOf('report.html'))).toMatch(/^<!doctype html>.*<\/html>\n$/s);
    expect(strFromU8(bytesOf('notes.md'))).toMatch(/^# Notes\n/);
    const png = Buffer.from(bytesOf('preview.png'));
    expect(png.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    expect([png.toString('latin1', 12, 16), png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual(['IHDR', 48, 32]);
    const entries = unzipSync(bytesOf('flats.zip'));
    expect(Object.fromEntries(Object.entries(entries).map(([path, bytes]) => [path, strFromU8(bytes)]))).toEqual(LIVE_ROAD_ARCHIVE);
  });

  it('goes on when nobody answers in time, saying so', async () => {
    const job = queued();
    await new SimulatedJobWorker(standin, { script: liveRoadScript({ waitMinutes: 0.001 }) }).runNext();
    expect(stored(job).status).toBe('succeeded');
    expect(timeline(job)).toContain('questions_expired');
    expect(timeline(job)).not.toContain('questions_answered');
    expect(standin.db.rows('job_questions').find((q) => q.job_id === job.id)?.status).toBe('expired');
  });
});

describe('failingScript', () => {
  it('fails the job with its error text, and the error event carries a code the page knows with its parameters', async () => {
    const job = queued();
    await new SimulatedJobWorker(standin, { script: failingScript() }).runNext();
    expect(stored(job)).toMatchObject({ status: 'failed', error: FAILURE.error, finished_at: expect.any(String) });
    const error = eventsOf(job).at(-1)!;
    expect(error).toMatchObject({ kind: 'error', message: FAILURE.error, payload: { code: FAILURE.code, ...FAILURE.params } });
    expect(EVENT_CODES.has(FAILURE.code)).toBe(true);
    expect(unknownCodes(job)).toEqual([]);
    expect(standin.db.rows('job_artifacts').filter((a) => a.job_id === job.id)).toEqual([]);
  });
});

describe('longRunningScript', () => {
  it('keeps writing progress until the job is cancelled, then writes nothing more', async () => {
    const job = queued();
    const run = new SimulatedJobWorker(standin, { script: longRunningScript({ everyMs: 10 }) }).runNext();
    await eventually(() => expect(timeline(job).filter((entry) => entry.startsWith('step_')).length).toBeGreaterThanOrEqual(3));
    expect(stored(job).status).toBe('running');
    expect((await client.rpc('cancel_job', { p_job_id: job.id })).error).toBeNull();
    await run;
    const written = eventsOf(job).length;
    await new Promise((resolve) => setTimeout(resolve, 60));
    expect(eventsOf(job)).toHaveLength(written);
    expect(stored(job).status).toBe('cancelled');
    expect(unknownCodes(job)).toEqual([]);
  });
});
