// The job side of a worker program, for tests and local trials: it claims a queued job, moves
// it through claimed and running, and then follows a script the test chooses — events with
// their codes, rounds of questions that wait for answers or expire, output files with their
// rows — up to a success or a failure. It writes as a real worker does, with the backend's own
// rights (no row rules), so every write reaches the change feeds.
import type { Row } from './db';
import type { Standin } from './server';

const BUCKET = 'job-artifacts';

export type JobScriptStep =
  /** A row of `job_events`; progress rows carry their code and parameters in the payload. */
  | { kind: 'event'; event: string; message?: string; payload?: Row }
  /** A round of questions; the job waits until it is answered or `waitMinutes` have passed. */
  | { kind: 'ask'; questions: Row[]; waitMinutes?: number }
  /**
   * An output file under <job id>/output/ with its row. `path` replaces the stored path and
   * `sizeBytes` the recorded size (null for none), as a faulty worker might write them.
   */
  | { kind: 'output'; name: string; bytes: string | Uint8Array; mimeType?: string; path?: string; sizeBytes?: number | null }
  | { kind: 'succeed'; summary?: string }
  | { kind: 'fail'; error: string };

export interface SimulatedJobWorkerOptions {
  /** The worker's id (a row of `workers`, or any id when the test has none); jobs aimed at another worker are left alone. */
  workerId?: string;
  /** The steps for a job, or a function that picks them for each job. */
  script?: readonly JobScriptStep[] | ((job: Row) => readonly JobScriptStep[]);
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
const FINISHED = ['succeeded', 'failed', 'cancelled'];

export class SimulatedJobWorker {
  readonly workerId: string;
  private readonly script: (job: Row) => readonly JobScriptStep[];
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
    return job;
  }

  /** Claims the next queued job and runs its script to the end; null when nothing was queued. */
  async runNext(): Promise<Row | null> {
    const job = this.claim();
    if (!job) return null;
    await this.run(job);
    return structuredClone(job);
  }

  /** Claims and runs jobs as they are queued, one at a time, until the returned function is called. */
  start(intervalMs = 50): () => void {
    this.stopped = false;
    void (async () => {
      while (!this.stopped) {
        if (!(await this.runNext())) await sleep(intervalMs);
      }
    })();
    return () => {
      this.stopped = true;
    };
  }

  /** Runs a claimed job's script; stops early when the job was cancelled or deleted meanwhile. */
  async run(job: Row): Promise<void> {
    this.status(job, 'running', { started_at: this.standin.db.clock.now() });
    let round = 0;
    for (const step of this.script(job)) {
      if (this.stepMs) await sleep(this.stepMs);
      if (!this.live(job)) return;
      switch (step.kind) {
        case 'event':
          this.event(job, step.event, step.message ?? '', step.payload ?? null);
          break;
        case 'ask':
          await this.ask(job, ++round, step.questions, step.waitMinutes ?? 10);
          break;
        case 'output':
          this.output(job, step);
          break;
        case 'succeed':
          this.status(job, 'succeeded', { finished_at: this.standin.db.clock.now(), result_summary: step.summary ?? null });
          return;
        case 'fail':
          this.status(job, 'failed', { finished_at: this.standin.db.clock.now(), error: step.error });
          this.event(job, 'error', step.error, null);
          return;
      }
    }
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

  /** Writes a round, waits for its answer or its expiry, and lets the job go on. */
  private async ask(job: Row, round: number, questions: Row[], waitMinutes: number): Promise<void> {
    const { db } = this.standin;
    const expiresAt = new Date(Date.now() + waitMinutes * 60_000).toISOString();
    const row = db.insert('job_questions', { job_id: job.id, round, status: 'open', expires_at: expiresAt, questions });
    const stored = db.find('jobs', 'id', job.id);
    if (stored) db.update('jobs', stored, { waiting_until: expiresAt });
    for (;;) {
      const current = db.find('job_questions', 'id', row.id);
      if (!current || current.status !== 'open' || !this.live(job)) return;
      if (Date.parse(expiresAt) <= Date.now()) {
        db.update('job_questions', current, { status: 'expired' });
        const waiting = db.find('jobs', 'id', job.id);
        if (waiting) db.update('jobs', waiting, { waiting_until: null });
        return;
      }
      await sleep(20);
    }
  }

  private output(job: Row, step: Extract<JobScriptStep, { kind: 'output' }>): void {
    const bytes = typeof step.bytes === 'string' ? Buffer.from(step.bytes, 'utf8') : Buffer.from(step.bytes);
    // Outputs of the same name keep apart, as a worker uploading a second report.pdf would.
    const plain = `${String(job.id)}/output/${step.name}`;
    const path = step.path ?? (this.standin.storage.get(BUCKET, plain) ? `${String(job.id)}/output/${crypto.randomUUID()}/${step.name}` : plain);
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
