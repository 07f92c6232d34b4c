// Pins: the numbered markers that show where review comments point in an image or a drawing.

/** The map-pin outline in a 24 × 32 box, its tip at the bottom centre. */
export const PIN_PATH = 'M12 1C5.9 1 1 5.9 1 12c0 7.4 9 16.8 10.3 18.2a1 1 0 0 0 1.4 0C14 28.8 23 19.4 23 12 23 5.9 18.1 1 12 1z';
export const PIN_COLOR = '#d6304e';
export const PIN_WIDTH = 24;
export const PIN_HEIGHT = 32;

/** A pointer press or release, in screen pixels; `alt` is whether Alt was held at the press. */
export interface PointerMark {
  x: number;
  y: number;
  alt?: boolean;
}

/** A press moved less than this far is a click, not a pan. */
export const PIN_CLICK_PX = 4;

/** Whether a press and its release place a pin: the tool is on or Alt was held, and the pointer barely moved. */
export function isPinClick(press: PointerMark, release: PointerMark, toolOn: boolean): boolean {
  return (toolOn || !!press.alt) && Math.hypot(release.x - press.x, release.y - press.y) < PIN_CLICK_PX;
}

/** Draws the marker with its tip at (x, y), `scale` times its size (for snapshots at a pixel ratio). */
export function drawPinMarker(context: CanvasRenderingContext2D, x: number, y: number, scale: number): void {
  context.save();
  context.translate(x - 12 * scale, y - 32 * scale);
  context.scale(scale, scale);
  const outline = new Path2D(PIN_PATH);
  context.fillStyle = PIN_COLOR;
  context.fill(outline);
  context.strokeStyle = '#ffffff';
  context.lineWidth = 1.5;
  context.stroke(outline);
  context.beginPath();
  context.arc(12, 12, 4, 0, 2 * Math.PI);
  context.fillStyle = '#ffffff';
  context.fill();
  context.restore();
}
