// Evaluated in the page (kept plain JavaScript, so that no transform adds helpers the page lacks):
// the markup of what #root draws, as HTML a parser turns back into the same picture with no
// script.
// - Each shadow root becomes a declared one holding its component's own style text.
// - Every custom element is renamed (ix-button becomes cv-copy-ix-button), so that the kit's
//   definitions, once the application loads them, never take over the copy's elements; the
//   document's rules that name a kit element are copied for the new names into a style element
//   at the start, and the shadow roots' styles name the new names.
// - The light tree loses its ids (the live page keeps them) and every comment.
// - Each start tag's ">" begins a line ("<div class=\"a\"\n>"): a break inside a tag adds no text
//   to the document, and a change to the page shows as a change of a few lines.
(() => {
  const PREFIX = 'cv-copy-';
  const text = (value) => value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  const attribute = (value) => value.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
  const empty = new Set(['area', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
  const problems = [];
  const root = document.getElementById('root');

  // Every custom element's name under the root, shadow roots included, longest first.
  const names = new Set();
  (function collect(node) {
    for (const element of node.querySelectorAll('*')) {
      if (element.localName.includes('-')) names.add(element.localName);
      if (element.shadowRoot) collect(element.shadowRoot);
    }
  })(root);
  const alternatives = [...names].sort((a, b) => b.length - a.length).map((name) => name.replace(/-/g, '\\-'));
  const kitName = new RegExp(`(?<![\\w.#-])(${alternatives.join('|')})(?![\\w-])`, 'g');
  const rename = (css) => (names.size ? css.replace(kitName, `${PREFIX}$1`) : css);

  const sheetText = (sheet) => Array.from(sheet.cssRules, (rule) => rule.cssText).join('\n');

  // The component's style as its author wrote it, where the sheets it adopted say the same:
  // the browser's own serialisation drops what it does not parse, which another engine may.
  // The kit's runtime adds its slot fallback's rules to some components' style.
  function shadowStyle(host, shadowRoot) {
    const adopted = shadowRoot.adoptedStyleSheets.map(sheetText).join('\n');
    const own = customElements.get(host.localName)?.style;
    if (typeof own === 'string') {
      for (const extra of ['', 'slot-fb{display:contents}slot-fb[hidden]{display:none}']) {
        const probe = new CSSStyleSheet();
        probe.replaceSync(own + extra);
        if (sheetText(probe) === adopted) return own + extra;
      }
    }
    if (adopted) problems.push(`${host.localName}: its adopted style differs from its own; the browser's text is used`);
    return adopted;
  }

  function children(node, inShadow) {
    let out = '';
    for (const child of node.childNodes) out += markup(child, inShadow);
    return out;
  }

  function markup(node, inShadow) {
    if (node.nodeType === Node.TEXT_NODE) {
      const parent = node.parentNode;
      return parent && parent.localName === 'style' ? node.data : text(node.data);
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return '';
    let tag = node.localName;
    if (tag === 'script') return '';
    if (tag.includes('-')) tag = PREFIX + tag;
    let attributes = '';
    for (const { name, value } of node.attributes) {
      if (name === 'id' && !inShadow) continue;
      attributes += value === '' ? ` ${name}` : ` ${name}="${attribute(value)}"`;
    }
    if (empty.has(tag)) return `<${tag}${attributes}\n>`;
    let shadow = '';
    const shadowRoot = node.shadowRoot;
    if (shadowRoot) {
      const style = rename(shadowStyle(node, shadowRoot));
      const focus = shadowRoot.delegatesFocus ? ' shadowrootdelegatesfocus' : '';
      shadow = `<template shadowrootmode="open"${focus}\n>${style ? `<style>${style}</style>` : ''}${children(shadowRoot, true)}</template>`;
    }
    return `<${tag}${attributes}\n>${shadow}${children(node, inShadow)}</${tag}>`;
  }

  // The document's rules that name a kit element, inside the conditions they stand in.
  function documentRules(rules) {
    let out = '';
    for (const rule of rules) {
      if (rule instanceof CSSStyleRule) {
        kitName.lastIndex = 0;
        if (kitName.test(rule.selectorText)) out += rename(rule.cssText) + '\n';
      } else if (rule instanceof CSSMediaRule || rule instanceof CSSSupportsRule) {
        const inner = documentRules(rule.cssRules);
        const kind = rule instanceof CSSMediaRule ? '@media' : '@supports';
        if (inner) out += `${kind} ${rule.conditionText} {\n${inner}}\n`;
      } else if (rule instanceof CSSLayerBlockRule) {
        const inner = documentRules(rule.cssRules);
        if (inner) out += `@layer ${rule.name} {\n${inner}}\n`;
      }
    }
    return out;
  }
  let copied = '';
  if (names.size) for (const sheet of document.styleSheets) copied += documentRules(sheet.cssRules);
  const html = children(root, false);
  return { html: (copied ? `<style\n>${copied}</style>` : '') + html, problems };
})()
