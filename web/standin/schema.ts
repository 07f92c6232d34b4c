// The tables of the stand-in: columns with their types and defaults, keys, and the rules that
// the real backend's row-level security would apply. Later features add their tables here,
// one entry each.
import { randomUUID } from 'node:crypto';
import { gatewayError } from './errors';
import type { ColumnSpec, ColumnType, Row, Rule, RuleContext, TableSpec, TableWriter } from './tables';
import { isBelow } from '../src/jobs/storagePaths';

const uuid = (): ColumnSpec => ({ type: 'uuid', default: () => randomUUID() });
const col = (type: ColumnType, fallback?: unknown): ColumnSpec =>
  fallback === undefined ? { type } : { type, default: () => structuredClone(fallback) };
/** Filled by the database with the write's time (`created_at` on insert, `updated_at` on every write). */
const stamp = (): ColumnSpec => ({ type: 'timestamptz' });

const signedIn: Rule = (_row, { caller }) => caller.userId !== null;
const admin: Rule = (_row, { caller }) => caller.userId !== null && caller.admin;
const owner =
  (column: string): Rule =>
  (row, { caller }) =>
    caller.userId !== null && row[column] === caller.userId;
/** A worker is its owner's; administrators see and manage every worker. */
const ownWorker: Rule = (row, { caller }) => caller.userId !== null && (caller.admin || row.owner_id === caller.userId);
/** A worker without an owner is the organisation's: everyone signed in sees it (only administrators manage it). */
const visibleWorker: Rule = (row, ctx) => ownWorker(row, ctx) || (ctx.caller.userId !== null && row.owner_id === null);
/** A row that hangs off a worker: its owner's and the administrators'. */
const ofOwnWorker =
  (column: string): Rule =>
  (row, ctx) => {
    const worker = ctx.find('workers', 'id', row[column]);
    return worker !== undefined && ownWorker(worker, ctx);
  };
/** A row that hangs off a job: it belongs to the job's owner. */
const ofOwnJob =
  (column: string): Rule =>
  (row, ctx) =>
    ctx.caller.userId !== null && ctx.find('jobs', 'id', row[column])?.owner_id === ctx.caller.userId;

/** A file row names an object in its own job's folder only: another's would reach that job's files. */
const ofOwnJobFolder: Rule = (row, ctx) => ofOwnJob('job_id')(row, ctx) && isBelow(String(row.storage_path), String(row.job_id));

/** The task's current version: the chosen one, else the latest succeeded version, else the root. */
export function currentVersionAmong(jobs: readonly Row[], root: Row): Row {
  const versions = jobs.filter((row) => row.revision_of === root.id);
  const chosen = root.current_version_id;
  if (chosen === root.id) return root;
  const picked = versions.find((row) => row.id === chosen);
  if (picked) return picked;
  let latest: Row | null = null;
  for (const row of versions) {
    if (row.status === 'succeeded' && (latest === null || Number(row.revision_no ?? 0) > Number(latest.revision_no ?? 0))) latest = row;
  }
  return latest ?? root;
}

/** A review comment belongs to the owner of its task. */
const ofOwnTask = ofOwnJob('task_id');
/** A comment is on a task of the caller, and on that task's root or one of its versions. */
const commentLinks: Rule = (row, ctx) => {
  const task = ctx.find('jobs', 'id', row.task_id);
  if (!task || task.revision_of !== null || !ofOwnTask(row, ctx)) return false;
  const job = ctx.find('jobs', 'id', row.job_id);
  return job !== undefined && (job.id === task.id || job.revision_of === task.id);
};
/** New comments go only on the task's current version, once that has succeeded. */
const onSucceededCurrent: Rule = (row, ctx) => {
  const task = ctx.find('jobs', 'id', row.task_id);
  if (!task || task.revision_of !== null) return false;
  const current = currentVersionAmong(ctx.rows('jobs'), task);
  return current.id === row.job_id && current.status === 'succeeded';
};

/** Statuses of a version that block every other new version of its task. */
export const OPEN_STATUSES = ['draft', 'queued', 'claimed', 'running'];

/** The open version of the task other than `except`, if any. */
export function otherOpenVersion(db: TableWriter, rootId: unknown, except: unknown = null): Row | undefined {
  return db.rows('jobs').find((row) => row.revision_of === rootId && row.id !== except && OPEN_STATUSES.includes(String(row.status)));
}

