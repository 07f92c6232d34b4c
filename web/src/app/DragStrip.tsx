import { dragRegion, isDesktop } from '../platform/desktop';

/** The strip by which a frameless window is dragged; nothing in a browser. */
export function DragStrip() {
  if (!isDesktop) return null;
  return <div className="rk-window-strip" {...dragRegion} />;
}
