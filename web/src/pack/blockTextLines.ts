// The text of an HTML body as lines, the way it reads on the page: block elements and line
// breaks start a new line, inline elements run on, table and definition cells stand apart by
// a space. Made for diffing a process card line by line.

const INLINE = new Set(['span', 'strong', 'b', 'em', 'i', 'u', 's', 'small', 'sub', 'sup', 'mark', 'code']);
const CELLS = new Set(['td', 'th', 'dt', 'dd']);

/** The lines of text of the node's children, white space collapsed, empty lines left out. */
export function blockTextLines(root: Node): string[] {
  const lines: string[] = [];
  let line = '';
  const end = () => {
    const text = line.replace(/\s+/g, ' ').trim();
    if (text) lines.push(text);
    line = '';
  };
  const walk = (node: Node) => {
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === 3) {
        line += child.textContent ?? '';
        continue;
      }
      if (child.nodeType !== 1) continue;
      const tag = (child as Element).localName;
      if (tag === 'img') continue;
      if (tag === 'br') end();
      else if (CELLS.has(tag)) {
        line += ' ';
        walk(child);
        line += ' ';
      } else if (INLINE.has(tag)) walk(child);
      else {
        end();
        walk(child);
        end();
      }
    }
  };
  walk(root);
  end();
  return lines;
}
