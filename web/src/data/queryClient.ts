import { QueryClient, focusManager } from '@tanstack/react-query';
import { boundUnshownBytes } from './byteBudget';

const TEN_MINUTES = 600_000;

/** The page's one query cache. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: {
      staleTime: 30_000,
      retry: 1,
      refetchOnWindowFocus: true,
    },
  },
});

// Per-key exceptions, by the key's name.
queryClient.setQueryDefaults(['artifact-bytes'], { staleTime: Infinity, gcTime: TEN_MINUTES });
queryClient.setQueryDefaults(['archive-entries'], { staleTime: Infinity, gcTime: TEN_MINUTES, retry: false });
queryClient.setQueryDefaults(['archive-entry-bytes'], { staleTime: Infinity, gcTime: TEN_MINUTES, retry: false });
queryClient.setQueryDefaults(['workers'], { refetchInterval: 60_000 });
queryClient.setQueryDefaults(['worker-accounts'], { refetchInterval: 60_000 });
queryClient.setQueryDefaults(['builtin-agents'], { staleTime: 300_000 });
queryClient.setQueryDefaults(['pricing-preset'], { staleTime: Infinity });
// File bytes that no screen shows leave within a budget, long before their ten minutes.
boundUnshownBytes(queryClient);

/**
 * The query library only listens to visibility changes, but a desktop window that loses and
 * regains focus to another program stays visible all along; so the window's focus is heard
 * too. Either event makes the library look at the focus state again and tell its queries.
 */
export function focusListener(refocus: () => void): () => void {
  const listener = () => refocus();
  window.addEventListener('visibilitychange', listener, false);
  window.addEventListener('focus', listener, false);
  return () => {
    window.removeEventListener('visibilitychange', listener);
    window.removeEventListener('focus', listener);
  };
}

if (typeof window !== 'undefined') focusManager.setEventListener((setFocused) => focusListener(() => setFocused()));
