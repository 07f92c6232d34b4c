import { revisionNo } from '../../data/jobModel';
import type { Job } from '../../data/records';

type Comparable = Pick<Job, 'id' | 'base_job_id' | 'revision_no'>;

/**
 * The version to compare a version with: its base when that is among the others, else the
 * nearest older one, else the nearest newer one; null when there is no other.
 */
export function pickCompareVersion<V extends Comparable>(version: Comparable, versions: readonly V[]): V | null {
  const others = versions.filter((other) => other.id !== version.id);
  const base = others.find((other) => other.id === version.base_job_id);
  if (base) return base;
  const n = revisionNo(version);
  let older: V | null = null;
  let newer: V | null = null;
  for (const other of others) {
    const m = revisionNo(other);
    if (m < n && (older === null || m > revisionNo(older))) older = other;
    if (m > n && (newer === null || m < revisionNo(newer))) newer = other;
  }
  return older ?? newer;
}
