import { IxButton, IxMessageBar, IxSpinner } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import type { JobArtifact } from '../data/records';
import { useArchiveEntries } from '../data/storedBytes';
import { MAX_ARCHIVE_ENTRY_BYTES, type ArchiveEntry } from '../data/archives';
import { archiveErrorText, isReadFailure } from '../ui/archiveErrorText';
import { failedRead, ReadFailed } from '../ui/ReadFailed';
import { formatBytes } from '../ui/format';
import { fileKindOf, lastSegment } from '../viewers';
import { markBidiControls, OutsideText } from '../ui/outsideText';

export interface ArchiveBrowserProps {
  /** The stored archive. */
  artifact: JobArtifact;
  /** Element id of the list, and the prefix of its buttons' ids. */
  id: string;
  onView: (entry: ArchiveEntry, index: number) => void;
}

/** The files inside a stored archive, each viewable one with View; nothing is unpacked to disk. */
export function ArchiveBrowser({ artifact, id, onView }: ArchiveBrowserProps) {
  const { t } = useTranslation();
  const entries = useArchiveEntries(artifact.storage_path);

  // A stored archive is written once: its entries read before stay true when reading them again fails.
  const unread = failedRead(entries);
  if (unread) {
    // The archive's own faults are final; a download that failed is asked again on Retry.
    if (isReadFailure(unread.error)) return <ReadFailed id={id} read={unread} />;
    return (
      <IxMessageBar id={id} type="alarm" persistent>
        {t('archive.failed', { message: archiveErrorText(t, unread.error) })}
      </IxMessageBar>
    );
  }
  if (!entries.data) {
    return (
      <div id={id} className="rk-archive rk-archive--loading">
        <IxSpinner size="small" />
        <span>{t('archive.opening')}</span>
      </div>
    );
  }

  const list = entries.data;
  const viewable = list.filter((entry) => fileKindOf(entry.path)).length;
  return (
    <div id={id} className="rk-archive">
      <p className="rk-muted rk-archive__summary">{list.length === 0 ? t('archive.empty') : t('archive.summary', { count: list.length, viewable })}</p>
      <ul className="rk-artifacts">
        {list.map((entry, index) => {
          const slash = entry.path.lastIndexOf('/');
          const folder = slash > 0 ? entry.path.slice(0, slash) : null;
          return (
            // An archive may hold several entries of one name: the place in the list is the key.
            <li key={index} className="rk-artifact">
              <div className="rk-artifact__text">
                <div className="rk-artifact__name" title={markBidiControls(entry.path)}>
                  <OutsideText text={lastSegment(entry.path)} />
                </div>
                <div className="rk-artifact__meta">
                  {folder !== null && (
                    <>
                      <OutsideText text={folder} />
                      {' · '}
                    </>
                  )}
                  {entry.size === null ? t('archive.sizeUnknown') : formatBytes(entry.size)}
                </div>
              </div>
              {fileKindOf(entry.path) && entry.size !== null && entry.size <= MAX_ARCHIVE_ENTRY_BYTES && (
                <IxButton id={`${id}-view-${index}`} variant="subtle-primary" aria-label={`${t('viewer.view')} ${markBidiControls(entry.path)}`} onClick={() => onView(entry, index)}>
                  {t('viewer.view')}
                </IxButton>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
