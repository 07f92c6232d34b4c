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
 * Runs in the page, before the key that commits an edit: from that Enter to the frame after the
 * shown sheet changed, then a task after its paint, as `window.qeBench`. Self-contained, so that
 * either driver can send it to the page.
 */
export function armEditClock(shown: string): void {
  const hosts = [document.querySelector(`#qe-doc-${shown} .rk-shadow-doc > div`)!.shadowRoot!];
  const w = window as unknown as { qeBench: Promise<number> };
  w.qeBench = new Promise((resolve) => {
    let start = 0;
    const left = new Set(hosts);
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') start = performance.now();
    }, { capture: true, once: true });
    for (const host of hosts) {
      const observer = new MutationObserver(() => {
        observer.disconnect();
        left.delete(host);
        // The frame that paints the new documents, then a task after its paint.
        if (left.size === 0) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      });
      // A new document is patched into the mounted one: any change inside counts.
      observer.observe(host, { childList: true, subtree: true, characterData: true, attributes: true });
    }
  });
}

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
