// A job's input files as its owner may read them: the agent works for the job's owner, so it
// reads only through file rows the owner sees, at paths in the job's own folder that the bucket
// lets the owner read, never with the backend's own rights.
import type { Row } from './db';
import type { Caller } from './tables';
import type { Standin } from './server';
import { isBelow } from '../src/jobs/storagePaths';

const BUCKET = 'job-artifacts';

const ownerOf = (job: Row): Caller => ({ userId: typeof job.owner_id === 'string' ? job.owner_id : null, admin: false });

/** The job's input rows that its owner sees, in the order they were added. */
export function ownerInputs(standin: Standin, job: Row): Row[] {
  return standin.db.visible('job_artifacts', ownerOf(job)).filter((row) => row.job_id === job.id && row.kind === 'input');
}

/** The bytes of one of the job's input rows, or undefined when the owner may not read them. */
export function readOwnerInput(standin: Standin, job: Row, row: Row): Buffer | undefined {
  const path = String(row.storage_path);
  if (row.job_id !== job.id || !isBelow(path, String(job.id))) return undefined;
  return standin.storage.readAs(ownerOf(job), BUCKET, path);
}

/** The bytes of the job's input of that name, or undefined. */
export function ownerInputNamed(standin: Standin, job: Row, name: string): Buffer | undefined {
  const row = ownerInputs(standin, job).find((a) => a.name === name);
  return row ? readOwnerInput(standin, job, row) : undefined;
}

/** The output rows of one of the owner's jobs (a revision's base) that the owner sees, in the order they were added. */
export function ownerOutputs(standin: Standin, job: Row, of: string): Row[] {
  return standin.db.visible('job_artifacts', ownerOf(job)).filter((row) => row.job_id === of && row.kind === 'output');
}

/** The bytes of a file row the job's owner sees, at a path in that row's own job folder; undefined when the owner may not read them. */
export function readOwnerArtifact(standin: Standin, job: Row, row: Row): Buffer | undefined {
  const path = String(row.storage_path);
  if (typeof row.job_id !== 'string' || !isBelow(path, row.job_id)) return undefined;
  return standin.storage.readAs(ownerOf(job), BUCKET, path);
}
