import { IxButton } from '../ui/kit';
import { iconPdfDocument } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { downloadDirAtom } from '../platform/preferences';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast } from '../ui/toast';
import { decodeText } from './decodeText';
import { exportPdf } from './exportPdf';
import { MarkdownView } from './MarkdownView';

export interface MarkdownFileViewerProps {
  data: Uint8Array;
  id: string;
  /** The file's name, without folders. */
  name: string;
}

/** A Markdown report with Export PDF. */
export function MarkdownFileViewer({ data, id, name }: MarkdownFileViewerProps) {
  const { t } = useTranslation();
  const folder = useAtomValue(downloadDirAtom);
  const text = useMemo(() => decodeText(data), [data]);
  const [busy, setBusy] = useState(false);
  const [printing, setPrinting] = useState(false);

  const toPdf = async () => {
    setBusy(true);
    try {
      const result = await exportPdf(name, folder, () => setPrinting(true), () => setPrinting(false));
      if (result?.kind === 'saved') notifySaved(t, result.path, t('viewer.pdfSaved', { path: result.path }));
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div id={id} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton id={`${id}-pdf`} variant="subtle-primary" icon={iconPdfDocument} loading={busy} disabled={busy} onClick={() => void toPdf()}>
          {t('viewer.exportPdf')}
        </IxButton>
      </div>
      <div className="rk-md-doc">
        <MarkdownView>{text}</MarkdownView>
      </div>
      {printing &&
        createPortal(
          <div id="rk-print-root" className="rk-print-doc">
            <MarkdownView>{text}</MarkdownView>
          </div>,
          document.body,
        )}
    </div>
  );
}
