// What the quotation editor's benchmarks share, in Chromium (tests/browser) and in the real
// window (tests/e2e): the sizes, the quotation, the quantities typed, the clock in the page and
// the medians.
import { benchQuotation } from '../../quote/tools/benchQuotation.mjs';

export const SIZES = [10, 200, 1000];

export type Sheet = 'client' | 'internal';

/** The number of edits per sheet that `--runs N` asks for; 5 without it. */
export function runsOf(argv: readonly string[]): number {
  const at = argv.indexOf('--runs');
  return at > 0 ? Math.max(1, Number(argv[at + 1]) || 1) : 5;
}

/** The sizes that `--lines N` asks for (one of them); all of SIZES without it. */
export function sizesOf(argv: readonly string[]): number[] {
  const at = argv.indexOf('--lines');
  const lines = at > 0 ? Number(argv[at + 1]) : NaN;
  return lines > 0 ? [lines] : SIZES;
}

/** The benchmark's quotation of `lines` lines, priced with the built-in pricing. */
export const documentOf = (lines: number) => ({ ...benchQuotation(lines), pricing: {} });

/**
 * The quantities the edits commit, one after the other on both sheets: each one a value the
 * document does not hold yet (the bench quotation's first line has 1), since an edit that
 * commits the value already there prices nothing.
 */
export function* quantities(): Generator<number> {
  for (let quantity = 30; ; quantity += 1) yield quantity;
}

/**
 * Runs in the page, before the key that commits an edit: from that Enter to the first task after
 * the frame that paints the shown sheet changed, as `window.qeBench`. The clock asks for its frame
 * at the key, before the page does, so that its task after the paint is the first one queued: the
 * page draws the hidden sheet in a task after that frame, after the paint the user waits for.
 * Self-contained, so that either driver can send it to the page; it names no function of its own
 * (the test runner's transform would wrap a named one in a helper the page does not have).
 */
export function armEditClock(shown: string): void {
  const host = document.querySelector(`#qe-doc-${shown} .rk-shadow-doc > div`)!.shadowRoot!;
  const w = window as unknown as { qeBench: Promise<number> };
  w.qeBench = new Promise((resolve) => {
    let changed = false;
    // A new document is patched into the mounted one: any change inside counts.
    const observer = new MutationObserver(() => {
      observer.disconnect();
      changed = true;
    });
    observer.observe(host, { childList: true, subtree: true, characterData: true, attributes: true });
    const clock = {
      start: 0,
      handleEvent(event: KeyboardEvent) {
        if (event.key !== 'Enter') return;
        window.removeEventListener('keydown', clock, true);
        clock.start = performance.now();
        clock.frame();
      },
      frame() {
        requestAnimationFrame(() => {
          if (changed) setTimeout(() => resolve(performance.now() - clock.start), 0);
          else clock.frame();
        });
      },
    };
    window.addEventListener('keydown', clock, true);
  });
}

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/**
 * Runs in the page, before the click on a sheet's tab: from that click to the first task after
 * the frame that shows the sheet, as `window.qeSwitch` {ms, hold}; `hold` is the longest the page
 * went without a frame from the click until a second after the sheet showed (what a user feels
 * as a freeze). Self-contained, as `armEditClock`.
 */
export function armSwitchClock(sheet: string): void {
  const w = window as unknown as { qeSwitch: Promise<{ ms: number; hold: number }> };
  w.qeSwitch = new Promise((resolve) => {
    const wrapper = document.querySelector(`#qe-doc-${sheet}`)!.parentElement!;
    const clock = {
      start: 0,
      last: 0,
      hold: 0,
      ms: 0,
      handleEvent() {
        window.removeEventListener('click', clock, true);
        clock.start = clock.last = performance.now();
        clock.frame();
      },
      frame() {
        requestAnimationFrame((now) => {
          clock.hold = Math.max(clock.hold, now - clock.last);
          clock.last = now;
          if (!clock.ms && !wrapper.hidden && wrapper.getBoundingClientRect().height > 0) {
            setTimeout(() => {
              clock.ms = performance.now() - clock.start;
              clock.frame();
            }, 0);
            return;
          }
          if (clock.ms && now - clock.start > clock.ms + 1000) resolve({ ms: clock.ms, hold: clock.hold });
          else clock.frame();
        });
      },
    };
    window.addEventListener('click', clock, true);
  });
}

/**
 * Runs in the page before the editor is opened: from then (or from `window.qeRenderAt`, when the
 * page that mounts the editor set it) to the first task after the frame that paints the client
 * sheet's first value, as `window.qeOpen`; and the longest the page goes without a frame from the
 * first value on, as `window.qeOpenHold`, until `window.qeOpenHeld` is set. Self-contained, as
 * `armEditClock`.
 */
export function armOpenClock(): void {
  const w = window as unknown as { qeOpen: Promise<number>; qeRenderAt?: number; qeOpenHold: number; qeOpenHeld?: boolean };
  const armed = performance.now();
  w.qeOpenHold = 0;
  const held = {
    last: 0,
    frame(now: number) {
      if (held.last) w.qeOpenHold = Math.max(w.qeOpenHold, now - held.last);
      held.last = now;
      if (!w.qeOpenHeld) requestAnimationFrame((next) => held.frame(next));
    },
  };
  w.qeOpen = new Promise((resolve) => {
    const clock = {
      frame() {
        requestAnimationFrame(() => {
          const root = document.querySelector('#qe-doc-client .rk-shadow-doc > div')?.shadowRoot;
          if (root?.querySelector('[data-f]')) {
            setTimeout(() => resolve(performance.now() - (w.qeRenderAt ?? armed)), 0);
            requestAnimationFrame((now) => held.frame(now));
          }
          else clock.frame();
        });
      },
    };
    clock.frame();
  });
}
