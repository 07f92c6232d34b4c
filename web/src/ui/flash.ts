// A landing highlight: a class whose CSS animation plays again from its start on every call.

/** How long a landing highlight lasts. */
export const FLASH_MS = 1600;

const timers = new WeakMap<Element, ReturnType<typeof setTimeout>>();

/** Restarts the class's animation on the element and removes the class after the duration. */
export function flashClass(el: Element, className: string, duration: number): void {
  const pending = timers.get(el);
  if (pending !== undefined) clearTimeout(pending);
  el.classList.remove(className);
  // Reading the layout makes the removal count, so that adding the class starts anew.
  void (el as HTMLElement).offsetWidth;
  el.classList.add(className);
  timers.set(
    el,
    setTimeout(() => {
      el.classList.remove(className);
      timers.delete(el);
    }, duration),
  );
}
