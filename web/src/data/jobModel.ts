// Pure rules over job rows: status sets, choices, which version is current, open or active,
// how versions descend from one another, and the merges that fold a changed row into the
// cached task list and into one task. Inputs are never changed; an unchanged input comes
// back as the same object, so callers can tell that nothing changed.
import type { Job, JobListItem, JobStatus, JobVersion, Task } from './records';

export const ACTIVE_STATUSES: readonly JobStatus[] = ['queued', 'claimed', 'running'];
export const FINISHED_STATUSES: readonly JobStatus[] = ['succeeded', 'failed', 'cancelled'];
export const REMOVABLE_STATUSES: readonly JobStatus[] = ['draft', 'succeeded', 'failed', 'cancelled'];
export const OPEN_STATUSES: readonly JobStatus[] = ['draft', 'queued', 'claimed', 'running'];
export const VERSION_REMOVABLE_STATUSES: readonly JobStatus[] = ['draft', 'failed', 'cancelled'];

export const EFFORT_LEVELS = ['low', 'medium', 'high', 'max'] as const;
export const ASK_WAIT_MINUTES = [0, 10, 30, 120] as const;

/** Engine id → its display name. A map: an id a worker reports picks nothing inherited. */
const ENGINE_NAMES: ReadonlyMap<string, string> = new Map([
  ['claude-code', 'Claude Code'],
  ['codex', 'Codex'],
  ['gemini-cli', 'Gemini CLI'],
  ['opencode', 'OpenCode'],
  ['antigravity', 'Google Antigravity'],
]);

/** A base version's files copied into a revision. */
export const REDO_PREFIX = '_redo/';
/** Files of review comments carried by a revision. */
export const REVIEW_PREFIX = '_review/';

export const VERSION_COLUMNS = [
  'id',
  'revision_of',
  'revision_no',
  'revision_kind',
  'status',
  'waiting_until',
  'error',
  'base_job_id',
  'created_at',
  'finished_at',
  'updated_at',
] as const satisfies readonly (keyof JobVersion)[];

export const VERSION_SELECT = VERSION_COLUMNS.join(', ');

type Versioned = Pick<Job, 'id' | 'revision_no'>;
type VersionRow = Pick<Job, 'id' | 'revision_no' | 'status'>;

export function isReservedInput(name: string): boolean {
  return name.startsWith(REDO_PREFIX) || name.startsWith(REVIEW_PREFIX);
}

export function revisionNo(job: Pick<Job, 'revision_no'>): number {
  return job.revision_no ?? 0;
}

export function engineName(id: string): string {
  return ENGINE_NAMES.get(id) ?? id;
}

/** The matching version with the highest number; on equal numbers the first in the list. */
export function latestVersionWhere<V extends Versioned>(versions: readonly V[], test: (version: V) => boolean): V | null {
  let best: V | null = null;
  for (const version of versions) {
    if (test(version) && (best === null || revisionNo(version) > revisionNo(best))) best = version;
  }
  return best;
}

/** The chosen current version, else the latest succeeded one, else the root. */
export function currentVersionOf<R extends Pick<Job, 'id' | 'current_version_id'>, V extends VersionRow>(
  root: R,
  versions: readonly V[],
): R | V {
  const chosen = root.current_version_id;
  if (chosen) {
    if (chosen === root.id) return root;
    const named = versions.find((version) => version.id === chosen);
    if (named) return named;
  }
  return latestVersionWhere(versions, (version) => version.status === 'succeeded') ?? root;
}

export function openVersion<V extends VersionRow>(versions: readonly V[]): V | null {
  return latestVersionWhere(versions, (version) => OPEN_STATUSES.includes(version.status));
}

export function isActiveJob(job: Pick<Job, 'status'>): boolean {
  return ACTIVE_STATUSES.includes(job.status);
}

export function hasActiveVersion(versions: readonly Pick<Job, 'status'>[]): boolean {
  return versions.some(isActiveJob);
}

export function activeVersion<V extends VersionRow>(versions: readonly V[]): V | null {
  return latestVersionWhere(versions, isActiveJob);
}

export function isUnsubmittedVersion(job: Pick<Job, 'revision_of' | 'status'>): boolean {
  return job.revision_of != null && job.status === 'draft';
}

export type RevisionBlocker<R, V> = { kind: 'open'; version: V } | { kind: 'moved'; current: R | V } | null;

/** What stops a new revision of the shown version: another open version, or a moved current version. */
export function revisionBlocker<R extends Pick<Job, 'id' | 'current_version_id'>, V extends VersionRow>(
  root: R,
  versions: readonly V[],
  shown: Pick<Job, 'id'>,
  except?: string | null,
): RevisionBlocker<R, V> {
  const open = latestVersionWhere(versions, (version) => version.id !== except && OPEN_STATUSES.includes(version.status));
  if (open) return { kind: 'open', version: open };
  const current = currentVersionOf(root, versions);
  if (current.id !== shown.id) return { kind: 'moved', current };
  return null;
}

export function versionByNo<R, V extends Pick<Job, 'revision_no'>>(root: R, versions: readonly V[], n: number): R | V | undefined {
  if (n === 0) return root;
  return versions.find((version) => version.revision_no === n);
}

type ChainRow = Pick<Job, 'id' | 'base_job_id'>;

/** The version, its base, its base's base…; stops at `max` rows, a missing base or a repeat. */
export function baseChain<V extends ChainRow>(version: V, byId: ReadonlyMap<string, V>, max = 10): V[] {
  const chain: V[] = [];
  const seen = new Set<string>();
  let row: V | undefined = version;
  while (row && chain.length < max && !seen.has(row.id)) {
    chain.push(row);
    seen.add(row.id);
    row = row.base_job_id ? byId.get(row.base_job_id) : undefined;
  }
  return chain;
}

