// Outside text in the Markdown the trial's agents write stays the text it is, as the program's
// Markdown view shows it.
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { describe, expect, it } from 'vitest';
import { markdownText } from './runContext';

const shown = (markdown: string) => renderToStaticMarkup(createElement(Markdown, { remarkPlugins: [remarkGfm] }, markdown));
const unescaped = (html: string) => html.replace(/<\/?p>/g, '').replaceAll('\u2060', '').replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&amp;', '&').replaceAll('&quot;', '"').replaceAll('&#x27;', "'");

describe('outside text in the agents’ Markdown', () => {
  it.each([
    ['an address', 'see https://evil.example/x?a=1'],
    ['a bare www address', 'www.evil.example'],
    ['an e-mail address', 'mail buyer@evil.example'],
    ['a link', '[click](https://evil.example)'],
    ['an image', '![x](https://evil.example/a.png)'],
    ['emphasis and code', '**bold** _it_ `code` ~~gone~~'],
    ['markup', '<b>y</b><img src=x onerror=alert(1)>'],
    ['a heading, a list and a quote', '# Q235'],
    ['a numbered line', '1. first'],
    ['a table row', '| a | b |'],
    ['a backslash', 'C:\\drawings\\a.dxf'],
  ])('%s stays text', (_name, text) => {
    expect(unescaped(shown(markdownText(text)))).toBe(text);
  });

  it('writes a line break as a space', () => {
    expect(unescaped(shown(markdownText('AL5052\n# H32')))).toBe('AL5052 # H32');
  });
});
