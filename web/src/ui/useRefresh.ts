import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { showErrorToast } from './toast';

/** The spinner stays at least this long, so that a quick answer still shows it was asked. */
export const MIN_REFRESH_MS = 500;

/** What a refetch answers; an error in it means the refresh failed. */
export type Refetch = () => Promise<{ error?: unknown } | unknown>;

/** Behind the refresh buttons: one refetch at a time, shown busy for at least half a second. */
export function useRefresh(refetch: Refetch): { refreshing: boolean; refresh: () => Promise<void> } {
  const { t } = useTranslation();
  const [refreshing, setRefreshing] = useState(false);
  const busy = useRef(false);

  const refresh = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setRefreshing(true);
    const started = Date.now();
    try {
      const result = await refetch();
      const error = result && typeof result === 'object' && 'error' in result ? result.error : null;
      if (error) showErrorToast(t('common.refreshFailed'), error);
    } catch (error) {
      showErrorToast(t('common.refreshFailed'), error);
    } finally {
      const left = MIN_REFRESH_MS - (Date.now() - started);
      if (left > 0) await new Promise((resolve) => setTimeout(resolve, left));
      busy.current = false;
      setRefreshing(false);
    }
  }, [refetch, t]);

  return { refreshing, refresh };
}
