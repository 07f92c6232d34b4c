import type { Job, JobEvent } from '../data/records';
import { eventText, knownCode, type EventTranslate } from '../jobs/eventText';

/**
 * The text of a version's error: the text of the code that its last coded error event carries,
 * in the UI language, when the tables know that code; the version's own `error` otherwise.
 */
export function errorShown(job: Pick<Job, 'error'>, events: readonly JobEvent[], translate: EventTranslate): string | null {
  const coded = events.findLast((event) => event.kind === 'error' && typeof event.payload?.code === 'string');
  if (coded && knownCode(coded) !== null) return eventText(coded, translate);
  return job.error;
}
