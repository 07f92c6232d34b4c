// GitHub-flavoured Markdown from outside shown as react-markdown shows it (no raw HTML: it stays
// text; addresses through the viewers' filter), from a tree read apart (`markdownTree`), so that
// a long report is read in the text worker and shown in pieces.
import type { Root, RootContent } from 'hast';
import { toJsxRuntime, type Components } from 'hast-util-to-jsx-runtime';
import { urlAttributes } from 'html-url-attributes';
import type { ReactElement } from 'react';
import { Fragment, jsx, jsxs } from 'react/jsx-runtime';
import { visit } from 'unist-util-visit';
import { markdownUrl } from './markdownLinks';

/**
 * Makes a tree safe to show, as react-markdown does: raw HTML becomes its text, and every
 * address goes through the viewers' filter. Done on the page, whoever read the tree.
 */
export function makeMarkdownSafe<T extends Root>(tree: T): T {
  visit(tree, (node, index, parent) => {
    if (node.type === 'raw' && parent && typeof index === 'number') {
      parent.children[index] = { type: 'text', value: node.value };
      return index;
    }
    if (node.type === 'element') {
      for (const key in urlAttributes) {
        if (!Object.hasOwn(urlAttributes, key) || !Object.hasOwn(node.properties, key)) continue;
        const test = urlAttributes[key];
        if (test === null || test?.includes(node.tagName)) node.properties[key] = markdownUrl(String(node.properties[key] || ''), key);
      }
    }
    return undefined;
  });
  return tree;
}

/** Blocks of a tree made safe (its top-level children) as React elements. */
export function showMarkdown(blocks: RootContent[], components: Components): ReactElement {
  return toJsxRuntime({ type: 'root', children: blocks }, { Fragment, components, ignoreInvalidStyle: true, jsx, jsxs, passKeys: true, passNode: true });
}