/** A task holds one open version at most: the backend's partial unique index on `revision_of`. */
export function oneOpenVersion(db: TableWriter, rootId: unknown, except: unknown = null): void {
  if (!otherOpenVersion(db, rootId, except)) return;
  throw gatewayError(409, '23505', 'duplicate key value violates unique constraint "jobs_one_open_version"', `Key (revision_of)=(${String(rootId)}) already exists.`);
}

/**
 * The next revision number of the task, recorded on its root as handed out: the backend numbers
 * versions itself, one above every number it gave or any version holds.
 */
export function handOutRevisionNo(db: TableWriter, root: Row): number {
  const held = db.rows('jobs').filter((row) => row.revision_of === root.id).map((row) => Number(row.revision_no ?? 0));
  const no = Math.max(Number(root.last_revision_no ?? 0), ...held) + 1;
  db.update('jobs', root, { last_revision_no: no });
  return no;
}

/**
 * A job's links to other rows, as a caller may write them: a root links to nothing; a version
 * hangs off a root of its owner, and its base is that task's root or one of its versions.
 * Checked on every insert and update, against the row as it would be stored.
 */
const ownTaskLinks: Rule = (row, ctx) => {
  if (row.revision_of === null) return row.base_job_id === null && row.revision_kind === null;
  const root = ctx.find('jobs', 'id', row.revision_of);
  if (!root || root.revision_of !== null || root.owner_id !== row.owner_id || root.id === row.id) return false;
  if (row.base_job_id === null) return true;
  const base = ctx.find('jobs', 'id', row.base_job_id);
  return base !== undefined && base.id !== row.id && base.owner_id === row.owner_id && (base.id === root.id || base.revision_of === root.id);
};

/** A version a caller inserts is numbered by the backend, and only while no other one is open; a root has no number. */
function newVersion(row: Row, db: TableWriter): void {
  if (row.revision_of === null) {
    row.revision_no = null;
    return;
  }
  const root = db.find('jobs', 'id', row.revision_of)!;
  oneOpenVersion(db, root.id);
  row.revision_no = handOutRevisionNo(db, root);
}

/** Marks go on a succeeded pack version, by the version's owner. */
const onOwnSucceededPack: Rule = (row, ctx) => {
  const job = ctx.find('jobs', 'id', row.job_id);
  return ctx.caller.userId !== null && job?.owner_id === ctx.caller.userId && job.status === 'succeeded' && job.builtin_agent === 'tobin';
};

/** A check keeps its first time and checker while it stays checked; unchecking clears both. */
function fillCheck(row: Row, previous: Row | null, { caller }: RuleContext, now: string): void {
  const kept = row.checked === true && previous?.checked === true;
  row.checked_by = row.checked === true ? (kept ? previous.checked_by : caller.userId) : null;
  row.checked_at = row.checked === true ? (kept ? previous.checked_at : now) : null;
}

export const JOB_STATUSES = ['draft', 'queued', 'claimed', 'running', 'succeeded', 'failed', 'cancelled'] as const;
/** Of engine sign-ins and key requests; requested and running are pending. */
export const REQUEST_STATUSES = ['requested', 'running', 'succeeded', 'failed', 'cancelled'] as const;
export const ENGINE_AUTH_ACTIONS = ['set_key', 'remove_key', 'use_api_key', 'use_subscription'] as const;

