// Snapshots: a PNG picture of what a viewer shows, attached to a review comment.

export type SnapshotReason = 'notShown' | 'draw' | 'encode';

export class SnapshotError extends Error {
  constructor(
    /** `notShown`: the view is not showing yet; `draw`: drawing it failed; `encode`: making the PNG failed. */
    readonly reason: SnapshotReason,
    readonly why?: unknown,
  ) {
    super(`The snapshot could not be made (${reason})`);
    this.name = 'SnapshotError';
  }
}

/** Runs the producer; whatever goes wrong on the way is a `SnapshotError` (`draw` unless it says otherwise). */
export async function makeSnapshot(produce: () => Promise<Blob>): Promise<Blob> {
  try {
    return await produce();
  } catch (error) {
    throw error instanceof SnapshotError ? error : new SnapshotError('draw', error);
  }
}

/** The 2-D context of a new canvas of the given size (rounded, at least 1 × 1), filled with `background`. */
export function snapshotCanvas(width: number, height: number, background: string): CanvasRenderingContext2D {
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(width));
  canvas.height = Math.max(1, Math.round(height));
  const context = canvas.getContext('2d');
  if (!context) throw new SnapshotError('draw');
  context.fillStyle = background;
  context.fillRect(0, 0, canvas.width, canvas.height);
  return context;
}

/** The canvas as a PNG file. */
export function canvasToPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    try {
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new SnapshotError('encode'))), 'image/png');
    } catch (error) {
      reject(new SnapshotError('encode', error));
    }
  });
}
