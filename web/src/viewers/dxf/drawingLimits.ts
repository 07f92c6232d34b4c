// What the page and the drawing worker agree on about a load's time.

/**
 * The least time one drawing may take to read and draw. The worker holds what a drawing asks
 * for to a budget and, once it has counted the drawing's bytes, names the limit its size earns;
 * a drawing whose work is slow rather than large is stopped at that limit, its worker ended.
 */
export const DXF_WORK_LIMIT_MS = 30_000;

/** The library's progress phase in which the worker names a drawing's time limit, in milliseconds. */
export const LIMIT_PHASE = 'limit';
