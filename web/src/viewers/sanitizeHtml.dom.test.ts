import { describe, expect, test } from 'vitest';
import { mountShadowDocument } from './mountShadowDocument';
import { ANNOTATION_ATTRIBUTES, cleanCss, sanitizeFragment, sanitizeHtml, sanitizeHtmlInSlices } from './sanitizeHtml';

/** The cleaned body as markup. */
function cleaned(html: string): string {
  const holder = document.createElement('div');
  holder.appendChild(sanitizeHtml(html).body);
  return holder.innerHTML;
}

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('sanitizeHtml keeps only the allowed elements and attributes', () => {
  test.each([
    ['a script and its text go', '<p>a</p><script>alert(1)</script><p>b</p>', '<p>a</p><p>b</p>'],
    ['a script in the head goes too', '<head><script>alert(1)</script></head><body>x</body>', 'x'],
    ['an event handler goes, the element stays', '<div onclick="alert(1)" onmouseover="x()">t</div>', '<div>t</div>'],
    ['a link is unwrapped to its text', '<p><a href="javascript:alert(1)">go</a></p>', '<p>go</p>'],
    ['a font element is unwrapped', '<font color="red">red</font>', 'red'],
    ['unknown elements are unwrapped into the same parent', '<div><custom-el><b>x</b></custom-el></div>', '<div><b>x</b></div>'],
    ['an image with a PNG data URL stays', `<img src="${PNG}" alt="logo">`, `<img src="${PNG}" alt="logo">`],
    ['an image source is matched in any letter case', '<img src="DATA:IMAGE/WEBP;base64,AA">', '<img src="DATA:IMAGE/WEBP;base64,AA">'],
    ['an image at an outside address goes', '<img src="https://example.test/x.png"><i>k</i>', '<i>k</i>'],
    ['an image without a source goes', '<img alt="none">', ''],
    ['an SVG data image goes', '<img src="data:image/svg+xml;base64,PHN2Zz4=">', ''],
    ['a javascript: image source goes', '<img src="javascript:alert(1)">', ''],
    ['a source on another element goes', `<div src="${PNG}">d</div>`, '<div>d</div>'],
    ['svg goes with its content', '<p>a</p><svg><script>alert(1)</script><text>t</text></svg>', '<p>a</p>'],
    ['math goes with its content', '<math><mi>x</mi></math>y', 'y'],
    ['forms go with their inputs', '<form action="https://example.test"><input name="q"><button>send</button></form>z', 'z'],
    ['nested templates go', '<template><template><script>x</script></template><p>t</p></template>v', 'v'],
    ['iframes, objects and embeds go', '<iframe src="https://example.test"></iframe><object data="x"></object><embed src="y">w', 'w'],
    ['noscript goes', 'x<noscript><p>no</p></noscript>n', 'xn'],
    ['base, link and meta in the body go', '<base href="https://example.test/"><link rel="stylesheet" href="x.css"><meta http-equiv="refresh" content="0">m', 'm'],
    ['comments go', '<p>a<!-- note --></p>', '<p>a</p>'],
    ['other data attributes and ids go', '<div data-id="1" id="x" data-f="items.0.qty">1</div>', '<div data-f="items.0.qty">1</div>'],
    ['the engine’s annotations stay', '<table><tbody><tr data-row="items.0"><td data-f="items.0.qty" data-formula="a*b" data-inputs="a b" rowspan="2">1</td></tr></tbody></table>',
      '<table><tbody><tr data-row="items.0"><td data-f="items.0.qty" data-formula="a*b" data-inputs="a b" rowspan="2">1</td></tr></tbody></table>'],
    ['allowed attributes stay', '<p class="pq-r" lang="en" dir="ltr" title="t" aria-hidden="true" hidden tabindex="0">p</p>', '<p class="pq-r" lang="en" dir="ltr" title="t" aria-hidden="true">p</p>'],
    ['text is copied as text', '<p>&lt;script&gt;x&lt;/script&gt; &amp;</p>', '<p>&lt;script&gt;x&lt;/script&gt; &amp;</p>'],
  ])('%s', (_, html, expected) => {
    expect(cleaned(html)).toBe(expected);
  });

  test('every annotation attribute survives', () => {
    const attributes = [...ANNOTATION_ATTRIBUTES].map((name) => `${name}="v"`).join(' ');
    const element = sanitizeHtml(`<span ${attributes} data-x="no">s</span>`).body.firstElementChild!;
    expect(element.getAttributeNames().sort()).toEqual([...ANNOTATION_ATTRIBUTES].sort());
  });

  test('styles of head and body, in order, cleaned; the title; the body as a fragment of this page', () => {
    const doc = sanitizeHtml(
      '<html><head><title>Quotation Q-1</title><style>@import url("https://example.test/a.css");\n.a{color:red}</style></head>' +
        '<body><style>.b{background:url(https://example.test/b.png)}</style><p class="a">x</p></body></html>',
    );
    expect(doc.title).toBe('Quotation Q-1');
    expect(doc.css).toBe('\n.a{color:red}\n.b{background:none}');
    expect(doc.body.ownerDocument).toBe(document);
    expect(doc.body.childNodes).toHaveLength(1);
  });

  test('an empty body gives an empty fragment; text that is no HTML still gives a document', () => {
    expect(sanitizeHtml('<html><head><title>t</title></head><body></body></html>').body.childNodes).toHaveLength(0);
    expect(cleaned('<<>> plain</p></div>')).toBe('&lt;&lt;&gt;&gt; plain<p></p>');
  });

  test('style attributes are cleaned as CSS', () => {
    const style = (html: string) => sanitizeHtml(html).body.querySelector('div')!.getAttribute('style');
    expect(style('<div style="background-image: url(https://example.test/t.png)">x</div>')).toBe('background-image: none;');
    expect(style(`<div style="background-image: url(${PNG})">x</div>`)).toContain(PNG);
    expect(style('<div style="width: 20%">x</div>')).toBe('width: 20%;');
  });
});

