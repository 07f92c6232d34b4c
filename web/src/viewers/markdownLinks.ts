import { defaultUrlTransform } from 'react-markdown';

// Only pictures the platform decodes without surprises, and only Base64 after the comma.
const INLINE_IMAGE = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/]*={0,2}$/;
const WEB_ADDRESS = /^https?:\/\//i;

/** The address a Markdown link or image keeps: inline pictures as they are, the rest through the safe filter. */
export function markdownUrl(url: string, key: string): string {
  if (key === 'src' && INLINE_IMAGE.test(url)) return url;
  return defaultUrlTransform(url);
}

/** Where a click on a Markdown link goes: the system's browser, a page of this program, or nowhere. */
export type LinkTarget = { kind: 'external'; url: string } | { kind: 'inside'; path: string } | null;

export function linkTarget(href: string | undefined): LinkTarget {
  if (!href) return null;
  if (WEB_ADDRESS.test(href)) return { kind: 'external', url: href };
  if (href.startsWith('#/')) return { kind: 'inside', path: href.slice(1) };
  return null;
}
