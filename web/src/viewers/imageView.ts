/** Where an image is drawn: its top-left corner at (x, y) of the canvas, `scale` screen pixels per image pixel. */
export interface ImageTransform {
  x: number;
  y: number;
  scale: number;
}

export const MIN_IMAGE_SCALE = 0.02;
export const MAX_IMAGE_SCALE = 40;

/** The transform that shows the whole image centred on the canvas, never enlarged beyond 1:1. */
export function fitImageTransform([width, height]: readonly [number, number], [canvasWidth, canvasHeight]: readonly [number, number]): ImageTransform {
  const scale = Math.min(canvasWidth / width, canvasHeight / height, 1);
  return { x: (canvasWidth - width * scale) / 2, y: (canvasHeight - height * scale) / 2, scale };
}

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
