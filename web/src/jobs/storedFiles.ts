// The stored objects of jobs and versions in the artifacts bucket: their paths, listing whole
// folders, removing them, and copying another job's files in as a job's inputs.
import { backendClient } from '../data/backendClient';
import type { JobArtifact } from '../data/records';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { storageSafeName } from '../ui/fileNames';
import { chunk, fetchAllPages, ID_CHUNK, PAGE_SIZE } from './paging';
import { isBelow } from './storagePaths';

/** Object paths per storage remove request. */
export const REMOVE_CHUNK = 100;
/** Storage folders listed at the same time. */
const PARALLEL_LISTINGS = 8;

const bucket = () => backendClient.storage.from(ARTIFACTS_BUCKET);

/** A fresh path for an input of a job: <job id>/input/<uuid>-<safe name>. */
export function inputPath(jobId: string, name: string): string {
  return `${jobId}/input/${crypto.randomUUID()}-${storageSafeName(name)}`;
}

/** True for a path of a file right in the folder: below it, by one segment. */
export function isFileIn(path: string, folder: string): boolean {
  return isBelow(path, folder) && !path.slice(folder.length + 1).includes('/');
}

/**
 * The stored paths of every file row of the jobs. File rows of outputs are written by workers;
 * a path outside its own job's folder would reach another job's object, so it is left out.
 */
export async function artifactPathsOf(jobIds: readonly string[]): Promise<string[]> {
  const paths: string[] = [];
  for (const slice of chunk(jobIds, ID_CHUNK)) {
    const rows = await fetchAllPages<Pick<JobArtifact, 'job_id' | 'storage_path'>>((from, to) =>
      backendClient.from('job_artifacts').select('job_id, storage_path').in('job_id', slice).order('created_at').order('id').range(from, to),
    );
    for (const row of rows) {
      if (isBelow(row.storage_path, row.job_id)) paths.push(row.storage_path);
      else console.warn('Left a stored file outside its job\'s folder in place', { job: row.job_id, path: row.storage_path });
    }
  }
  return paths;
}

/** Every object path below a folder, at any depth, depth first in listing order. */
export async function listStoredFiles(folder: string): Promise<string[]> {
  const paths: string[] = [];
  for (let offset = 0; ; offset += PAGE_SIZE) {
    const { data, error } = await bucket().list(folder, { limit: PAGE_SIZE, offset });
    if (error) throw error;
    const entries = data ?? [];
    for (const entry of entries) {
      const path = `${folder}/${entry.name}`;
      // An entry without an id is a folder.
      if (entry.id) paths.push(path);
      else paths.push(...(await listStoredFiles(path)));
    }
    if (entries.length < PAGE_SIZE) return paths;
  }
}

/** `listStoredFiles` of each folder, eight at a time, in folder order. */
export async function listStoredFilesUnder(folders: readonly string[]): Promise<string[]> {
  const paths: string[] = [];
  for (const slice of chunk(folders, PARALLEL_LISTINGS)) {
    for (const listed of await Promise.all(slice.map(listStoredFiles))) paths.push(...listed);
  }
  return paths;
}

/** Removes the objects, each path once, a hundred per request; the first error stops the rest. */
export async function removeStoredFiles(paths: readonly string[]): Promise<void> {
  for (const slice of chunk([...new Set(paths)], REMOVE_CHUNK)) {
    const { error } = await bucket().remove(slice);
    if (error) throw error;
  }
}

/**
 * Copies each artifact's object in as an input of the job, with its row; the callback hears
 * each new path. The first error is thrown; what was copied before it stays.
 */
export async function copyArtifactsAsInputs(
  jobId: string,
  artifacts: readonly JobArtifact[],
  onCopied?: (path: string) => void,
): Promise<void> {
  for (const artifact of artifacts) {
    const path = inputPath(jobId, artifact.name);
    const copied = await bucket().copy(artifact.storage_path, path);
    if (copied.error) throw copied.error;
    await insertInputRow({ job_id: jobId, name: artifact.name, storage_path: path, mime_type: artifact.mime_type ?? null, size_bytes: artifact.size_bytes ?? null });
    onCopied?.(path);
  }
}

/** Records a stored input of a job. */
export async function insertInputRow(row: Pick<JobArtifact, 'job_id' | 'name' | 'storage_path' | 'mime_type' | 'size_bytes'>): Promise<void> {
  const { error } = await backendClient.from('job_artifacts').insert({ ...row, kind: 'input' });
  if (error) throw error;
}
