// The side column of a version: its overview, the task's notes, its outputs with "Download all"
// and its inputs.
import { IxButton } from '../ui/kit';
import { iconDownload } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { bundleFileName, isActiveJob, revisionNo } from '../data/jobModel';
import { versionFileName } from '../ui/fileNames';
import type { Job, JobArtifact } from '../data/records';
import { builtinAgentsByIdAtom } from '../ui/builtinAgents';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast, showNoticeToast } from '../ui/toast';
import { WithTooltip } from '../ui/WithTooltip';
import { workersByIdAtom } from '../workers';
import { ArtifactList } from '../jobs/ArtifactList';
import { BundleTooLargeError, downloadBundleAtom } from '../jobs/outputBundle';
import { overviewRows } from './overviewRows';
import { ReadFailed, type FailedRead } from '../ui/ReadFailed';
import type { VersionInputs } from './versionInputs';

function Card({ id, title, actions, children }: { id?: string; title: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section id={id} className="rk-panel">
      <div className="rk-panel__head rk-panel__head--card">
        <h2 className="rk-panel__title">{title}</h2>
        {actions}
      </div>
      {children}
    </section>
  );
}

export function OverviewCard({ task, shown }: { task: Job; shown: Job }) {
  const { t } = useTranslation();
  const agentsById = useAtomValue(builtinAgentsByIdAtom);
  const workersById = useAtomValue(workersByIdAtom);
  return (
    <Card id="job-overview" title={t('job.overview')}>
      <dl className="rk-kv">
        {overviewRows(task, shown, { agentsById, workersById, t }).map((row) => (
          <div key={row.label} className="rk-kv__row" data-row={row.label}>
            <dt>{t(row.label)}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
    </Card>
  );
}

export function NotesCard({ notes }: { notes: string }) {
  const { t } = useTranslation();
  return (
    <Card id="job-notes" title={t('job.notes')}>
      <p className="rk-job-notes">{notes}</p>
    </Card>
  );
}

export interface FileCardProps {
  onView: (artifact: JobArtifact) => void;
  onBrowse: (artifact: JobArtifact) => void;
}

export function OutputsCard({ task, shown, outputs, failed, onView, onBrowse }: FileCardProps & { task: Job; shown: Job; outputs: readonly JobArtifact[]; failed: FailedRead | null }) {
  const { t } = useTranslation();
  const download = useAtomValue(downloadBundleAtom);
  const saveName = (artifact: JobArtifact) => versionFileName(task.title, revisionNo(shown), artifact.name);

  const downloadAll = async () => {
    try {
      const path = await download.mutateAsync({ fileName: bundleFileName(t, 'outputs', task.title, shown), artifacts: outputs });
      if (path !== null) notifySaved(t, path);
    } catch (error) {
      if (error instanceof BundleTooLargeError) showNoticeToast('error', t('common.error'), t('job.bundleTooLarge'));
      else showErrorToast(t('common.error'), error);
    }
  };

  return (
    <Card
      id="job-outputs"
      title={failed ? t('job.outputs') : `${t('job.outputs')} (${outputs.length})`}
      actions={
        outputs.length > 1 && (
          <WithTooltip text={t('job.downloadAllHelp')}>
            <IxButton id="download-all-outputs" variant="subtle-primary" icon={iconDownload} loading={download.isPending} onClick={() => void downloadAll()}>
              {t('job.downloadAll')}
            </IxButton>
          </WithTooltip>
        )
      }
    >
      {failed ? (
        <ReadFailed id="job-outputs-failed" read={failed} />
      ) : (
        <ArtifactList artifacts={outputs} saveName={saveName} emptyText={t(isActiveJob(shown) ? 'job.outputsPending' : 'job.noOutputs')} onView={onView} onBrowse={onBrowse} />
      )}
    </Card>
  );
}

export function InputsCard({ task, shown, listing, failed, onView, onBrowse }: FileCardProps & { task: Job; shown: Job; listing: VersionInputs; failed: FailedRead | null }) {
  const { t } = useTranslation();
  const saveName = (artifact: JobArtifact) => versionFileName(task.title, revisionNo(shown), artifact.name);
  const { inputs, notes, redoCount } = listing;
  return (
    <Card id="job-inputs" title={failed ? t('job.inputs') : `${t('job.inputs')} (${inputs.length})`}>
      {failed && <ReadFailed id="job-inputs-failed" read={failed} />}
      {!failed && (inputs.length > 0 || redoCount === 0) && <ArtifactList artifacts={inputs} saveName={saveName} notes={notes} emptyText={t('job.noInputs')} onView={onView} onBrowse={onBrowse} />}
      {redoCount > 0 && (
        <p id="job-inputs-redo" className="rk-inputs-redo rk-muted">
          {t('job.redoInputs', { n: redoCount })}
        </p>
      )}
    </Card>
  );
}
