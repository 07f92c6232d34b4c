import { IxButton, IxMessageBar } from '../ui/kit';
import { Suspense, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ErrorBoundary } from '../ui/ErrorBoundary';
import { ViewerLoading } from './ViewerLoading';

/**
 * A viewer with its loading state while its module arrives and an error screen with Retry; the
 * error screen also gives way when `resetOn` changes (another file).
 */
export function ViewerFrame({ id, resetOn, children }: { id: string; resetOn?: unknown; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <ErrorBoundary
      resetOn={resetOn}
      fallback={(error, reset) => (
        <div id={id} className="rk-viewer rk-viewer--loading">
          <IxMessageBar type="alarm" persistent>
            {t('viewer.failed', { message: error.message })}
          </IxMessageBar>
          <IxButton variant="secondary" onClick={reset}>
            {t('common.retry')}
          </IxButton>
        </div>
      )}
    >
      <Suspense fallback={<ViewerLoading id={id} text={t('viewer.starting')} />}>{children}</Suspense>
    </ErrorBoundary>
  );
}
