// The 2-D view arithmetic of the image and drawing viewers: the view they exchange with a
// coupled viewer, fitting content into a canvas, and turning views into what each viewer draws.

export type Point2 = readonly [number, number];

/** A 2-D view: the content point at the canvas centre, and content units (image pixels or drawing units) per screen pixel. */
export interface DrawingView {
  centre: Point2;
  unitsPerPx: number;
}

export interface Bounds2 {
  min: Point2;
  max: Point2;
}

/** What a side shows (`bounds`, none before its content is there) and where (`canvas`, screen pixels). */
export interface DrawingFrame {
  bounds: Bounds2 | null;
  canvas: Point2;
}

/** Where an image is drawn: its top-left corner at (x, y) of the canvas, `scale` screen pixels per image pixel. */
export interface ImageTransform {
  x: number;
  y: number;
  scale: number;
}

/** An orthographic camera as far as its view goes. */
export interface PlanCamera {
  position: { x: number; y: number };
  left: number;
  right: number;
  zoom: number;
}

/** Both frames' content in the smaller canvas: two coupled sides then show equal sizes equally. */
export function joinFrames(a: DrawingFrame, b: DrawingFrame): DrawingFrame {
  const bounds =
    a.bounds && b.bounds
      ? {
          min: [Math.min(a.bounds.min[0], b.bounds.min[0]), Math.min(a.bounds.min[1], b.bounds.min[1])] as const,
          max: [Math.max(a.bounds.max[0], b.bounds.max[0]), Math.max(a.bounds.max[1], b.bounds.max[1])] as const,
        }
      : (a.bounds ?? b.bounds);
  return { bounds, canvas: [Math.min(a.canvas[0], b.canvas[0]), Math.min(a.canvas[1], b.canvas[1])] };
}

const centreOf = ({ min, max }: Bounds2): Point2 => [(min[0] + max[0]) / 2, (min[1] + max[1]) / 2];

/** The view of a drawing's camera; the camera sits relative to the drawing's `origin`. */
export function cameraToDrawingView(camera: PlanCamera, origin: { x: number; y: number }, canvasWidth: number): DrawingView {
  return {
    centre: [camera.position.x + origin.x, camera.position.y + origin.y],
    unitsPerPx: (camera.right - camera.left) / camera.zoom / canvasWidth,
  };
}

/** Where a drawing's camera goes for a view, and how wide it sees. */
export function drawingViewToCamera(view: DrawingView, origin: { x: number; y: number }, canvasWidth: number): { centre: Point2; width: number } {
  return { centre: [view.centre[0] - origin.x, view.centre[1] - origin.y], width: view.unitsPerPx * canvasWidth };
}

/** The whole drawing in the canvas with `margin` to spare; a drawing of no size (a point) spans one unit. */
export function fitDrawingView(bounds: Bounds2, [width, height]: Point2, margin = 0.1): DrawingView {
  const aspect = width / height;
  let span = Math.max(bounds.max[0] - bounds.min[0], (bounds.max[1] - bounds.min[1]) * aspect);
  if (!(span > 2 * Number.MIN_VALUE)) span = 1;
  return { centre: centreOf(bounds), unitsPerPx: (span * (1 + margin)) / width };
}

export function imageTransformToView({ x, y, scale }: ImageTransform, [width, height]: Point2): DrawingView {
  return { centre: [(width / 2 - x) / scale, (height / 2 - y) / scale], unitsPerPx: 1 / scale };
}

export function viewToImageTransform({ centre, unitsPerPx }: DrawingView, [width, height]: Point2): ImageTransform {
  const scale = 1 / unitsPerPx;
  return { x: width / 2 - centre[0] * scale, y: height / 2 - centre[1] * scale, scale };
}

/** The whole image centred in the canvas, never enlarged beyond 1:1. */
export function fitImageView(bounds: Bounds2, [width, height]: Point2): DrawingView {
  const factor = Math.min(width / (bounds.max[0] - bounds.min[0]), height / (bounds.max[1] - bounds.min[1]), 1);
  return { centre: centreOf(bounds), unitsPerPx: 1 / factor };
}
