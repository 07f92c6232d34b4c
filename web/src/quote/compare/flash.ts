/** How long a landing highlight shows, in milliseconds. */
export const FLASH_MS = 1600;

const removals = new WeakMap<Element, ReturnType<typeof setTimeout>>();

/**
 * Plays a CSS animation class on the element again from its start, and takes the class off
 * after `duration` ms. A flash of an element that is still flashing restarts it.
 */
export function flashClass(element: Element, className: string, duration: number): void {
  const pending = removals.get(element);
  if (pending !== undefined) clearTimeout(pending);
  element.classList.remove(className);
  // Reading the layout makes the removal take effect, so adding the class starts the animation anew.
  void element.getBoundingClientRect();
  element.classList.add(className);
  removals.set(
    element,
    setTimeout(() => {
      removals.delete(element);
      element.classList.remove(className);
    }, duration),
  );
}
