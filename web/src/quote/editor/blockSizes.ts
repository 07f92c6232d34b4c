// The item cards of a long cost sheet hold nearly all of its text (a thousand lines make some
// sixteen megabytes), and an edit that moves them a little would have the browser lay out and
// paint every one of them again. A card the user cannot see skips its rendering, standing in its
// place at the size it last had (`content-visibility: auto` with a remembered intrinsic size,
// editorCss.ts). A new card, whose size is not known yet, stands at an estimate: laying out a
// thousand of them at once would hold the page for seconds when a long quotation opens. The
// fresh cards are then drawn a few at a time, one batch a frame, until each has been laid out
// once and its own size is remembered, after which the sheet's scroll height and every position
// in it are what they would be without the rule. A card patched in place while out of sight
// would keep the size it had before (a new quantity can wrap a line differently): it is drawn
// once more after the frame that shows the edit, since switching a card's `content-visibility`
// costs a style pass over the whole document, which the edit's own frame is spared. For the same
// reason no batch of fresh cards is drawn in that frame: drawing the cards of a long sheet takes
// a good many frames after it is first shown, and an edit made meanwhile would otherwise wait
// for a batch of whole cards to be styled and laid out before it is painted.

import { afterPaint } from '../../ui/afterPaint';

/** The class of a card whose size is not remembered yet: it stands at an estimate. */
export const FRESH_CLASS = 'rk-qe-fresh';

/** The class of a fresh card drawn in full so that its size is remembered. */
export const DRAWING_CLASS = 'rk-qe-drawing';

/** The height a fresh card stands at: about that of an item of a few parts and processes. */
export const CARD_ESTIMATE_PX = 640;

/** The elements that skip their rendering off screen: the item cards. */
export const SKIPPING = 'section[data-row]';

/**
 * The fresh cards drawn in one frame: a few dozen milliseconds of style and layout on a loaded
 * machine, on top of what any frame of a sheet of a thousand cards costs there (a dozen held it
 * for a third of a second and more).
 */
const BATCH = 6;

/** Watches the cards of one mounted document: each fresh one becomes skippable once laid out with a size. */
export class BlockSizes {
  private readonly observer: ResizeObserver;
  /** Fresh cards waiting to be drawn, in the order they came. */
  private readonly waiting = new Set<Element>();
  /** Fresh cards drawn in the frame under way. */
  private readonly drawing = new Set<Element>();
  /**
   * Drawn cards whose size is known, which skip their rendering from the next batch's frame on:
   * taking their classes away at once would style the document a second time in the frame.
   */
  private readonly measured = new Set<Element>();
  /** Cards patched out of sight, to be drawn once after the next frame. */
  private readonly later = new Set<Element>();
  /** Cancels the drawing of the cards patched out of sight, due after the frame that shows the edit. */
  private cancelLater: (() => void) | undefined;
  /** Cancels the hold on the next batch while the frame that shows a patch is painted; set while it holds. */
  private cancelHold: (() => void) | undefined;
  private frame: number | undefined;
  private view: Window | null = null;
  /** Whether the sheet is out of sight (the other sheet shown): its fresh cards wait until it is in sight. */
  private away = false;

  constructor() {
    this.observer = new ResizeObserver((entries) => {
      for (const entry of entries) {
        // A card that skips its rendering reports the estimate it stands at, not its size.
        if (!entry.target.classList.contains(DRAWING_CLASS) && !(entry.target.firstElementChild?.checkVisibility({ contentVisibilityAuto: true }) ?? true)) continue;
        // A card given no room (a sheet out of the page's layout) reports nothing: it waits.
        const size = entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height;
        if (!(size > 0)) continue;
        this.measured.add(entry.target);
        this.waiting.delete(entry.target);
        this.drawing.delete(entry.target);
        this.observer.unobserve(entry.target);
      }
      this.drawNext();
    });
  }

