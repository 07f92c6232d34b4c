import { isUnsubmittedVersion, revisionNo, type Translate } from '../data/jobModel';
import type { Job } from '../data/records';

export type VersionRow = Pick<Job, 'id' | 'revision_of' | 'revision_no' | 'revision_kind' | 'status'>;

/** How a version of a task is named: "R0 original", "R2 revised", "R3 edited", "R4 not submitted". */
export function versionLabel(t: Translate, version: VersionRow): string {
  const n = revisionNo(version);
  if (isUnsubmittedVersion(version)) return t('versions.notSubmitted', { n });
  if (version.revision_of === null) return t('versions.original');
  return version.revision_kind === 'agent' ? t('versions.agent', { n }) : t('versions.manual', { n });
}
