import { IxButton, IxMessageBar } from '../ui/kit';
import { iconDownload } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { downloadAskAtom, downloadDirAtom } from '../platform/preferences';
import { saveDownload } from '../ui/downloads';
import { formatBytes } from '../ui/format';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast } from '../ui/toast';

export interface TooLargeToShowProps {
  data: Uint8Array;
  id: string;
  /** What the file is saved as, without folders. */
  name: string;
  /** The most this viewer shows, in bytes. */
  limit: number;
}

/** A file larger than its viewer shows in a few seconds: its size, the limit, and its download. */
export function TooLargeToShow({ data, id, name, limit }: TooLargeToShowProps) {
  const { t } = useTranslation();
  const dir = useAtomValue(downloadDirAtom);
  const ask = useAtomValue(downloadAskAtom);
  const [busy, setBusy] = useState(false);
  const download = async () => {
    setBusy(true);
    try {
      const path = await saveDownload(new Blob([data as Uint8Array<ArrayBuffer>]), name, { dir, ask });
      if (path !== null) notifySaved(t, path);
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div id={id} className="rk-viewer">
      <IxMessageBar type="info" persistent>
        {t('viewer.tooLarge', { size: formatBytes(data.length), limit: formatBytes(limit) })}
      </IxMessageBar>
      <div className="rk-toolbar">
        <IxButton id={`${id}-download`} variant="primary" icon={iconDownload} loading={busy} disabled={busy} onClick={() => void download()}>
          {t('job.download')}
        </IxButton>
      </div>
    </div>
  );
}
