// What a model view shows while its model is read: the time the worker has spent on it so far
// against the limit, and a way to stop it. The reader says nothing until it ends, so the time is
// the only progress there is to show.
import { IxButton, IxSpinner } from '../../ui/kit';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { STEP_READ_LIMIT_MS, StepReadTooLong } from './stepWorker';

export interface StepReadingProps {
  id: string;
  /** When the worker took the model up (`performance.now()`); null while it waits its turn. */
  since: number | null;
  onStop: () => void;
}

export function StepReading({ id, since, onStop }: StepReadingProps) {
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
      <span>{t('viewer.loadingStep')}</span>
      {since !== null && (
        <span id={`${id}-elapsed`}>{t('viewer.stepElapsed', { seconds: Math.max(0, Math.floor((now - since) / 1000)), limit: STEP_READ_LIMIT_MS / 1000 })}</span>
      )}
      <IxButton id={`${id}-stop`} variant="subtle-primary" onClick={onStop}>
        {t('viewer.stop')}
      </IxButton>
    </div>
  );
}

/** The failure's text for the viewer: its own words for a read past the time limit. */
export function stepFailureText(error: unknown, errorText: (error: unknown) => string, t: (key: 'viewer.stepTooLong', values: { limit: number }) => string): string {
  return error instanceof StepReadTooLong ? t('viewer.stepTooLong', { limit: STEP_READ_LIMIT_MS / 1000 }) : errorText(error);
}
