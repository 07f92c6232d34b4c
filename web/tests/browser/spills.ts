// What a reader would see cut or broken: content of a box that reaches past the box's content
// edges, drawn over a neighbour or clipped, and text drawn on more lines than one. An element
// that ellipsises (`rk-ellipsis`) counts by its own box, since cutting its text is what it is for.
import type { Locator, Page } from 'playwright-core';

export interface Spill {
  /** The box's text, as the reader finds it. */
  text: string;
  /** How far its content reaches past the box's left and right content edges, in CSS pixels. */
  left: number;
  right: number;
}

/** The boxes matching `selector` whose content spills sideways, with how far. */
export function sidewaysSpills(page: Page, selector: string): Promise<Spill[]> {
  return page.evaluate((selector) => {
    const reach = (node: Node, rects: DOMRect[]) => {
      if (node instanceof Text) {
        if (node.data.trim() === '') return;
        const range = document.createRange();
        range.selectNodeContents(node);
        rects.push(...range.getClientRects());
      } else if (node instanceof Element) {
        const box = node.getBoundingClientRect();
        if (box.width > 0) rects.push(box);
        if (!node.classList.contains('rk-ellipsis')) for (const child of node.childNodes) reach(child, rects);
      }
    };
    const spills = [];
    for (const box of document.querySelectorAll<HTMLElement>(selector)) {
      const style = getComputedStyle(box);
      const outer = box.getBoundingClientRect();
      const from = outer.left + box.clientLeft + parseFloat(style.paddingLeft);
      const to = outer.left + box.clientLeft + box.clientWidth - parseFloat(style.paddingRight);
      const rects: DOMRect[] = [];
      for (const child of box.childNodes) reach(child, rects);
      const left = Math.max(0, ...rects.map((rect) => from - rect.left));
      const right = Math.max(0, ...rects.map((rect) => rect.right - to));
      // Half a pixel for subpixel text widths.
      if (left > 0.5 || right > 0.5) spills.push({ text: box.textContent?.trim() ?? '', left: Math.round(left), right: Math.round(right) });
    }
    return spills;
  }, selector);
}

/** Whether the element scrolls sideways: its content is wider than its box. */
export const scrollsSideways = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => element.scrollWidth > element.clientWidth);

/** Each element's text with the number of lines it is drawn on. */
export const lineCounts = (locator: Locator): Promise<{ text: string; lines: number }[]> =>
  locator.evaluateAll((elements) =>
    elements.map((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      const tops = new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top)));
      return { text: element.textContent?.trim() ?? '', lines: tops.size };
    }),
  );
