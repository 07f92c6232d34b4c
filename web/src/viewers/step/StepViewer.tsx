import { NoPreview } from '../NoPreview';
import type { HeavyViewerProps } from '../viewerReview';

/** The STEP model viewer; loaded on first use as a module of its own. */
export function StepViewer({ id, hint }: HeavyViewerProps) {
  return <NoPreview id={id} hint={hint} />;
}
