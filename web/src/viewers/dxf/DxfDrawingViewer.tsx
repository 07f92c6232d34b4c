import { NoPreview } from '../NoPreview';
import type { HeavyViewerProps } from '../viewerReview';

/** The DXF drawing viewer; loaded on first use as a module of its own. */
export function DxfDrawingViewer({ id, hint }: HeavyViewerProps) {
  return <NoPreview id={id} hint={hint} />;
}
