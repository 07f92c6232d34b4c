import { IxButton, IxIcon, IxSpinner } from '../ui/kit';
import { iconDocument, iconDownload, iconFolderOpen } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import type { JobArtifact } from '../data/records';
import { isArchiveName } from '../ui/fileNames';
import { formatBytes, formatDateTime } from '../ui/format';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast } from '../ui/toast';
import { fileKindOf } from '../viewers';
import { downloadArtifactAtom } from './outputBundle';
import { markBidiControls, OutsideText } from '../ui/outsideText';

export interface ArtifactListProps {
  /** Shown in the given order. */
  artifacts: readonly JobArtifact[];
  /** A note line per artifact id. */
  notes?: ReadonlyMap<string, string>;
  emptyText: string;
  onView?: (artifact: JobArtifact) => void;
  onBrowse?: (artifact: JobArtifact) => void;
  /** The name a file is saved under; its own name when not given. */
  saveName?: (artifact: JobArtifact) => string;
}

/** A version's files with View, Open bundle and Download. */
export function ArtifactList({ artifacts, notes, emptyText, onView, onBrowse, saveName = (artifact) => artifact.name }: ArtifactListProps) {
  const { t } = useTranslation();
  const download = useAtomValue(downloadArtifactAtom);
  // The mutation follows its latest call, so only the latest download shows its spinner.
  const downloading = download.isPending ? download.variables?.artifact.id : undefined;

  if (artifacts.length === 0) {
    return <p className="rk-muted">{emptyText}</p>;
  }

  const save = async (artifact: JobArtifact) => {
    try {
      const path = await download.mutateAsync({ artifact, name: saveName(artifact) });
      if (path !== null) notifySaved(t, path);
    } catch (error) {
      showErrorToast(t('common.error'), error);
    }
  };

  return (
    <ul className="rk-artifacts">
      {artifacts.map((artifact) => {
        const note = notes?.get(artifact.id);
        return (
          <li key={artifact.id} className={artifact.kind === 'output' ? 'rk-artifact rk-artifact--output' : 'rk-artifact'}>
            <IxIcon className="rk-artifact__icon" name={iconDocument} size="16" />
            <div className="rk-artifact__text">
              <div className="rk-artifact__name" title={markBidiControls(artifact.name)}>
                <OutsideText text={artifact.name} />
              </div>
              {note && (
                <div className="rk-artifact__note" title={note}>
                  {note}
                </div>
              )}
              <div className="rk-artifact__meta">
                {formatBytes(artifact.size_bytes)} · {formatDateTime(artifact.created_at)}
              </div>
            </div>
            {onView && fileKindOf(artifact.name) && (
              <IxButton id={`view-${artifact.id}`} variant="subtle-primary" aria-label={`${t('viewer.view')} ${markBidiControls(artifact.name)}`} onClick={() => onView(artifact)}>
                {t('viewer.view')}
              </IxButton>
            )}
            {onBrowse && isArchiveName(artifact.name) && (
              <IxButton
                id={`browse-${artifact.id}`}
                variant="subtle-primary"
                icon={iconFolderOpen}
                aria-label={`${t('archive.browse')} ${markBidiControls(artifact.name)}`}
                onClick={() => onBrowse(artifact)}
              >
                {t('archive.browse')}
              </IxButton>
            )}
            {downloading === artifact.id ? (
              <IxSpinner size="small" className="rk-artifact__busy" />
            ) : (
              <IxButton id={`download-${artifact.id}`} variant="subtle-primary" icon={iconDownload} onClick={() => void save(artifact)}>
                {t('job.download')}
              </IxButton>
            )}
          </li>
        );
      })}
    </ul>
  );
}
