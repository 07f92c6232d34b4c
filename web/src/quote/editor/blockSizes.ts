// The item cards of a long cost sheet hold nearly all of its text (a thousand lines make some
// sixteen megabytes), and an edit that moves them a little would have the browser lay out and
// paint every one of them again. A card the user cannot see skips its rendering, standing in its
// place at the size it last had (`content-visibility: auto` with a remembered intrinsic size,
// editorCss.ts). A new card, whose size is not known yet, renders in full until it has been laid
// out once, so that the sheet's scroll height and every position in it stay what they would be
// without the rule. A card patched in place while out of sight would keep the size it had before
// (a new quantity can wrap a line differently): it is drawn once more after the frame that shows
// the edit, since switching a card's `content-visibility` costs a style pass over the whole
// document, which the edit's own frame is spared.

/** The class of a card that renders in full until its size is remembered. */
export const FRESH_CLASS = 'rk-qe-fresh';

/** The elements that skip their rendering off screen: the item cards. */
export const SKIPPING = 'section[data-row]';

/** Watches the cards of one mounted document: each fresh one becomes skippable once laid out with a size. */
export class BlockSizes {
  private readonly observer: ResizeObserver;
  /** Cards drawn in full until they have been laid out. */
  private readonly pending = new Set<Element>();
  /** Cards patched out of sight, to be drawn once after the next frame. */
  private readonly later = new Set<Element>();
  private timer: number | undefined;
  private view: Window | null = null;

  constructor() {
    this.observer = new ResizeObserver((entries) => {
      for (const entry of entries) {
        // A hidden sheet lays nothing out: its cards wait until it is shown.
        const size = entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height;
        if (!(size > 0)) continue;
        entry.target.classList.remove(FRESH_CLASS);
        this.pending.delete(entry.target);
        this.observer.unobserve(entry.target);
      }
    });
  }

  /** A card whose size is not known: it renders in full until it has been laid out. */
  fresh(el: Element): void {
    if (!el.matches(SKIPPING)) return;
    el.classList.add(FRESH_CLASS);
    this.pending.add(el);
    // Observed anew, so that it reports its size even when the size stayed the same.
    this.observer.unobserve(el);
    this.observer.observe(el);
  }

  /**
   * A card patched in place. Drawn, it takes its new size by itself. Out of sight it still stands
   * at its old size, so it is drawn once more to learn the new one, after the frame that shows
   * the edit.
   */
  repatched(el: Element): void {
    if (!el.matches(SKIPPING)) return;
    // The patch took the class with the engine's own.
    if (this.pending.has(el)) {
      el.classList.add(FRESH_CLASS);
      return;
    }
    const first = el.firstElementChild;
    if (!first || first.checkVisibility({ contentVisibilityAuto: true })) return;
    this.later.add(el);
    if (this.later.size > 1) return;
    const view = (this.view = el.ownerDocument.defaultView ?? window);
    view.requestAnimationFrame(() => {
      this.timer = view.setTimeout(() => {
        for (const card of this.later) if (card.isConnected) this.fresh(card);
        this.later.clear();
      }, 0);
    });
  }

  /** Every card of a document, as on its first mount or after its zoom changed. */
  freshAll(root: ParentNode): void {
    for (const el of root.querySelectorAll(SKIPPING)) this.fresh(el);
  }

  disconnect(): void {
    this.view?.clearTimeout(this.timer);
    this.later.clear();
    this.pending.clear();
    this.observer.disconnect();
  }
}
