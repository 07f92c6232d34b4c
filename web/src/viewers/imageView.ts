import type { ImageTransform } from './drawingView';

export type { ImageTransform };

export const MIN_IMAGE_SCALE = 0.02;
export const MAX_IMAGE_SCALE = 40;

/** Zooms by `factor` keeping the canvas point (px, py) where it is; the scale stays within its bounds. */
export function zoomImageAbout(view: ImageTransform, px: number, py: number, factor: number): ImageTransform {
  const scale = Math.min(MAX_IMAGE_SCALE, Math.max(MIN_IMAGE_SCALE, view.scale * factor));
  const ratio = scale / view.scale;
  return { x: px - (px - view.x) * ratio, y: py - (py - view.y) * ratio, scale };
}

/** The zoom factor of one wheel step. */
export function wheelZoomFactor(deltaY: number): number {
  return Math.exp(-deltaY * 0.002);
}
