// The layer of a desk: the box at the desk's top left into which popovers, inline editors and
// row tools are drawn. It is 100 px wide, so its rendered width tells the desk's zoom.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const LAYER_CLASS = 'rk-qe-layer';

/** The layer of the document an element belongs to, or null. */
export function layerOf(el: Element | null | undefined): HTMLElement | null {
  const root = el?.getRootNode();
  if (!root || !('querySelector' in root)) return null;
  return (root as ParentNode).querySelector<HTMLElement>(`.${LAYER_CLASS}`);
}

/** A rectangle on screen in the layer's coordinates, right while the desk is zoomed. */
export function toLayer(rect: DOMRectReadOnly | Box, layer: Element): Box {
  const origin = layer.getBoundingClientRect();
  const scale = origin.width / 100 || 1;
  return {
    left: (rect.left - origin.left) / scale,
    top: (rect.top - origin.top) / scale,
    width: rect.width / scale,
    height: rect.height / scale,
  };
}

/** The desk's size in layer coordinates. */
export function deskSize(layer: Element): { width: number; height: number } {
  const desk = layer.parentElement;
  if (!desk) return { width: 0, height: 0 };
  const box = toLayer(desk.getBoundingClientRect(), layer);
  return { width: box.width, height: box.height };
}

const GAP = 6;
const MARGIN = 8;

/**
 * Where a box of the given size goes beside a target: below it, or above when it would pass the
 * desk's bottom and fits above; at the target's left, or pulled left to stay on the desk.
 */
export function placeBeside(
  target: Box,
  size: { width: number; height: number },
  desk: { width: number; height: number },
): { left: number; top: number } {
  let top = target.top + target.height + GAP;
  const above = target.top - GAP - size.height;
  if (top + size.height > desk.height - MARGIN && above >= 0) top = above;
  let left = target.left;
  if (left + size.width > desk.width - MARGIN) {
    const right = Math.min(target.left + target.width, desk.width - MARGIN);
    left = Math.max(MARGIN, right - size.width);
  }
  return { left, top };
}
