// The application's own motion on top of the UI kit: dropdowns clip and slide open and closed
// (a close can be caught again), modals fade and scale, and nothing moves when the system asks
// for reduced motion.

export const EASE_OUT = 'cubic-bezier(0.16, 1, 0.3, 1)';
export const EASE_IN = 'cubic-bezier(0.4, 0, 1, 1)';

const OPEN_MS = 220;
const CLOSE_MS = 160;
const SETTLE_FRAMES = 15;
const MODAL_FRAMES = 20;

export function prefersReducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

/** The one animation each element runs; starting another cancels it. */
const running = new WeakMap<Element, Animation>();

/** Starts an animation (cancelling the element's previous one); none under reduced motion. */
export function animateElement(
  element: Element,
  keyframes: Keyframe[],
  options: KeyframeAnimationOptions,
): Animation | null {
  running.get(element)?.cancel();
  running.delete(element);
  if (prefersReducedMotion() || typeof element.animate !== 'function') return null;
  const animation = element.animate(keyframes, options);
  running.set(element, animation);
  return animation;
}

function cancelAnimationOf(element: Element): void {
  running.get(element)?.cancel();
  running.delete(element);
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

// ---- dropdowns ----

type KitDropdown = HTMLElement & { show?: boolean; placement?: string };

/** Clip margin: the clip reaches this far past the sides that do not move, so shadows show. */
const CLIP = '-16px';

const HIDDEN_BY_SIDE: Record<string, { clip: string; shift: string }> = {
  bottom: { clip: `0 ${CLIP} 100% ${CLIP}`, shift: '0 -6px' },
  top: { clip: `100% ${CLIP} 0 ${CLIP}`, shift: '0 6px' },
  right: { clip: `${CLIP} 100% ${CLIP} 0`, shift: '-6px 0' },
  left: { clip: `${CLIP} 0 ${CLIP} 100%`, shift: '6px 0' },
};

/** From hidden (clipped toward the trigger, shifted toward it) to shown. */
export function dropdownKeyframes(dropdown: Element): Keyframe[] {
  const placement =
    dropdown.getAttribute('data-ix-dropdown-placement') || (dropdown as KitDropdown).placement || 'bottom-start';
  const side = placement.split('-')[0] ?? 'bottom';
  const hidden = HIDDEN_BY_SIDE[side] ?? HIDDEN_BY_SIDE.bottom!;
  return [
    { opacity: 0, clipPath: `inset(${hidden.clip})`, translate: hidden.shift },
    { opacity: 1, clipPath: `inset(${CLIP} ${CLIP} ${CLIP} ${CLIP})`, translate: '0 0' },
  ];
}

const closing = new Set<KitDropdown>();
/** Dropdowns held transparent until the kit has settled their position. */
const settling = new WeakSet<KitDropdown>();
/** The path of the last pointer press, until the click after it or a key press. */
let pressPath: EventTarget[] | null = null;

function isShown(dropdown: KitDropdown): boolean {
  return dropdown.isConnected && !!dropdown.show;
}

function dropdownOf(event: Event): KitDropdown | null {
  const target = event.composedPath()[0];
  return target instanceof HTMLElement && target.tagName === 'IX-DROPDOWN' ? (target as KitDropdown) : null;
}

function playOpening(dropdown: KitDropdown): void {
  animateElement(dropdown, dropdownKeyframes(dropdown), { duration: OPEN_MS, easing: EASE_OUT });
}

function stopSettling(dropdown: KitDropdown): void {
  settling.delete(dropdown);
  dropdown.style.removeProperty('opacity');
}

/** Waits (transparent) for a non-empty box that no longer moves, then plays the opening. */
function openWhenSettled(dropdown: KitDropdown): void {
  cancelAnimationOf(dropdown);
  settling.add(dropdown);
  dropdown.style.opacity = '0';
  let previous: DOMRect | null = null;
  let frames = 0;
  const step = () => {
    if (!settling.has(dropdown)) return;
    if (!isShown(dropdown)) {
      stopSettling(dropdown);
      return;
    }
    frames += 1;
    const box = dropdown.getBoundingClientRect();
    const stable =
      box.width > 0 &&
      box.height > 0 &&
      previous !== null &&
      box.x === previous.x &&
      box.y === previous.y &&
      box.width === previous.width &&
      box.height === previous.height;
    previous = box;
    if (stable || frames >= SETTLE_FRAMES) {
      stopSettling(dropdown);
      playOpening(dropdown);
      return;
    }
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

/** Plays the close backwards from where it is: the dropdown stays open. */
function reverseClose(dropdown: KitDropdown): void {
  closing.delete(dropdown);
  const animation = running.get(dropdown);
  if (!animation) return;
  animation.onfinish = () => cancelAnimationOf(dropdown);
  animation.reverse();
}

function startClose(dropdown: KitDropdown): boolean {
  const animation = animateElement(dropdown, dropdownKeyframes(dropdown).reverse(), {
    duration: CLOSE_MS,
    easing: EASE_IN,
    fill: 'forwards',
  });
  if (!animation) return false;
  closing.add(dropdown);
  animation.onfinish = () => {
    if (!closing.has(dropdown)) return;
    closing.delete(dropdown);
    // Hidden for real, past the kit's controller, so that no further hide request comes.
    dropdown.show = false;
    cancelAnimationOf(dropdown);
  };
  return true;
}

function triggerOf(dropdown: KitDropdown): string | null {
  return dropdown.getAttribute('data-ix-dropdown');
}

function pathHitsTrigger(path: readonly EventTarget[], dropdown: KitDropdown): boolean {
  const id = triggerOf(dropdown);
  return !!id && path.some((node) => node instanceof Element && node.getAttribute('data-ix-dropdown-trigger') === id);
}

function onShowChange(event: Event): void {
  const dropdown = dropdownOf(event);
  if (!dropdown) return;
  const showing = (event as CustomEvent<boolean>).detail;
  if (showing) {
    if (!event.defaultPrevented && !prefersReducedMotion()) openWhenSettled(dropdown);
    return;
  }
  if (event.defaultPrevented) return;
  if (closing.has(dropdown)) {
    event.preventDefault();
    if (pressPath && pathHitsTrigger(pressPath, dropdown)) reverseClose(dropdown);
    return;
  }
  if (prefersReducedMotion() || !isShown(dropdown)) return;
  if (startClose(dropdown)) event.preventDefault();
}

function onShowChanged(event: Event): void {
  const dropdown = dropdownOf(event);
  if (!dropdown || (event as CustomEvent<boolean>).detail !== true) return;
  if (settling.has(dropdown) || running.get(dropdown)?.playState === 'running') return;
  playOpening(dropdown);
}

function onKeyDown(event: KeyboardEvent): void {
  pressPath = null;
  if (event.key !== 'Enter' && event.key !== ' ') return;
  const path = event.composedPath();
  for (const dropdown of closing) {
    if (pathHitsTrigger(path, dropdown)) {
      reverseClose(dropdown);
      event.preventDefault();
      event.stopPropagation();
      return;
    }
  }
}

let installed = false;

/** Installs the dropdown motion once per page; a second call does nothing. */
export function installDropdownMotion(): void {
  if (installed) return;
  installed = true;
  document.addEventListener('showChange', onShowChange);
  document.addEventListener('showChanged', onShowChanged);
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('pointerdown', (event) => (pressPath = event.composedPath()), true);
  // Cleared once the click has gone everywhere it goes.
  document.addEventListener('click', () => setTimeout(() => (pressPath = null)), true);
}

/** The root's mark of a hidden or minimised window, under which the stylesheet pauses every animation. */
export const HIDDEN_MARK = 'data-rk-hidden';

/** Marks the root while the page is hidden, so that nothing moves (or costs a frame) unseen. */
export function pauseMotionWhileHidden(): void {
  const mark = () => document.documentElement.toggleAttribute(HIDDEN_MARK, document.visibilityState === 'hidden');
  mark();
  document.addEventListener('visibilitychange', mark);
}

// ---- modals ----

type KitModal = HTMLElement;

async function dialogOf(modal: KitModal): Promise<HTMLDialogElement | null> {
  for (let frame = 0; frame < MODAL_FRAMES; frame += 1) {
    const dialog = modal.shadowRoot?.querySelector('dialog');
    if (dialog) return dialog;
    await nextFrame();
  }
  return null;
}

const DIALOG_IN: Keyframe[] = [
  { opacity: 0, scale: '0.96', translate: '0 10px' },
  { opacity: 1, scale: '1', translate: '0 0' },
];
const DIALOG_OUT: Keyframe[] = [
  { opacity: 1, scale: '1', translate: '0 0' },
  { opacity: 0, scale: '0.97', translate: '0 6px' },
];
const BACKDROP_IN = { duration: 240, easing: 'ease-out' } as const;
const BACKDROP_OUT: KeyframeAnimationOptions = { duration: CLOSE_MS, easing: 'ease-in', fill: 'forwards' };

function animateBackdrop(dialog: Element, from: number, to: number, options: KeyframeAnimationOptions, pseudoElement?: string): void {
  if (prefersReducedMotion()) return;
  try {
    dialog.animate([{ opacity: from }, { opacity: to }], { ...options, ...(pseudoElement ? { pseudoElement } : {}) });
  } catch {
    // A browser that cannot animate the backdrop shows it without motion.
  }
}

async function closeDialog(dialog: Element): Promise<void> {
  const animation = animateElement(dialog, DIALOG_OUT, { duration: CLOSE_MS, easing: EASE_IN, fill: 'forwards' });
  if (!animation) return;
  await animation.finished.catch(() => undefined);
}

/** The entrance of a kit modal: backdrop fades in, the dialog fades, scales and rises in. */
export async function animateModalOpen(modal: KitModal): Promise<void> {
  const dialog = await dialogOf(modal);
  if (!dialog) return;
  animateDialogOpen(dialog, dialog, '::backdrop');
}

/** The exit of a kit modal; resolves when the dialog has faded out (at once under reduced motion). */
export async function animateModalClose(modal: KitModal): Promise<void> {
  const dialog = modal.shadowRoot?.querySelector('dialog');
  if (!dialog) return;
  await animateDialogClose(dialog, dialog, '::backdrop');
}

/**
 * The same entrance for a dialog drawn by the program itself over a backdrop element of its
 * own (or, with `pseudoElement`, the backdrop of the dialog element).
 */
export function animateDialogOpen(dialog: Element, backdrop: Element | null, pseudoElement?: string): void {
  if (backdrop) animateBackdrop(backdrop, 0, 1, BACKDROP_IN, pseudoElement);
  animateElement(dialog, DIALOG_IN, { duration: 300, easing: EASE_OUT });
}

/** The same exit; resolves when the dialog has faded out. */
export async function animateDialogClose(dialog: Element, backdrop: Element | null, pseudoElement?: string): Promise<void> {
  if (backdrop) animateBackdrop(backdrop, 1, 0, BACKDROP_OUT, pseudoElement);
  await closeDialog(dialog);
}
