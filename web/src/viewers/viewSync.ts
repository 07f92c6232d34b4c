// The coupling of two viewers shown side by side: each follows the other's pans, zooms and
// turns, and both fit their content into one joint frame so that equal sizes look equal.

/** The handle one side holds; `V` is the view the sides exchange, `F` the frame each publishes. */
export interface ViewSyncLink<V, F> {
  /** A view this side moved to; the other side applies it. */
  report(view: V): void;
  /** This side's applier (and releaser); the returned function detaches them. */
  attach(apply: (view: V) => void, release?: () => void): () => void;
  /** Publishes this side's frame and gives the box to fit: the joint frame when coupled, else its own. */
  frame(frame: F | null): { box: F | null; joined: boolean };
  /** Tells the other side that it is on its own. */
  release(): void;
}

interface Side<V, F> {
  apply?: (view: V) => void;
  release?: () => void;
  frame: F | null;
}

export class ViewSync<V, F> {
  private active = true;
  /** True while a view is applied across, so that the receiving side's own report is not sent back. */
  private crossing = false;
  private readonly sides: { left: Side<V, F>; right: Side<V, F> } = { left: { frame: null }, right: { frame: null } };
  private readonly listeners = new Set<() => void>();
  readonly left: ViewSyncLink<V, F>;
  readonly right: ViewSyncLink<V, F>;

  constructor(private readonly join?: (a: F, b: F) => F) {
    this.left = this.link('left', 'right');
    this.right = this.link('right', 'left');
  }

  get on(): boolean {
    return this.active;
  }

  /** Switching off tells both sides that they are on their own; switching either way moves nothing. */
  setOn(on: boolean): void {
    if (on === this.active) return;
    this.active = on;
    if (!on) {
      this.sides.left.release?.();
      this.sides.right.release?.();
    }
    for (const listener of this.listeners) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private link(own: 'left' | 'right', other: 'left' | 'right'): ViewSyncLink<V, F> {
    const me = this.sides[own];
    const them = this.sides[other];
    return {
      report: (view) => {
        if (!this.active || this.crossing || !them.apply) return;
        this.crossing = true;
        try {
          them.apply(view);
        } finally {
          this.crossing = false;
        }
      },
      attach: (apply, release) => {
        me.apply = apply;
        me.release = release;
        return () => {
          if (me.apply !== apply) return;
          me.apply = undefined;
          me.release = undefined;
          me.frame = null;
        };
      },
      frame: (frame) => {
        me.frame = frame;
        if (this.active && this.join && frame !== null && them.frame !== null) return { box: this.join(frame, them.frame), joined: true };
        return { box: frame, joined: false };
      },
      release: () => {
        if (this.active) them.release?.();
      },
    };
  }
}
