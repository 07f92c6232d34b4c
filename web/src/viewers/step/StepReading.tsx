// What a model view shows while its model is read: the time against the read's limit and Stop.
import { useTranslation } from 'react-i18next';
import { ReadingProgress } from '../ReadingProgress';
import { STEP_READ_LIMIT_MS, StepReadTooLong } from './stepWorker';

export interface StepReadingProps {
  id: string;
  /** When the worker took the model up (`performance.now()`); null while it waits its turn. */
  since: number | null;
  onStop: () => void;
}

export function StepReading({ id, since, onStop }: StepReadingProps) {
  const { t } = useTranslation();
  return <ReadingProgress id={id} text={t('viewer.loadingStep')} since={since} limitMs={STEP_READ_LIMIT_MS} onStop={onStop} />;
}

/** The failure's text for the viewer: its own words for a read past the time limit. */
export function stepFailureText(error: unknown, errorText: (error: unknown) => string, t: (key: 'viewer.stepTooLong', values: { limit: number }) => string): string {
  return error instanceof StepReadTooLong ? t('viewer.stepTooLong', { limit: STEP_READ_LIMIT_MS / 1000 }) : errorText(error);
}
