import type { AnchorHTMLAttributes, ImgHTMLAttributes, MouseEvent } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { useTranslation } from 'react-i18next';
import { openExternal } from '../platform/desktop';
import { showErrorToast } from '../ui/toast';
import { linkTarget, markdownUrl } from './markdownLinks';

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

const components: Components = { a: Link, img: Image };
const plugins = [remarkGfm];

/** GitHub-flavoured Markdown from outside the program, with its links kept inside it. */
export function MarkdownView({ children, className }: { children: string; className?: string }) {
  return (
    <div className={className ? `rk-markdown ${className}` : 'rk-markdown'}>
      <Markdown remarkPlugins={plugins} components={components} urlTransform={markdownUrl}>
        {children}
      </Markdown>
    </div>
  );
}
