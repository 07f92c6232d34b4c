import { StrictMode, type ReactNode } from 'react';
import { Provider as StoreProvider } from 'jotai';
import { QueryClientAtomProvider } from 'jotai-tanstack-query/react';
import { IxApplicationContext } from '@siemens/ix-react';
import { queryClient } from '../data/queryClient';
import { appStore } from '../state/store';
import { ErrorBoundary } from '../ui/ErrorBoundary';
import { BootErrorFallback } from './BootErrorFallback';
import { noteRootError } from './startHealth';

/**
 * Strict mode › state store › query cache (shared with the store's query atoms, never a
 * second cache) › root error boundary › the application.
 */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <StrictMode>
      <StoreProvider store={appStore}>
        <QueryClientAtomProvider client={queryClient}>
          <ErrorBoundary fallback={(error) => <BootErrorFallback error={error} />} onCatch={noteRootError}>
            <IxApplicationContext>{children}</IxApplicationContext>
          </ErrorBoundary>
        </QueryClientAtomProvider>
      </StoreProvider>
    </StrictMode>
  );
}
