// The job side of a worker program, for tests and local trials: it claims a queued job, moves
// it through claimed and running, and then follows a script the test chooses — events with
// their codes, rounds of questions that wait for answers or expire, output files with their
// rows, suggestions for the pricing library — up to a success or a failure. It writes as a real
// worker does, with the backend's own rights (no row rules), so every write reaches the change
// feeds.
import type { Row } from './db';
import type { Standin } from './server';

const BUCKET = 'job-artifacts';

export type JobScriptStep =
  /** A row of `job_events`; progress rows carry their code and parameters in the payload. */
  | { kind: 'event'; event: string; message?: string; payload?: Row }
  /**
   * A round of questions; the job waits until it is answered or `waitMinutes` have passed.
   * `announce` also writes the progress a worker reports around a round: the questions asked,
   * then how many were answered or that the time ran out.
   */
  | { kind: 'ask'; questions: Row[]; waitMinutes?: number; announce?: boolean }
  /** A pause, besides the worker's pace between steps. */
  | { kind: 'wait'; ms: number }
  /** Rows of `org_suggestions` (pending, naming the job), as the data-import agent leaves them. */
  | { kind: 'suggest'; suggestions: Row[] }
  /**
   * An output file under <job id>/output/ with its row. `path` replaces the stored path and
   * `sizeBytes` the recorded size (null for none), as a faulty worker might write them.
   */
  | { kind: 'output'; name: string; bytes: string | Uint8Array; mimeType?: string; path?: string; sizeBytes?: number | null }
  | { kind: 'succeed'; summary?: string }
  /** The job fails with `error`; its `error` event carries the payload (a code and its parameters). */
  | { kind: 'fail'; error: string; payload?: Row };

/**
 * The steps for one job, read one at a time as the run reaches them: a generator may look at
 * what earlier steps left (the answers to its questions) before it yields the next.
 */
export type JobScript = Iterable<JobScriptStep>;

export interface SimulatedJobWorkerOptions {
  /**
   * The worker's id (a row of `workers`, or any id when the test has none); jobs aimed at
   * another worker are left alone. A row of that id shows the worker busy with its job.
   */
  workerId?: string;
  /** The steps for every job (a list, or an iterable that starts afresh each time), or a function that picks them for each job. */
  script?: JobScript | ((job: Row) => JobScript);
  /** Pause between steps, so that a page sees them arrive one by one. */
  stepMs?: number;
}

