// Rows of `jobs` for component tests: a root with its version summaries.
import { pickVersionColumns } from '../src/data/jobModel';
import type { Job, JobListItem, JobVersion } from '../src/data/records';

export function jobRow(id: string, fields: Partial<Job> = {}): Job {
  return {
    id,
    owner_id: 'u1',
    title: `Job ${id}`,
    instructions: '',
    builtin_agent: null,
    engine: null,
    target_worker_id: null,
    options: {},
    priority: 0,
    metadata: {},
    status: 'succeeded',
    worker_id: null,
    waiting_until: null,
    error: null,
    result_summary: null,
    revision_of: null,
    revision_no: null,
    revision_kind: null,
    base_job_id: null,
    current_version_id: null,
    last_revision_no: null,
    created_at: '2026-01-01T00:00:00Z',
    started_at: null,
    finished_at: null,
    updated_at: '2026-01-01T00:00:00Z',
    ...fields,
  };
}

/** A root job with versions R1, R2… of the given statuses. */
export function listItem(id: string, fields: Partial<Job> = {}, versionStatuses: Job['status'][] = []): JobListItem {
  const versions = versionStatuses.map(
    (status, index) =>
      pickVersionColumns(jobRow(`${id}-r${index + 1}`, { status, revision_of: id, revision_no: index + 1, revision_kind: 'agent' })) as JobVersion,
  );
  return { ...jobRow(id, fields), versions };
}
