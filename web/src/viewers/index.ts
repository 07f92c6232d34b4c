// Sanitised documents, their A4 desk, printing and PDF export, and the file viewers.
import { lazy } from 'react';

export { exportPdf, pdfFileName, printDocument, PDF_NOT_WRITTEN, type ExportResult, type PrintResult } from './exportPdf';
export { HtmlFileViewer, type HtmlFileViewerProps } from './HtmlFileViewer';
export { sanitizeHtml, type SanitizedDocument } from './sanitizeHtml';
export { ShadowDocument, type ShadowDocumentProps } from './ShadowDocument';
export { FIT_WIDTH, mountShadowDocument } from './mountShadowDocument';
export { ArchiveEntryViewer, ArtifactViewer, type ArchiveEntryViewerProps, type ArtifactViewerProps } from './ArtifactViewer';
export { decodeText } from './decodeText';
export { fileKindOf, imageMimeType, lastSegment, type FileKind } from './fileKind';
export { FileViewer, type BytesState, type FileViewerProps } from './FileViewer';
export { ImageViewer, type ImageViewerProps } from './ImageViewer';
export { MarkdownFileViewer, type MarkdownFileViewerProps } from './MarkdownFileViewer';
export { MarkdownView } from './MarkdownView';
export { ViewerFrame } from './ViewerFrame';
export { ViewerLoading } from './ViewerLoading';
export type { Pin, ViewerReview } from './viewerReview';
export { ViewSync, type ViewSyncLink } from './viewSync';
export { useViewSync } from './useViewSync';
export {
  cameraToDrawingView,
  drawingViewToCamera,
  fitDrawingView,
  fitImageView,
  imageTransformToView,
  joinFrames,
  viewToImageTransform,
  type Bounds2,
  type DrawingFrame,
  type DrawingView,
} from './drawingView';
export { drawPinMarker, isPinClick } from './pins';
export { PinsOverlay } from './PinsOverlay';
export { PinToolButton } from './PinToolButton';
export { canvasToPng, makeSnapshot, snapshotCanvas, SnapshotError, type SnapshotReason } from './snapshot';
export { isLightTheme, useThemeKey } from './themeKey';
export type { StepMesh } from '../../web-workers/stepProtocol';
export type { CameraView } from './step/stepCamera';
export type { FaceKey } from './step/stepPaint';
export { openExternal } from '../platform/desktop';
// The drawing compare brings the drawing library along, so it is loaded when first shown.
export const DrawingCompareView = lazy(() => import('./dxf/DrawingCompareView').then((module) => ({ default: module.DrawingCompareView })));
export type { DrawingCompareViewProps, DrawingSide } from './dxf/DrawingCompareView';
