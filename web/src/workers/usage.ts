// How a worker's engine usage reads: the engines in the order shown, the tone of a limit, the
// label of a limit and the account line.
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import type { UsageLimit, Worker, WorkerAccount } from '../data/records';
import { isEngineSignedOut } from './workerModel';

/** From this share of a limit on, the limit is shown as a warning; from 100 % as an error. */
export const USAGE_WARN_PERCENT = 80;

export type UsageTone = 'error' | 'warning' | 'default';

export function usageTone(percent: number): UsageTone {
  if (percent >= 100) return 'error';
  if (percent >= USAGE_WARN_PERCENT) return 'warning';
  return 'default';
}

/** A limit's share as a bar holds it: 0 to 100. */
export function barValue(percent: number): number {
  return Math.min(Math.max(percent, 0), 100);
}

/** The engines shown for a worker: `only` alone when the worker lists it; else signed-out ones last. */
export function shownEngines(worker: Worker, only?: string | null): string[] {
  if (only) return worker.engines.includes(only) ? [only] : [];
  const signedOut = (engine: string) => isEngineSignedOut(worker, engine);
  return [...worker.engines.filter((engine) => !signedOut(engine)), ...worker.engines.filter(signedOut)];
}

/** The limit used the most; the first of equals. */
export function topLimit(limits: readonly UsageLimit[]): UsageLimit | null {
  let top: UsageLimit | null = null;
  for (const limit of limits) if (top === null || limit.used_percent > top.used_percent) top = limit;
  return top;
}

export function accountLine(account: Pick<WorkerAccount, 'email' | 'organization'> | null | undefined): string {
  if (!account) return '';
  return [account.email, account.organization].filter((part): part is string => !!part).join(' · ');
}

/** A function from a limit to its text in the UI language. */
export function useLimitLabel(): (limit: UsageLimit) => string {
  const { t } = useTranslation();
  return useCallback(
    (limit: UsageLimit) => {
      switch (limit.id) {
        case 'five_hour':
          return t('workers.limitFiveHour');
        case 'weekly':
          return t('workers.limitWeekly');
        case 'weekly_model':
          return t('workers.limitWeeklyModel', { model: limit.model ?? '' });
        default:
          return limit.label ?? '';
      }
    },
    [t],
  );
}
