import { IxMessageBar } from '../ui/kit';
import { lazy } from 'react';
import { useTranslation } from 'react-i18next';
import { archiveErrorText, isReadFailure } from '../ui/archiveErrorText';
import { ReadFailed } from '../ui/ReadFailed';
import type { Refetch } from '../ui/useRefresh';
import { fileKindOf, lastSegment, type FileKind } from './fileKind';
import { TextFileViewer } from './TextFileViewer';
import { HtmlFileViewer } from './HtmlFileViewer';
import { ImageViewer } from './ImageViewer';
import { MarkdownFileViewer } from './MarkdownFileViewer';
import { TooLargeToShow } from './TooLargeToShow';
import { ViewerFrame } from './ViewerFrame';
import { ViewerLoading } from './ViewerLoading';
import type { ViewerReview } from './viewerReview';

// The heavy viewers are modules of their own, fetched the first time a file needs them.
const StepViewer = lazy(() => import('./step/StepViewer').then((module) => ({ default: module.StepViewer })));
const DxfDrawingViewer = lazy(() => import('./dxf/DxfDrawingViewer').then((module) => ({ default: module.DxfDrawingViewer })));

/**
 * The largest text, Markdown and HTML files shown, in bytes: what the window reads and draws in
 * a few seconds (the benchmark `tests/bench/textViewers.ts` measures them). A text file is read
 * in a worker and drawn row by row, a Markdown file read there in pieces; an HTML document is
 * parsed in one go, then copied in slices and shown in pieces, its first screen first. A larger
 * file is offered for download.
 */
export const SHOWN_LIMITS: Readonly<Partial<Record<FileKind, number>>> = {
  text: 128 * 1024 * 1024,
  markdown: 4 * 1024 * 1024,
  html: 1024 * 1024,
};

/** The state of the query for a file's bytes (a query result fits it). */
export interface BytesState {
  status: 'pending' | 'error' | 'success';
  data: Uint8Array | undefined;
  error: unknown;
  /** Reads the bytes again; a failed read offers it as a retry. */
  refetch?: Refetch;
}

export interface FileViewerProps {
  /** The file's name, possibly with folders. */
  name: string;
  bytes: BytesState;
  /** Element id of the viewer. */
  id: string;
  /** A text for the viewer's toolbar. */
  hint?: string;
  /** Passed to the model, drawing and image viewers only. */
  review?: ViewerReview;
  /** What a file too large to show is saved as (its job's and version's name with its own); else its last segment. */
  saveAs?: string;
}

/** A file in the viewer its name calls for, once its bytes are here. */
export function FileViewer({ name, bytes, id, hint, review, saveAs }: FileViewerProps) {
  const { t } = useTranslation();
  // A stored file is written once: bytes read before stay true when reading them again fails.
  if (bytes.status === 'error' && bytes.data === undefined) {
    // A read that failed may succeed when asked again; a file that cannot be shown will not.
    if (bytes.refetch && isReadFailure(bytes.error)) return <ReadFailed id={id} read={{ error: bytes.error, retry: bytes.refetch }} />;
    return (
      <IxMessageBar id={id} type="alarm" persistent>
        {t('viewer.failed', { message: archiveErrorText(t, bytes.error) })}
      </IxMessageBar>
    );
  }
  if (bytes.status === 'pending' || !bytes.data) return <ViewerLoading id={id} text={t('viewer.downloading')} />;
  const data = bytes.data;
  const shortName = lastSegment(name);
  const kind = fileKindOf(name);
  const limit = kind && SHOWN_LIMITS[kind];
  if (limit !== undefined && limit !== null && data.length > limit) return <TooLargeToShow data={data} id={id} name={saveAs ?? shortName} limit={limit} />;
  const viewer = (() => {
    switch (kind) {
      case 'step':
        return <StepViewer data={data} id={id} hint={hint} review={review} />;
      case 'markdown':
        return <MarkdownFileViewer data={data} id={id} name={shortName} />;
      case 'html':
        return <HtmlFileViewer data={data} id={id} name={shortName} />;
      case 'image':
        return <ImageViewer data={data} id={id} name={shortName} hint={hint} review={review} />;
      case 'text':
        return <TextFileViewer data={data} id={id} />;
      default:
        // Drawings, and whatever else a caller hands over: the drawing viewer says what it can read.
        return <DxfDrawingViewer data={data} id={id} hint={hint} review={review} />;
    }
  })();
  return (
    <ViewerFrame id={id} resetOn={data}>
      {viewer}
    </ViewerFrame>
  );
}
