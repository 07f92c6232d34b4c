// A freshly installed web bundle is marked good only after a good start. A start in which an
// error reached the root boundary is not good: confirming it anyway would keep a bundle that
// fails on every start instead of letting the host roll it back.

export const CONFIRM_DELAY_MS = 1_500;

let rootErrorSeen = false;

/** Called by the root error boundary for every error it catches. */
export function noteRootError(): void {
  rootErrorSeen = true;
}

export function startWentWrong(): boolean {
  return rootErrorSeen;
}

/**
 * After the delay, confirms the running bundle unless the start went wrong; a failed
 * confirmation is ignored (the bundle then stays unconfirmed).
 */
export function confirmAfterGoodStart(confirm: () => Promise<unknown>, delayMs = CONFIRM_DELAY_MS): void {
  setTimeout(() => {
    if (startWentWrong()) return;
    confirm().catch(() => undefined);
  }, delayMs);
}

/** Test hook: forget a previous start. */
export function resetStartHealth(): void {
  rootErrorSeen = false;
}