export const SCHEMA: Record<string, TableSpec> = {
  profiles: {
    columns: { id: { type: 'uuid' }, display_name: col('text', null), locale: col('text', null), created_at: stamp(), updated_at: stamp() },
    primaryKey: ['id'],
    rules: { select: owner('id'), update: owner('id') },
  },
  jobs: {
    columns: {
      id: uuid(),
      owner_id: { type: 'uuid', default: ({ caller }) => caller.userId },
      title: col('text', ''),
      instructions: col('text', ''),
      builtin_agent: col('text', null),
      engine: col('text', null),
      target_worker_id: col('uuid', null),
      options: col('jsonb', {}),
      priority: col('int', 0),
      metadata: col('jsonb', {}),
      status: { type: 'text', values: JOB_STATUSES, default: () => 'draft' },
      worker_id: col('uuid', null),
      waiting_until: col('timestamptz', null),
      error: col('text', null),
      result_summary: col('text', null),
      revision_of: col('uuid', null),
      revision_no: col('int', null),
      revision_kind: { type: 'text', values: ['agent', 'manual'], default: () => null },
      base_job_id: col('uuid', null),
      current_version_id: col('uuid', null),
      last_revision_no: col('int', 0),
      created_at: stamp(),
      started_at: col('timestamptz', null),
      finished_at: col('timestamptz', null),
      updated_at: stamp(),
    },
    primaryKey: ['id'],
    // Revision numbers are handed out by the backend but not held unique: reads order by id last.
    cascadeFrom: [{ column: 'revision_of', table: 'jobs' }],
    // New rows are drafts of the caller; only procedures and the workers move them on, and only
    // the backend's procedures make manual versions and choose the current one.
    backendColumns: ['id', 'status', 'worker_id', 'waiting_until', 'error', 'result_summary', 'current_version_id', 'last_revision_no', 'started_at', 'finished_at'],
    // A version stays in its task, under its number, of its kind.
    fixedColumns: ['revision_of', 'revision_no', 'revision_kind'],
    rules: {
      select: owner('owner_id'),
      insert: (row, ctx) => owner('owner_id')(row, ctx) && ownTaskLinks(row, ctx) && (row.revision_of === null || row.revision_kind === 'agent'),
      update: (row, ctx) => owner('owner_id')(row, ctx) && ownTaskLinks(row, ctx),
      delete: owner('owner_id'),
    },
    beforeInsert: newVersion,
  },
  job_artifacts: {
    columns: {
      id: uuid(),
      job_id: { type: 'uuid' },
      kind: { type: 'text', values: ['input', 'output'] },
      name: { type: 'text' },
      storage_path: { type: 'text' },
      mime_type: col('text', null),
      size_bytes: col('bigint', null),
      created_at: stamp(),
    },
    primaryKey: ['id'],
    cascadeFrom: [{ column: 'job_id', table: 'jobs' }],
    backendColumns: ['id'],
    rules: { select: ofOwnJob('job_id'), insert: ofOwnJobFolder, delete: ofOwnJob('job_id') },
  },
  job_events: {
    columns: {
      id: { type: 'bigint', identity: true },
      job_id: { type: 'uuid' },
      kind: { type: 'text' },
      message: col('text', ''),
      payload: col('jsonb', null),
      created_at: stamp(),
    },
    primaryKey: ['id'],
    cascadeFrom: [{ column: 'job_id', table: 'jobs' }],
    rules: { select: ofOwnJob('job_id') },
  },
  job_questions: {
    columns: {
      id: uuid(),
      job_id: { type: 'uuid' },
      round: col('int', 1),
      status: col('text', 'open'),
      expires_at: col('timestamptz', null),
      questions: col('jsonb', []),
      answers: col('jsonb', null),
      created_at: stamp(),
      updated_at: stamp(),
    },
    primaryKey: ['id'],
    unique: [['job_id', 'round']],
    cascadeFrom: [{ column: 'job_id', table: 'jobs' }],
    rules: { select: ofOwnJob('job_id') },
  },
  job_comments: {
    columns: {
      id: uuid(),
      task_id: { type: 'uuid' },
      job_id: { type: 'uuid' },
      body: { type: 'text' },
      anchor: col('jsonb', null),
      files: col('jsonb', []),
      submitted_in: col('uuid', null),
      created_at: stamp(),
      updated_at: stamp(),
    },
    primaryKey: ['id'],
    cascadeFrom: [{ column: 'task_id', table: 'jobs' }],
    // Only the revision's submission sets submitted_in; a submitted comment changes no more. Its
    // files lie in its task's folder under its id, so neither moves.
    backendColumns: ['id', 'submitted_in'],
    fixedColumns: ['task_id'],
    rules: {
      select: ofOwnTask,
      insert: (row, ctx) => commentLinks(row, ctx) && row.submitted_in === null && onSucceededCurrent(row, ctx),
      update: (row, ctx) => commentLinks(row, ctx) && row.submitted_in === null,
      delete: (row, ctx) => ofOwnTask(row, ctx) && row.submitted_in === null,
    },
  },
  pack_reviews: {
    columns: {
      job_id: { type: 'uuid' },
      part_id: { type: 'text' },
      checked: col('bool', null),
      checked_at: col('timestamptz', null),
      checked_by: col('uuid', null),
      updated_at: stamp(),
    },
    primaryKey: ['job_id', 'part_id'],
    cascadeFrom: [{ column: 'job_id', table: 'jobs' }],
    rules: { select: ofOwnJob('job_id'), insert: onOwnSucceededPack, update: onOwnSucceededPack },
    fill: fillCheck,
  },
  workers: {
    columns: {
      id: uuid(),
      name: col('text', ''),
      owner_id: col('uuid', null),
      owner_name: col('text', ''),
      status: { type: 'text', values: ['idle', 'busy', 'draining'], default: () => 'idle' },
      last_heartbeat_at: col('timestamptz', null),
      engines: col('text[]', []),
      engine_status: col('jsonb', {}),
      capabilities: col('jsonb', {}),
      current_job_id: col('uuid', null),
      version: col('text', null),
      created_at: stamp(),
      updated_at: stamp(),
    },
    primaryKey: ['id'],
    rules: { select: visibleWorker },
  },
  worker_accounts: {
    columns: { worker_id: { type: 'uuid' }, engine: { type: 'text' }, email: col('text', null), organization: col('text', null), updated_at: stamp() },
    primaryKey: ['worker_id', 'engine'],
    rules: { select: ofOwnWorker('worker_id') },
  },
  // One-time codes with which a worker registers for its owner; only procedures touch them.
  worker_registrations: {
    columns: {
      code: { type: 'text' },
      owner_id: { type: 'uuid' },
      name: col('text', null),
      expires_at: { type: 'timestamptz' },
      used_at: col('timestamptz', null),
      worker_id: col('uuid', null),
      created_at: stamp(),
    },
    primaryKey: ['code'],
    rules: {},
  },
  worker_logins: {
    columns: {
      id: uuid(),
      worker_id: { type: 'uuid' },
      engine: { type: 'text' },
      requested_by: { type: 'uuid' },
      status: { type: 'text', values: REQUEST_STATUSES, default: () => 'requested' },
      output: col('text', null),
      /** What the user pasted last, until the worker takes it. */
      input: col('text', null),
      error: col('text', null),
      created_at: stamp(),
      updated_at: stamp(),
    },
    primaryKey: ['id'],
    rules: { select: ofOwnWorker('worker_id') },
  },
  worker_auth_requests: {
    columns: {
      id: uuid(),
      worker_id: { type: 'uuid' },
      engine: { type: 'text' },
      action: { type: 'text', values: ENGINE_AUTH_ACTIONS },
      /** The key sealed to the worker ({enc, ct}); ciphertext only. */
      sealed: col('jsonb', null),
      requested_by: { type: 'uuid' },
      status: { type: 'text', values: REQUEST_STATUSES, default: () => 'requested' },
      error: col('text', null),
      created_at: stamp(),
      updated_at: stamp(),
      expires_at: col('timestamptz', null),
    },
    primaryKey: ['id'],
    rules: { select: ofOwnWorker('worker_id') },
  },
  builtin_agents: {
    columns: {
      id: { type: 'text' },
      name: col('jsonb', {}),
      summary: col('jsonb', {}),
      enabled: col('bool', true),
      sort_order: col('int', 0),
      default_effort: col('text', null),
      efforts: col('text[]', []),
      input_extensions: col('text[]', []),
      inputs_optional: col('bool', false),
    },
    primaryKey: ['id'],
    rules: { select: signedIn },
  },
  org_settings: {
    columns: { id: col('int', 1), company: col('jsonb', {}), pricing: col('jsonb', {}), updated_at: stamp(), updated_by: col('uuid', null) },
    primaryKey: ['id'],
    rules: { select: signedIn },
  },
  org_suggestions: {
    columns: {
      id: uuid(),
      status: col('text', 'pending'),
      library: { type: 'text' },
      op: { type: 'text', values: ['add', 'change', 'delete'] },
      key: col('text', ''),
      item: col('jsonb', null),
      before: col('jsonb', null),
      note: col('text', null),
      source: col('text', null),
      source_kind: { type: 'text', values: ['notes', 'answer', 'import', 'library', 'customer_file'] },
      job_id: col('uuid', null),
      created_at: stamp(),
    },
    primaryKey: ['id'],
    rules: { select: signedIn },
  },
  invitations: {
    columns: {
      code: { type: 'text' },
      note: col('text', null),
      max_uses: col('int', 1),
      uses: col('int', 0),
      expires_at: col('timestamptz', null),
      revoked_at: col('timestamptz', null),
      created_by: { type: 'uuid', default: ({ caller }) => caller.userId },
      created_at: stamp(),
    },
    primaryKey: ['code'],
    rules: { select: admin, insert: admin, update: admin },
  },
};

/** The columns a write stamps with its own time. */
export function stampedColumns(spec: TableSpec, inserting: boolean): string[] {
  return ['created_at', 'updated_at'].filter((name) => name in spec.columns && (inserting || name === 'updated_at'));
}
