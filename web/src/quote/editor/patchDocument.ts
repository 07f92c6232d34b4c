// Brings a mounted document to a newly sanitised one by changing only what differs: an edit
// reprices figures all over the cost sheet, but its tens of thousands of elements mostly stay as
// they are, and the browser lays out again only what changed.

/**
 * Makes the children of `into` equal to those of `from`, which gives up the nodes it hands over.
 * A child given as `kept` (and whatever follows it) stays as it is, after the patched ones.
 */
export function patchChildren(into: Node, from: Node, kept: Node | null = null): void {
  const olds: Node[] = [];
  for (let child = into.firstChild; child && child !== kept; child = child.nextSibling) olds.push(child);
  const news = Array.from(from.childNodes);
  const shared = Math.min(olds.length, news.length);
  for (let i = 0; i < shared; i += 1) patchNode(olds[i]!, news[i]!);
  for (let i = shared; i < olds.length; i += 1) into.removeChild(olds[i]!);
  for (let i = shared; i < news.length; i += 1) into.insertBefore(news[i]!, kept);
}

function patchNode(old: Node, next: Node): void {
  if (old.nodeType !== next.nodeType || (old.nodeType === Node.ELEMENT_NODE && (old as Element).localName !== (next as Element).localName)) {
    old.parentNode!.replaceChild(next, old);
    return;
  }
  if (old.nodeType !== Node.ELEMENT_NODE) {
    if (old.nodeValue !== next.nodeValue) old.nodeValue = next.nodeValue;
    return;
  }
  patchAttributes(old as HTMLElement, next as HTMLElement);
  patchChildren(old, next);
}

function patchAttributes(old: HTMLElement, next: HTMLElement): void {
  for (const name of old.getAttributeNames()) {
    if (!next.hasAttribute(name)) old.removeAttribute(name);
  }
  for (const name of next.getAttributeNames()) {
    const value = next.getAttribute(name)!;
    if (old.getAttribute(name) === value) continue;
    // Styles go through the style object, as the sanitiser sets them: the page's policy refuses
    // style attributes.
    if (name === 'style') old.style.cssText = next.style.cssText;
    else old.setAttribute(name, value);
  }
}
