import { StrictMode, type ReactNode } from 'react';
import { Provider as StoreProvider } from 'jotai';
import { QueryClientProvider } from '@tanstack/react-query';
import { IxApplicationContext } from '../ui/kit';
import { queryClient } from '../data/queryClient';
import { appStore } from '../state/store';
import { ErrorBoundary } from '../ui/ErrorBoundary';
import { BootErrorFallback } from './BootErrorFallback';
import { noteRootError } from './startHealth';

/**
 * Strict mode › state store › query cache › root error boundary › the application. The store
 * already holds the cache in its `queryClientAtom`; a provider that made its own jotai store
 * here would hide `appStore` from every component.
 */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <StrictMode>
      <StoreProvider store={appStore}>
        <QueryClientProvider client={queryClient}>
          <ErrorBoundary fallback={(error) => <BootErrorFallback error={error} />} onCatch={noteRootError}>
            <IxApplicationContext>{children}</IxApplicationContext>
          </ErrorBoundary>
        </QueryClientProvider>
      </StoreProvider>
    </StrictMode>
  );
}
