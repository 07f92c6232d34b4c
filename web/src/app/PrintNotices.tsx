// The host answers export_pdf as soon as the print dialog is asked for; what became of the print
// comes later, as an event: the PDF the dialog's file printer wrote, named with a way to its
// folder, or the failure, shown rather than lost. The notices' code loads with the first one, so
// that none of it is in the first screen's JavaScript.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { isDesktop, loadHost } from '../platform/desktop';

const textOf = (payload: unknown, key: string): string | null => {
  if (typeof payload !== 'object' || payload === null || !Object.hasOwn(payload, key)) return null;
  const value = (payload as Record<string, unknown>)[key];
  return typeof value === 'string' && value !== '' ? value : null;
};

/** Shows the outcome of the window's prints; renders nothing. */
export function PrintNotices() {
  const { t } = useTranslation();
  useEffect(() => {
    if (!isDesktop) return;
    let stopped = false;
    const unlisten: (() => void)[] = [];
    void loadHost().then(
      (host) => {
        if (stopped) return;
        unlisten.push(
          host.listen(host.FILE_WRITTEN_EVENT, (payload) => {
            const path = textOf(payload, 'path');
            if (path === null) return;
            void import('../ui/savedNotice').then(({ notifySaved }) => notifySaved(t, path, t('viewer.pdfSaved', { path })));
          }),
          host.listen(host.PRINT_FAILED_EVENT, (payload) => {
            const error = new Error(textOf(payload, 'message') ?? 'printing failed');
            void import('../ui/toast').then(({ showErrorToast }) => showErrorToast(t('viewer.printFailed'), error));
          }),
        );
      },
      () => undefined,
    );
    return () => {
      stopped = true;
      for (const stop of unlisten) stop();
    };
  }, [t]);
  return null;
}
