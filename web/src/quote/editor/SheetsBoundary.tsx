import { IxButton, IxMessageBar } from '../../ui/kit';
import { useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ErrorBoundary } from '../../ui/ErrorBoundary';
import { errorText } from '../../ui/format';
import type { EditorSession } from './session';

export interface SheetsBoundaryProps {
  session: EditorSession;
  /** Tells the user of a failure the sheets recovered from. */
  report: (message: string) => void;
  children: ReactNode;
}

/**
 * Keeps a failure on the sheets inside the editor: the session (its documents, its history)
 * lives above, so the sheets are mounted afresh from the current document and the user edits
 * on. A sheet that fails again before anything changed is not mounted in a loop: it waits for
 * the user to try again.
 */
export function SheetsBoundary({ session, report, children }: SheetsBoundaryProps) {
  const { t } = useTranslation();
  const [mount, setMount] = useState(0);
  const [stuck, setStuck] = useState<string | null>(null);
  // The session's version when the sheets were last mounted afresh after a failure.
  const failedAt = useRef<number | null>(null);

  const caught = (error: Error) => {
    const message = errorText(error);
    const again = failedAt.current === session.getVersion();
    // What was open referred to the elements that are gone.
    session.dropEverything();
    if (again) {
      setStuck(message);
      return;
    }
    failedAt.current = session.getVersion();
    report(t('quoteEditor.sheetFailed', { message }));
    setMount((n) => n + 1);
  };

  if (stuck !== null) {
    return (
      <IxMessageBar id="quote-editor-sheet-failed" type="alarm" persistent>
        {t('quoteEditor.sheetStuck', { message: stuck })}{' '}
        <IxButton
          id="qe-sheet-retry"
          variant="subtle-primary"
          onClick={() => {
            failedAt.current = null;
            setStuck(null);
            setMount((n) => n + 1);
          }}
        >
          {t('quoteEditor.sheetRetry')}
        </IxButton>
      </IxMessageBar>
    );
  }
  return (
    <ErrorBoundary key={mount} onCatch={caught} fallback={() => null}>
      {children}
    </ErrorBoundary>
  );
}
