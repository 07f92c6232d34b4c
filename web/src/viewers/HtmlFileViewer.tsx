import { IxButton } from '../ui/kit';
import { iconPdfDocument, iconPrint } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useEffect, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { downloadDirAtom } from '../platform/preferences';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast } from '../ui/toast';
import { decodeText } from './decodeText';
import { exportPdf, pdfFileName, printDocument } from './exportPdf';
import { sanitizeHtml, sanitizeHtmlInSlices, type SanitizedDocument } from './sanitizeHtml';
import { ShadowDocument } from './ShadowDocument';
import { ViewerLoading } from './ViewerLoading';

export interface HtmlFileViewerProps {
  /** The file's bytes. */
  data: Uint8Array;
  /** Element id of the viewer. */
  id: string;
  /** The file's name, without folders. */
  name: string;
}

type Busy = 'print' | 'pdf' | null;

/** Documents up to this size are sanitised at once, which takes no longer than a frame. */
const SLICED_FROM = 64 * 1024;

/** The file's document, sanitised in slices when it is long, so that it never holds the page up. */
function useSanitized(data: Uint8Array): SanitizedDocument | Error | null {
  const small = data.length < SLICED_FROM;
  const now = useMemo(() => (small ? sanitizeHtml(decodeText(data)) : null), [data, small]);
  const [doc, setDoc] = useState<SanitizedDocument | Error | null>(null);
  useEffect(() => {
    if (small) return;
    setDoc(null);
    const abort = new AbortController();
    sanitizeHtmlInSlices(decodeText(data), abort.signal).then(setDoc, (error: unknown) => {
      if (!abort.signal.aborted) setDoc(error instanceof Error ? error : new Error(String(error)));
    });
    return () => abort.abort();
  }, [data, small]);
  return now ?? doc;
}

/** An HTML file, sanitised, on an A4 desk, with Print and Export PDF. */
export function HtmlFileViewer({ data, id, name }: HtmlFileViewerProps) {
  const { t } = useTranslation();
  const folder = useAtomValue(downloadDirAtom);
  const doc = useSanitized(data);
  const [busy, setBusy] = useState<Busy>(null);
  const [printing, setPrinting] = useState(false);
  const enter = () => setPrinting(true);
  const leave = () => setPrinting(false);

  const run = async (action: Exclude<Busy, null>) => {
    setBusy(action);
    try {
      const result = action === 'print' ? await printDocument(enter, leave, pdfFileName(name)) : await exportPdf(name, folder, enter, leave);
      if (result?.kind === 'saved') notifySaved(t, result.path, 'viewer.pdfSaved');
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setBusy(null);
    }
  };

  if (doc instanceof Error) throw doc;
  if (doc === null) return <ViewerLoading id={id} text={t('viewer.readingText')} />;
  return (
    <div id={id} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton id={`${id}-print`} variant="subtle-primary" icon={iconPrint} loading={busy === 'print'} disabled={busy !== null} onClick={() => void run('print')}>
          {t('viewer.print')}
        </IxButton>
        <IxButton id={`${id}-pdf`} variant="subtle-primary" icon={iconPdfDocument} loading={busy === 'pdf'} disabled={busy !== null} onClick={() => void run('pdf')}>
          {t('viewer.exportPdf')}
        </IxButton>
      </div>
      <div className="rk-html-doc">
        <ShadowDocument doc={doc} fit inPieces />
      </div>
      {printing &&
        createPortal(
          <div id="rk-print-root" className="rk-print-html">
            <ShadowDocument doc={doc} fit={false} />
          </div>,
          document.body,
        )}
    </div>
  );
}