describe('sanitizeFragment cleans a piece of a body under the same rules', () => {
  const markup = (html: string) => {
    const holder = document.createElement('div');
    holder.appendChild(sanitizeFragment(html));
    return holder.innerHTML;
  };

  test.each([
    ['table rows without a table', '<tr data-row="draft.items.0" onclick="x()"><td class="pq-r">1</td></tr><tr><td>2</td></tr>', '<tr data-row="draft.items.0"><td class="pq-r">1</td></tr><tr><td>2</td></tr>'],
    ['a section with a script, a link and a style', '<section class="pq-card"><script>x()</script><a href="http://x">t</a><style>p{}</style></section>', '<section class="pq-card">t</section>'],
    ['a template end inside the piece', '<p>a</p></template><img src="http://x" onerror="x()"><p>b</p>', '<p>a</p>'],
  ])('%s', (_name, html, expected) => {
    expect(markup(html)).toBe(expected);
  });
});

describe('cleanCss', () => {
  test.each([
    ['an import line goes', '@import "https://example.test/x.css";\n.a{}', '\n.a{}'],
    ['an import in any case, up to its semicolon', '@IMPORT url(x.css) screen; .b{}', ' .b{}'],
    ['an import without a semicolon runs to the end', '.a{} @import "x"', '.a{} '],
    ['an outside url becomes none', '.a{background:url( "https://example.test/x.png" )}', '.a{background:none}'],
    ['a relative url becomes none', ".a{background:URL('x.png')}", '.a{background:none}'],
    ['a javascript: url becomes none, up to its first closing parenthesis', '.a{background:url(javascript:alert(1))}', '.a{background:none)}'],
    ['data urls stay, quoted or not', `.a{background:url(${PNG})} .b{background:url( '${PNG}')}`, `.a{background:url(${PNG})} .b{background:url( '${PNG}')}`],
    ['expressions go', '.a{width:expression (alert(1))}', '.a{width:alert(1))}'],
    ['ordinary rules are untouched', '.pq{--ink:#0f1b2a;color:var(--ink)} @media print{.pq{box-shadow:none}}', '.pq{--ink:#0f1b2a;color:var(--ink)} @media print{.pq{box-shadow:none}}'],
    // Escapes spell what the replacements look for, so whatever holds one goes first.
    ['an escaped import goes', '@\\69mport "https://example.test/x.css";\n.a{color:red}', '\n.a{color:red}'],
    ['an escaped import without a semicolon goes to the end', '.a{} @\\69 mport "https://example.test/x.css"', '.a{}'],
    ['an at-rule holding an escape goes with its block', '@\\6d edia all{.a{background:red}} .b{color:red}', ' .b{color:red}'],
    ['a declaration holding an escape goes, the rest of its rule stays', '.a{color:red;background:\\75 rl(https://example.test/x.png);width:1px}', '.a{color:red;width:1px}'],
    ['so does a last declaration without a semicolon', '.a{color:red;background:ur\\l(https://example.test/x.png)}', '.a{color:red;}'],
    ['an escaped expression goes', '.a{width:expr\\65ssion(alert(1))}', '.a{}'],
    ['escaped selectors stay', '.w-1\\/2{width:50%}', '.w-1\\/2{width:50%}'],
    ['semicolons and braces in strings and data urls split nothing', `.a{content:"x;}y{"} .b{background:url(${PNG});color:red}`, `.a{content:"x;}y{"} .b{background:url(${PNG});color:red}`],
  ])('%s', (_, css, expected) => expect(cleanCss(css)).toBe(expected));

  test('an escaped import does not reach the style elements of an engine without constructed sheets', () => {
    const host = document.createElement('div');
    mountShadowDocument(host, sanitizeHtml('<style>@\\69mport "https://example.test/x.css";.a{color:red}</style><p class="a">a</p>'));
    const styles = [...host.shadowRoot!.querySelectorAll('style')].map((style) => style.textContent).join('\n');
    expect(styles).toContain('.a{color:red}');
    expect(styles).not.toContain('example.test');
  });
});

describe('sanitizeHtmlInSlices', () => {
  // Rows that carry each rule: a dropped element, an unwrapped one, handlers and outside sources.
  const long = `<style>td { color: red; }</style><table>${Array.from(
    { length: 600 },
    (_, n) => `<tr onclick="x()"><td><a href="https://x.test">P-${n}</a><script>bad()</script></td><td><img src="https://x.test/${n}.png"><font>${n}</font></td></tr>`,
  ).join('')}</table>`;
  const shown = (doc: { body: DocumentFragment }) => {
    const holder = document.createElement('div');
    holder.appendChild(doc.body.cloneNode(true));
    return holder.innerHTML;
  };

  test('a long document copied in slices is the document sanitised whole', { timeout: 30_000 }, async () => {
    const whole = sanitizeHtml(long);
    const sliced = await sanitizeHtmlInSlices(long, new AbortController().signal);
    expect(shown(sliced)).toBe(shown(whole));
    expect([sliced.css, sliced.title]).toEqual([whole.css, whole.title]);
    expect(shown(sliced)).not.toMatch(/onclick|script|https|<a|<font/);
  });

  test('an aborted copy ends with an abort', async () => {
    await expect(sanitizeHtmlInSlices(long, AbortSignal.abort())).rejects.toMatchObject({ name: 'AbortError' });
  });
});
