// The selection inside a process card's shadow root, and where its comment chip goes.

export const SELECT_CHIP_HEIGHT = 32;
export const SELECT_CHIP_WIDTH = 96;
const GAP = 6;

type RootWithSelection = ShadowRoot & { getSelection?: () => Selection | null };
type ComposedSelection = Selection & { getComposedRanges?: (options: { shadowRoots: ShadowRoot[] }) => StaticRange[] };

/** The selected range wholly inside the shown document; none when collapsed or reaching outside it. */
export function selectionInShadow(root: ShadowRoot, shown: Node): Range | StaticRange | null {
  const selection = document.getSelection() as ComposedSelection | null;
  const range = selection?.getComposedRanges?.({ shadowRoots: [root] })[0] ?? (root as RootWithSelection).getSelection?.()?.getRangeAt(0) ?? null;
  if (!range || range.collapsed) return null;
  return shown.contains(range.startContainer) && shown.contains(range.endContainer) ? range : null;
}

/** The chip above the selection, or below it when there is no room above; never out of the wrapper sideways. */
export function chipPosition(selection: DOMRect, wrapper: DOMRect): { top: number; left: number } {
  const above = selection.top - wrapper.top - SELECT_CHIP_HEIGHT - GAP;
  const top = above >= 0 ? above : selection.bottom - wrapper.top + GAP;
  const left = Math.max(0, Math.min(selection.left - wrapper.left, wrapper.width - SELECT_CHIP_WIDTH));
  return { top, left };
}
