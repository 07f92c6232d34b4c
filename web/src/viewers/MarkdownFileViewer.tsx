import { IxButton } from '../ui/kit';
import { iconPdfDocument } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { memo, useState } from 'react';
import type { RootContent } from 'hast';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { downloadDirAtom } from '../platform/preferences';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast } from '../ui/toast';
import { exportPdf } from './exportPdf';
import { markdownComponents } from './MarkdownView';
import { showMarkdown } from './markdownTree';
import { useMarkdownPieces } from './textWorker';
import { ViewerLoading } from './ViewerLoading';

export interface MarkdownFileViewerProps {
  data: Uint8Array;
  id: string;
  /** The file's name, without folders. */
  name: string;
}

/** One piece of a report, drawn once: pieces read later leave it as it is. */
const Piece = memo(function Piece({ blocks }: { blocks: RootContent[] }) {
  return <div className="rk-markdown__piece">{showMarkdown(blocks, markdownComponents)}</div>;
});

function Pieces({ pieces }: { pieces: RootContent[][] }) {
  return pieces.map((blocks, at) => <Piece key={at} blocks={blocks} />);
}

/**
 * A Markdown report with Export PDF. It is read in the text worker piece by piece, and each piece
 * is shown as it comes; Export PDF waits for the whole.
 */
export function MarkdownFileViewer({ data, id, name }: MarkdownFileViewerProps) {
  const { t } = useTranslation();
  const folder = useAtomValue(downloadDirAtom);
  const { pieces, done, error } = useMarkdownPieces(data);
  const [busy, setBusy] = useState(false);
  const [printing, setPrinting] = useState(false);

  const toPdf = async () => {
    setBusy(true);
    try {
      const result = await exportPdf(name, folder, () => setPrinting(true), () => setPrinting(false));
      if (result?.kind === 'saved') notifySaved(t, result.path, 'viewer.pdfSaved');
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setBusy(false);
    }
  };

  if (error) throw error;
  if (pieces.length === 0) return <ViewerLoading id={id} text={t('viewer.readingText')} />;
  return (
    <div id={id} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton id={`${id}-pdf`} variant="subtle-primary" icon={iconPdfDocument} loading={busy} disabled={busy || !done} onClick={() => void toPdf()}>
          {t('viewer.exportPdf')}
        </IxButton>
      </div>
      <div className="rk-md-doc">
        {/* A report of more than one piece is held to the view's height and contained, so that each
            piece as it comes lays out nothing around it. */}
        <div className={pieces.length > 1 || !done ? 'rk-markdown rk-markdown--long' : 'rk-markdown'}>
          <Pieces pieces={pieces} />
        </div>
      </div>
      {printing &&
        createPortal(
          <div id="rk-print-root" className="rk-print-doc">
            <div className="rk-markdown">
              <Pieces pieces={pieces} />
            </div>
          </div>,
          document.body,
        )}
    </div>
  );
}
