import type { AnchorHTMLAttributes, ImgHTMLAttributes, MouseEvent } from 'react';
import type { Components } from 'hast-util-to-jsx-runtime';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { openExternal } from '../platform/desktop';
import { showErrorToast } from '../ui/toast';
import { linkTarget } from './markdownLinks';
import { markdownTree } from '../../web-workers/markdownRead';
import { makeMarkdownSafe, showMarkdown } from './markdownTree';

function Link({ node: _node, href, onClick: _onClick, ...rest }: AnchorHTMLAttributes<HTMLAnchorElement> & { node?: unknown }) {
  const { t } = useTranslation();
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    // A click never follows the link itself: the page must stay the program.
    event.preventDefault();
    const target = linkTarget(href);
    if (target?.kind === 'external') void openExternal(target.url).catch((error: unknown) => showErrorToast(t('common.error'), error));
    else if (target?.kind === 'inside') window.location.hash = target.path;
  };
  return <a {...rest} href={href} onClick={follow} />;
}

// A filtered image keeps no address at all rather than an empty one.
function Image({ node: _node, src, ...rest }: ImgHTMLAttributes<HTMLImageElement> & { node?: unknown }) {
  return <img {...rest} src={src || undefined} />;
}

/** How Markdown from outside draws its links and pictures. */
export const markdownComponents: Components = { a: Link, img: Image };

/**
 * GitHub-flavoured Markdown from outside the program, with its links kept inside it, read on the
 * page: for the short texts of rows (instructions, replies). A file is read in the text worker.
 */
export function MarkdownView({ children, className }: { children: string; className?: string }) {
  const shown = useMemo(() => showMarkdown(makeMarkdownSafe(markdownTree(children)).children, markdownComponents), [children]);
  return <div className={className ? `rk-markdown ${className}` : 'rk-markdown'}>{shown}</div>;
}