  /** A card whose size is not known: it stands at an estimate until it has been laid out. */
  fresh(el: Element): void {
    if (!el.matches(SKIPPING)) return;
    el.classList.add(FRESH_CLASS);
    el.classList.remove(DRAWING_CLASS);
    this.drawing.delete(el);
    this.measured.delete(el);
    this.waiting.delete(el);
    this.waiting.add(el);
    // Observed anew, so that it reports its size even when the size stayed the same.
    this.observer.unobserve(el);
    this.observer.observe(el);
    this.view ??= el.ownerDocument.defaultView ?? window;
    this.drawNext();
  }

  /** Draws the next batch of fresh cards once the batch under way has been laid out. */
  private drawNext(): void {
    for (const el of this.drawing) if (!el.isConnected) this.drawing.delete(el);
    if (this.drawing.size > 0 || this.frame !== undefined || !this.view || this.away || this.cancelHold) return;
    if (this.waiting.size === 0 && this.measured.size === 0) return;
    this.frame = this.view.requestAnimationFrame(() => {
      this.frame = undefined;
      for (const el of this.measured) el.classList.remove(FRESH_CLASS, DRAWING_CLASS);
      this.measured.clear();
      for (const el of this.waiting) {
        this.waiting.delete(el);
        if (!el.isConnected || !el.classList.contains(FRESH_CLASS)) continue;
        el.classList.add(DRAWING_CLASS);
        this.drawing.add(el);
        // It reports its size once drawn, even a size equal to the estimate it stood at.
        this.observer.unobserve(el);
        this.observer.observe(el);
        if (this.drawing.size >= BATCH) break;
      }
    });
  }

  /**
   * The document was patched: the next frame shows the edit, so the batch due waits until that
   * frame has been painted (drawing it there would make the edit wait for whole cards).
   */
  patched(page: Document): void {
    const view = (this.view ??= page.defaultView ?? window);
    if (this.cancelHold) return;
    if (this.frame !== undefined) view.cancelAnimationFrame(this.frame);
    this.frame = undefined;
    this.cancelHold = afterPaint(view, () => {
      this.cancelHold = undefined;
      this.drawNext();
    });
  }

  /**
   * A card patched in place. Drawn, it takes its new size by itself. Out of sight it still stands
   * at its old size, so it is drawn once more to learn the new one, after the frame that shows
   * the edit.
   */
  repatched(el: Element): void {
    if (!el.matches(SKIPPING)) return;
    // The patch took the classes with the engine's own.
    if (this.waiting.has(el) || this.drawing.has(el) || this.measured.has(el)) {
      this.fresh(el);
      return;
    }
    const first = el.firstElementChild;
    if (!first || first.checkVisibility({ contentVisibilityAuto: true })) return;
    this.later.add(el);
    if (this.later.size > 1) return;
    const view = (this.view ??= el.ownerDocument.defaultView ?? window);
    this.cancelLater = afterPaint(view, () => {
      this.cancelLater = undefined;
      for (const card of this.later) if (card.isConnected) this.fresh(card);
      this.later.clear();
    });
  }

  /** Every card of a document, as on its first mount or after its zoom changed. */
  freshAll(root: ParentNode): void {
    for (const el of root.querySelectorAll(SKIPPING)) this.fresh(el);
  }

  /**
   * Whether the sheet is in sight. A sheet out of sight stays laid out, and drawing its cards
   * there would cost the sheet in sight its frames.
   */
  inSight(shown: boolean): void {
    this.away = !shown;
    this.drawNext();
  }

  disconnect(): void {
    this.cancelLater?.();
    this.cancelLater = undefined;
    this.cancelHold?.();
    this.cancelHold = undefined;
    if (this.frame !== undefined) this.view?.cancelAnimationFrame(this.frame);
    this.frame = undefined;
    this.later.clear();
    this.waiting.clear();
    this.drawing.clear();
    this.measured.clear();
    this.observer.disconnect();
  }
}
