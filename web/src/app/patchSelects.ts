import { translator } from '../i18n/translator';

// The UI kit's select box keeps a text input even when it is not editable: typing into it
// would filter and clear the choice. The boot makes that input read-only, stops the keys that
// would edit it, and keeps the list header in the UI language. Space opens the list, as it does
// on a native select; the kit itself opens it only on the arrow keys.

type KitSelect = HTMLElement & { i18nSelectListHeader?: string };

function isKitSelect(element: Element): element is KitSelect {
  return element.tagName === 'IX-SELECT';
}

function isLockedSelect(element: Element | null | undefined): element is KitSelect {
  return !!element && isKitSelect(element) && !element.hasAttribute('editable');
}

/** Applies the patch to one element. */
export function patchSelect(element: Element): void {
  if (!isKitSelect(element)) return;
  const header = translator.t('common.selectOption');
  if (element.i18nSelectListHeader !== header) element.i18nSelectListHeader = header;
  if (element.hasAttribute('editable')) return;
  const input = element.shadowRoot?.querySelector<HTMLInputElement>('input');
  if (input && !input.readOnly) {
    input.readOnly = true;
    input.style.cursor = 'pointer';
  }
}

export function patchAllSelects(): void {
  document.querySelectorAll('ix-select').forEach(patchSelect);
}

/** The non-editable select that holds the node, directly or as the host of its shadow root. */
function lockedSelectAround(target: EventTarget | null): KitSelect | null {
  if (!(target instanceof Node)) return null;
  const element = target instanceof Element ? target : target.parentElement;
  const closest = element?.closest('ix-select');
  if (isLockedSelect(closest)) return closest;
  const root = target.getRootNode();
  if (root instanceof ShadowRoot && isLockedSelect(root.host)) return root.host;
  return null;
}

/** Keys that would edit the text of a non-editable select; Space still opens the list. */
export function isEditingKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): boolean {
  if (event.key === 'Backspace' || event.key === 'Delete') return true;
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return [...event.key].length === 1 && event.key !== ' ';
}

let installed = false;

export function patchSelects(): void {
  if (installed) return;
  installed = true;

  translator.on('languageChanged', patchAllSelects);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', patchAllSelects, { once: true });
  else patchAllSelects();
  new MutationObserver(patchAllSelects).observe(document.documentElement, { childList: true, subtree: true });

  const patchAtTarget = (event: Event) => {
    const select = lockedSelectAround(event.composedPath()[0] ?? event.target);
    if (select) patchSelect(select);
  };
  document.addEventListener('pointerdown', patchAtTarget, true);
  document.addEventListener('focusin', patchAtTarget, true);

  document.addEventListener(
    'keydown',
    (event) => {
      const target = event.composedPath()[0] ?? event.target;
      if (!(target instanceof HTMLInputElement) || !lockedSelectAround(target)) return;
      if (event.key === ' ' && target.getAttribute('aria-expanded') !== 'true') {
        event.preventDefault();
        target.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, composed: true }));
        return;
      }
      if (!isEditingKey(event)) return;
      event.preventDefault();
      event.stopPropagation();
    },
    true,
  );
}