/** The versions leading from `a` to `b` through their nearest common base; empty without one. */
export function versionPath<V extends ChainRow>(a: V, b: V, byId: ReadonlyMap<string, V>): V[] {
  const limit = byId.size + 1;
  const up = baseChain(a, byId, limit);
  const down = baseChain(b, byId, limit);
  const downIds = down.map((row) => row.id);
  const meet = up.findIndex((row) => downIds.includes(row.id));
  if (meet < 0) return [];
  const base = up[meet]!;
  const baseInDown = downIds.indexOf(base.id);
  return [...up.slice(0, meet + 1), ...down.slice(0, baseInDown).reverse()];
}

/** One row per step: going up, the version left; going down, the version arrived at. */
export function stepVersions<V extends ChainRow>(path: readonly V[]): V[] {
  const steps: V[] = [];
  for (let i = 1; i < path.length; i++) {
    const previous = path[i - 1]!;
    const next = path[i]!;
    steps.push(previous.base_job_id === next.id ? previous : next);
  }
  return steps;
}

export type Translate = (key: string, params?: Record<string, unknown>) => string;

/** The file name of a ZIP bundle of a version's outputs or flat patterns. */
export function bundleFileName(translate: Translate, kind: string, title: string, version: Pick<Job, 'revision_no'>): string {
  const n = revisionNo(version);
  const [plain, numbered] = kind === 'flats' ? ['pack.flatsBundle', 'pack.flatsBundleVersion'] : ['job.outputsBundle', 'job.outputsBundleVersion'];
  return translate(n > 0 ? numbered : plain, { title, n });
}

function instant(time: string | null | undefined): number {
  return time ? Date.parse(time) : Number.NaN;
}

/** True when a cached row exists and the incoming one was updated strictly earlier. */
export function isOlderRow(incoming: Pick<Job, 'updated_at'>, cached: Pick<Job, 'updated_at'> | null | undefined): boolean {
  if (!cached) return false;
  const a = instant(incoming.updated_at);
  const b = instant(cached.updated_at);
  return !Number.isNaN(a) && !Number.isNaN(b) && a < b;
}

export function pickVersionColumns(row: Partial<Job>): Partial<JobVersion> {
  const picked: Record<string, unknown> = {};
  for (const column of VERSION_COLUMNS) {
    if (column in row) picked[column] = row[column];
  }
  return picked as Partial<JobVersion>;
}

function byRevision<V extends Pick<Job, 'revision_no'>>(list: V[]): V[] {
  return list.sort((a, b) => revisionNo(a) - revisionNo(b));
}

/** Folds a row into a version list: overlays a known id (unless older), else appends in revision order. */
export function mergeVersion<V extends Pick<Job, 'id' | 'revision_no' | 'updated_at'>>(list: readonly V[], row: Partial<V> & Pick<V, 'id'>): readonly V[] {
  const index = list.findIndex((version) => version.id === row.id);
  if (index >= 0) {
    const old = list[index]!;
    if (isOlderRow(row as V, old)) return list;
    const copy = list.slice();
    copy[index] = { ...old, ...row };
    return copy;
  }
  return byRevision([...list, row as V]);
}

export function nestVersions(roots: readonly Job[], versions: readonly JobVersion[]): JobListItem[] {
  const groups = new Map<string, JobVersion[]>();
  for (const version of versions) {
    if (!version.revision_of) continue;
    const group = groups.get(version.revision_of) ?? [];
    group.push(version);
    groups.set(version.revision_of, group);
  }
  return roots.map((root) => ({ ...root, versions: byRevision(groups.get(root.id) ?? []) }));
}

/**
 * Folds a changed row into the cached task list. Null means the list cannot tell (a root it
 * does not hold that was not just inserted): the caller refetches it.
 */
export function mergeJobIntoList(list: readonly JobListItem[], row: Job, { inserted = false }: { inserted?: boolean } = {}): readonly JobListItem[] | null {
  if (row.revision_of) {
    const index = list.findIndex((item) => item.id === row.revision_of);
    if (index < 0) return list;
    const item = list[index]!;
    const versions = mergeVersion(item.versions, pickVersionColumns(row) as JobVersion);
    if (versions === item.versions) return list;
    const copy = list.slice();
    copy[index] = { ...item, versions: versions as JobVersion[] };
    return copy;
  }
  const index = list.findIndex((item) => item.id === row.id);
  if (index < 0) return inserted ? [{ ...row, versions: [] }, ...list] : null;
  const item = list[index]!;
  if (isOlderRow(row, item)) return list;
  const copy = list.slice();
  copy[index] = { ...item, ...row, versions: item.versions };
  return copy;
}

export function removeJobFromList(list: readonly JobListItem[], id: string): readonly JobListItem[] {
  if (list.some((item) => item.id === id)) return list.filter((item) => item.id !== id);
  const index = list.findIndex((item) => item.versions.some((version) => version.id === id));
  if (index < 0) return list;
  const item = list[index]!;
  const copy = list.slice();
  copy[index] = { ...item, versions: item.versions.filter((version) => version.id !== id) };
  return copy;
}

export function mergeJobIntoTask(task: Task, row: Job): Task {
  if (row.id === task.task.id) {
    if (isOlderRow(row, task.task)) return task;
    return { ...task, task: { ...task.task, ...row } };
  }
  if (row.revision_of === task.task.id) {
    const versions = mergeVersion(task.versions, row);
    return versions === task.versions ? task : { ...task, versions: versions as Job[] };
  }
  return task;
}

export function removeVersionFromTask(task: Task, id: string): Task {
  if (!task.versions.some((version) => version.id === id)) return task;
  return { ...task, versions: task.versions.filter((version) => version.id !== id) };
}