/** Outputs, then success: what a plain run of a built-in agent leaves. */
export function plainRun(outputs: { name: string; bytes: string | Uint8Array; mimeType?: string }[]): JobScriptStep[] {
  return [
    { kind: 'event', event: 'progress', message: 'Starting engine', payload: { code: 'agent_started', agent: 'claude-code' } },
    { kind: 'event', event: 'agent_message', message: 'Working on the drawings.' },
    ...outputs.map((output): JobScriptStep => ({ kind: 'output', ...output })),
    { kind: 'event', event: 'progress', message: `Uploaded ${outputs.length} output file(s)`, payload: { code: 'outputs_uploaded', count: outputs.length } },
    { kind: 'succeed', summary: 'Done.' },
  ];
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
/**
 * Suggestions written in one go at most. A price list of a hundred thousand lines suggests as
 * many rows: each slice is one kept write, and the stand-in answers other requests between slices.
 */
export const SUGGESTION_SLICE = 2000;
const FINISHED = ['succeeded', 'failed', 'cancelled'];

export class SimulatedJobWorker {
  readonly workerId: string;
  private readonly script: (job: Row) => JobScript;
  private readonly stepMs: number;
  private stopped = false;

  constructor(
    private readonly standin: Standin,
    options: SimulatedJobWorkerOptions = {},
  ) {
    this.workerId = options.workerId ?? crypto.randomUUID();
    const script = options.script ?? plainRun([]);
    this.script = typeof script === 'function' ? script : () => script;
    this.stepMs = options.stepMs ?? 0;
  }

  /** Claims the oldest queued job meant for this worker (or for any worker); null when there is none. */
  claim(): Row | null {
    const { db } = this.standin;
    const queued = db
      .rows('jobs')
      .filter((row) => row.status === 'queued' && (row.target_worker_id === null || row.target_worker_id === this.workerId))
      .sort((a, b) => String(a.created_at).localeCompare(String(b.created_at)));
    const job = queued[0];
    if (!job) return null;
    this.status(job, 'claimed', { worker_id: this.workerId });
    this.report({ status: 'busy', current_job_id: job.id });
    return job;
  }

  /** Claims the next queued job and runs its script to the end; null when nothing was queued. */
  async runNext(): Promise<Row | null> {
    const job = this.claim();
    if (!job) return null;
    try {
      await this.run(job);
    } finally {
      this.report({ status: 'idle', current_job_id: null });
    }
    return structuredClone(job);
  }

  /**
   * Claims and runs jobs as they are queued, one at a time, until the returned function is
   * called; a job under way then stops at its next step, left as it is.
   */
  start(intervalMs = 50): () => void {
    this.stopped = false;
    void (async () => {
      while (!this.stopped) {
        try {
          if (!(await this.runNext())) await sleep(intervalMs);
        } catch (error) {
          // A write that could not be kept (the trial's store failing): the job is left as the store has it, and the worker goes on.
          console.error(`stand-in: the worker's write was not kept: ${(error as Error).message}`);
          await sleep(intervalMs);
        }
      }
    })();
    return () => {
      this.stopped = true;
    };
  }

  /**
   * Runs a claimed job's script; stops early when the job was cancelled or deleted meanwhile. A
   * step that throws fails the job with the error's text, as a worker reports its own crash,
   * rather than leaving it running for ever.
   */
  async run(job: Row): Promise<void> {
    this.status(job, 'running', { started_at: this.standin.db.clock.now() });
    try {
      await this.follow(job, this.script(job));
    } catch (error) {
      if (this.live(job)) this.fail(job, error instanceof Error ? error.message : String(error), null);
    }
  }

  private async follow(job: Row, script: JobScript): Promise<void> {
    let round = 0;
    for (const step of script) {
      if (this.stepMs) await sleep(this.stepMs);
      if (this.stopped || !this.live(job)) return;
      switch (step.kind) {
        case 'event':
          this.event(job, step.event, step.message ?? '', step.payload ?? null);
          break;
        case 'ask':
          await this.ask(job, ++round, step);
          break;
        case 'wait':
          await sleep(step.ms);
          break;
        case 'output':
          this.output(job, step);
          break;
        case 'suggest':
          await this.suggest(job, step.suggestions);
          break;
        case 'succeed':
          this.status(job, 'succeeded', { finished_at: this.standin.db.clock.now(), result_summary: step.summary ?? null });
          return;
        case 'fail':
          this.fail(job, step.error, step.payload ?? null);
          return;
      }
    }
  }

  /** Writes the suggestions slice by slice; a job cancelled or deleted between slices gets no more of them. */
  private async suggest(job: Row, suggestions: readonly Row[]): Promise<void> {
    for (let at = 0; at < suggestions.length; at += SUGGESTION_SLICE) {
      if (at > 0) {
        await this.betweenSlices();
        if (this.stopped || !this.live(job)) return;
      }
      const slice = suggestions.slice(at, at + SUGGESTION_SLICE).map((suggestion) => ({ ...suggestion, status: 'pending', job_id: job.id }));
      this.standin.db.insertMany('org_suggestions', slice);
    }
  }

  /** Lets the event loop come round, so requests that came in meanwhile are answered. */
  private betweenSlices(): Promise<void> {
    return new Promise((resolve) => setImmediate(resolve));
  }

  private fail(job: Row, error: string, payload: Row | null): void {
    this.status(job, 'failed', { finished_at: this.standin.db.clock.now(), error });
    this.event(job, 'error', error, payload);
  }

  private live(job: Row): boolean {
    const stored = this.standin.db.find('jobs', 'id', job.id);
    return stored !== undefined && !FINISHED.includes(String(stored.status));
  }

  private status(job: Row, status: string, patch: Row): void {
    const { db } = this.standin;
    const stored = db.find('jobs', 'id', job.id);
    if (!stored) return;
    Object.assign(job, db.update('jobs', stored, { status, ...patch }));
    this.event(job, 'status', status, null);
  }

  private event(job: Row, kind: string, message: string, payload: Row | null): void {
    this.standin.db.insert('job_events', { job_id: job.id, kind, message, payload });
  }

  /** What the worker's own row says it does, when it has one. */
  private report(patch: Row): void {
    const { db } = this.standin;
    const row = db.find('workers', 'id', this.workerId);
    if (row) db.update('workers', row, patch);
  }

  /** Writes a round, waits for its answer or its expiry, and lets the job go on. */
  private async ask(job: Row, round: number, step: Extract<JobScriptStep, { kind: 'ask' }>): Promise<void> {
    const { db } = this.standin;
    const { questions, announce = false } = step;
    const waitMinutes = step.waitMinutes ?? 10;
    const expiresAt = new Date(Date.now() + waitMinutes * 60_000).toISOString();
    if (announce) this.progress(job, `Asked ${questions.length} question(s)`, { code: 'questions_asked', count: questions.length, minutes: waitMinutes });
    const row = db.insert('job_questions', { job_id: job.id, round, status: 'open', expires_at: expiresAt, questions });
    const stored = db.find('jobs', 'id', job.id);
    if (stored) db.update('jobs', stored, { waiting_until: expiresAt });
    for (;;) {
      const current = db.find('job_questions', 'id', row.id);
      if (!current || this.stopped || !this.live(job)) return;
      if (current.status !== 'open') {
        if (announce) {
          const answered = ((current.answers ?? []) as Row[]).filter((answer) => (answer.choice ?? answer.text ?? null) !== null).length;
          this.progress(job, `${answered} of ${questions.length} question(s) answered`, { code: 'questions_answered', answered, count: questions.length });
        }
        return;
      }
      if (Date.parse(expiresAt) <= Date.now()) {
        db.update('job_questions', current, { status: 'expired' });
        const waiting = db.find('jobs', 'id', job.id);
        if (waiting) db.update('jobs', waiting, { waiting_until: null });
        if (announce) this.progress(job, `${questions.length} question(s) not answered in time`, { code: 'questions_expired', count: questions.length });
        return;
      }
      await sleep(20);
    }
  }

  private progress(job: Row, message: string, payload: Row): void {
    this.event(job, 'progress', message, payload);
  }

  private output(job: Row, step: Extract<JobScriptStep, { kind: 'output' }>): void {
    const bytes = typeof step.bytes === 'string' ? Buffer.from(step.bytes, 'utf8') : Buffer.from(step.bytes);
    // Outputs of the same name keep apart, as a worker uploading a second report.pdf would.
    const plain = `${String(job.id)}/output/${step.name}`;
    const path = step.path ?? (this.standin.storage.has(BUCKET, plain) ? `${String(job.id)}/output/${crypto.randomUUID()}/${step.name}` : plain);
    const mimeType = step.mimeType ?? 'application/octet-stream';
    this.standin.storage.put(BUCKET, path, bytes, mimeType);
    this.standin.db.insert('job_artifacts', {
      job_id: job.id,
      kind: 'output',
      name: step.name,
      storage_path: path,
      mime_type: mimeType,
      size_bytes: step.sizeBytes === undefined ? bytes.length : step.sizeBytes,
    });
  }
}
