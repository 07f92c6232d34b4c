/** A numbered marker of a review comment, at a point in the viewer's own space. */
export interface Pin {
  key: string;
  /** The comment's number in the draft list; null for the comment being written. */
  n: number | null;
  point: readonly [number, number];
}

/** The review props of the model, drawing and image viewers; the review tools fill them in. */
export interface ViewerReview {
  pins?: readonly Pin[];
  onPin?: (point: readonly [number, number], snapshot: Promise<Blob>) => void;
  onComment?: (snapshot: Promise<Blob>) => void;
}

/** What every heavy viewer module (model, drawing) is given. */
export interface HeavyViewerProps {
  data: Uint8Array;
  id: string;
  hint?: string;
  review?: ViewerReview;
}
