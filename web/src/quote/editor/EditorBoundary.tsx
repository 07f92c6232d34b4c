import { IxButton, IxMessageBar } from '../../ui/kit';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ErrorBoundary } from '../../ui/ErrorBoundary';
import { errorText } from '../../ui/format';

/**
 * Keeps a failure anywhere in the editor (its toolbar, its bars, its dialogs) on the editor's own
 * place, not the whole program's: Try again opens the editor afresh, and the edits it kept at
 * every change are taken up again as it opens.
 */
export function EditorBoundary({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <ErrorBoundary
      fallback={(error, reset) => (
        <IxMessageBar id="quote-editor-failed" type="alarm" persistent>
          {t('quoteEditor.failed', { message: errorText(error) })}{' '}
          <IxButton id="qe-editor-retry" variant="subtle-primary" onClick={reset}>
            {t('quoteEditor.sheetRetry')}
          </IxButton>
        </IxMessageBar>
      )}
    >
      {children}
    </ErrorBoundary>
  );
}
