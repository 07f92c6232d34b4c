/** A numbered marker of a review comment, at a point in the viewer's own space (image pixels or drawing units). */
export interface Pin {
  /** Unique among the pins of a viewer. */
  key: string;
  /** The comment's number in the draft list; null for the comment being written (drawn hollow). */
  n: number | null;
  point: readonly [number, number];
}

/**
 * The review props of the viewers. The image and drawing viewers show `pins` and, with `onPin`,
 * let the user place one (its point and a snapshot of the view with the pin drawn in); the model
 * viewer hands a snapshot of its view to `onComment`.
 */
export interface ViewerReview {
  pins?: readonly Pin[];
  onPin?: (point: [number, number], snapshot: Promise<Blob>) => void;
  onComment?: (snapshot: Promise<Blob>) => void;
}

/** What the drawing viewer module is given. */
export interface HeavyViewerProps {
  data: Uint8Array;
  id: string;
  hint?: string;
  review?: ViewerReview;
}
