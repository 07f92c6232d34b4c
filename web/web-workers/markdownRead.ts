// GitHub-flavoured Markdown read as react-markdown reads it, into an HTML tree that is not yet safe
// to show (the page makes it so, `makeMarkdownSafe`): in the text worker for files, on the page for
// the short texts of rows.
import type { Nodes, Root } from 'hast';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';

const processor = unified().use(remarkParse).use(remarkGfm).use(remarkRehype, { allowDangerousHtml: true });

/** Drops what only the parser needs (source positions), so the tree crosses to the page lean. */
function withoutPositions(node: Nodes): void {
  delete node.position;
  if ('children' in node) for (const child of node.children) withoutPositions(child);
}

export function markdownTree(text: string): Root {
  const tree = processor.runSync(processor.parse(text)) as Root;
  withoutPositions(tree);
  return tree;
}
