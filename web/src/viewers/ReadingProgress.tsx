// What a heavy viewer shows while its file is read in a worker: the time the worker has spent on
// it so far against the limit, and a way to stop it. The readers say nothing until they end, so
// the time is the only progress there is to show.
import { IxButton, IxSpinner } from '../ui/kit';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

export interface ReadingProgressProps {
  id: string;
  /** What is being read. */
  text: string;
  /** When the worker took the file up (`performance.now()`); null while it waits its turn. */
  since: number | null;
  limitMs: number;
  onStop: () => void;
}

export function ReadingProgress({ id, text, since, limitMs, onStop }: ReadingProgressProps) {
  const { t } = useTranslation();
  const [now, setNow] = useState(() => performance.now());
  useEffect(() => {
    if (since === null) return;
    setNow(performance.now());
    const timer = setInterval(() => setNow(performance.now()), 1000);
    return () => clearInterval(timer);
  }, [since]);
  return (
    <div className="rk-viewer__overlay">
      <IxSpinner size="small" />
      <span>{text}</span>
      {since !== null && (
        <span id={`${id}-elapsed`}>{t('viewer.stepElapsed', { seconds: Math.max(0, Math.floor((now - since) / 1000)), limit: Math.round(limitMs / 1000) })}</span>
      )}
      <IxButton id={`${id}-stop`} variant="subtle-primary" onClick={onStop}>
        {t('viewer.stop')}
      </IxButton>
    </div>
  );
}
