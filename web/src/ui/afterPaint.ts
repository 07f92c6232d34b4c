/**
 * Runs `run` once the next frame has been painted (the first task after it), so that work which
 * can wait does not hold that frame. Returns what cancels it; a hidden window paints no frame, so
 * what must not wait there is run by the caller itself.
 */
export function afterPaint(view: Window, run: () => void): () => void {
  let timer: ReturnType<Window['setTimeout']> | undefined;
  const frame = view.requestAnimationFrame(() => {
    timer = view.setTimeout(run, 0);
  });
  return () => {
    view.cancelAnimationFrame(frame);
    if (timer !== undefined) view.clearTimeout(timer);
  };
}
