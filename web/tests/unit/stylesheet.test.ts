// The stylesheet against the screens: every class a component sets has a rule (or is a named
// hook that takes the kit's look), every token a rule reads is defined, both light attributes
// give the same light tokens, and colours come from tokens or the kit's theme variables.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import postcss, { type AtRule, type Declaration, type Node, type Root, type Rule } from 'postcss';
import { describe, expect, test } from 'vitest';
import { COMPARE_CSS } from '../../src/quote/compare/compareCss';
import { EDITOR_CSS } from '../../src/quote/editor/editorCss';
import { HIDDEN_MARK } from '../../src/ui/motion';
import { DESK_CSS } from '../../src/viewers/mountShadowDocument';

const web = join(import.meta.dirname, '../..');
const stylesDir = join(web, 'src/styles');

/** The sheets in the order the page loads them, following each entry's local imports. */
function loadSheets(entries: readonly string[]): { file: string; root: Root }[] {
  const seen = new Set<string>();
  const out: { file: string; root: Root }[] = [];
  const visit = (file: string) => {
    if (seen.has(file)) return;
    seen.add(file);
    const root = postcss.parse(readFileSync(join(stylesDir, file), 'utf8'), { from: file });
    root.walkAtRules('import', (rule) => {
      const local = /^['"]\.\/(.+\.css)['"]$/.exec(rule.params.trim());
      if (local) visit(local[1]);
    });
    out.push({ file, root });
  };
  entries.forEach(visit);
  return out;
}

const sheets = loadSheets(['app.css', 'signed-in.css']);
// Rules inside the shadow roots of the documents (desk, editor, compare marks).
const shadowSheets = [DESK_CSS, EDITOR_CSS, COMPARE_CSS].map((css) => postcss.parse(css));

/** The classes a selector styles; those only inside :not() are excluded, as they style nothing. */
function selectorClasses(selector: string): string[] {
  let text = selector;
  for (let before = ''; before !== text; ) {
    before = text;
    text = text.replace(/:not\([^()]*\)/g, '');
  }
  return [...text.matchAll(/\.(rk-[\w-]+)/g)].map((m) => m[1]);
}

function styledClasses(roots: readonly Root[]): Set<string> {
  const classes = new Set<string>();
  for (const root of roots) root.walkRules((rule) => rule.selectors.forEach((s) => selectorClasses(s).forEach((c) => classes.add(c))));
  return classes;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/**
 * The rk- classes the components write: whole names, and the prefixes of names built in a
 * template (`rk-tl--${tone}`). Element ids (`id="rk-print-root"`) and custom properties are not
 * classes.
 */
function componentClasses(): { names: Map<string, string>; prefixes: Map<string, string> } {
  const names = new Map<string, string>();
  const prefixes = new Map<string, string>();
  for (const file of sourceFiles(join(web, 'src'))) {
    const text = readFileSync(file, 'utf8');
    const where = relative(web, file);
    for (const m of text.matchAll(/(?<![\w$#.-])rk-[\w-]*/g)) {
      const before = text.slice(Math.max(0, m.index - 20), m.index);
      if (/\bid[=:]\s*\{?['"`]$|getElementById\(['"`]$/.test(before)) continue;
      const after = text.slice(m.index + m[0].length, m.index + m[0].length + 2);
      if (/[-_]$/.test(m[0])) {
        if (after === '${') prefixes.set(m[0], where);
      } else names.set(m[0], where);
    }
  }
  return { names, prefixes };
}

/**
 * Classes that carry no rule of their own, by why: they are found by scripts and tests, or take
 * their look from the kit or from the block they sit in.
 */
const HOOK_GROUPS: Record<string, readonly string[]> = {
  "kit controls found by scripts and tests, in the kit's look": [
    'rk-comment-attach',
    'rk-comment-delete',
    'rk-comment-edit',
    'rk-comment-remove-file',
    'rk-pin-tool',
    'rk-qe-save',
    'rk-qe-target',
    'rk-usage__plan',
    'rk-usage__sign-in',
    'rk-view-comment',
  ],
  'wrappers in the look of the classes they carry with them or of their contents': [
    'rk-add-worker',
    'rk-add-worker__head',
    'rk-add-worker__status',
    'rk-archive__note',
    'rk-archive__summary',
    'rk-artifact--output',
    'rk-cmp__docs',
    'rk-engine-key',
    'rk-engine-key__hint',
    'rk-engine-login',
    'rk-engine-login__waiting',
    'rk-org-before',
    'rk-org-entry',
    'rk-org-note',
    'rk-org-op',
    'rk-org-review',
    'rk-org-suggestion-actions',
    'rk-org-suggestion-group',
    'rk-pack-card',
    'rk-pack-findings',
    'rk-pack-part',
    'rk-pack-partial__reason',
    'rk-qe-doc--locked',
    'rk-qe__doc',
    'rk-qe__docs',
    'rk-result',
    'rk-review-comment--submitted',
    'rk-review-editor',
    'rk-revision-result',
    'rk-revision-section',
    'rk-status--waiting',
    'rk-timeline-root',
    'rk-update',
    'rk-usage__limit-label',
    'rk-viewer__body',
    'rk-viewer__toolbar',
    'rk-worker__owner',
  ],
  "kit pills and bars in the kit's look, named for what they tell": [
    'rk-answer__status--done',
    'rk-answer__status--partial',
    'rk-review-tag',
    'rk-review-tag--not-reached',
    'rk-review-tag--saving',
    'rk-review-tag--submitted',
    'rk-revision__read-error',
  ],
  "styled through their parent's rule": ['rk-answer__label', 'rk-link-button', 'rk-print-doc', 'rk-print-html', 'rk-revision__from'],
  'drawn by the component itself, or hidden': ['rk-pin--new', 'rk-comment-files'],
};
const HOOKS = new Set(Object.values(HOOK_GROUPS).flat());

function keyframeNames(roots: readonly Root[]): Set<string> {
  const names = new Set<string>();
  for (const root of roots) root.walkAtRules('keyframes', (rule) => void names.add(rule.params.trim()));
  return names;
}

describe('every class a component sets has a rule', () => {
  const all = [...sheets.map((s) => s.root), ...shadowSheets];
  const styled = styledClasses(all);
  const keyframes = keyframeNames(all);
  const { names, prefixes } = componentClasses();

  test('the sheets are found and every sheet of the folder is loaded', () => {
    const inFolder = readdirSync(stylesDir).filter((f) => f.endsWith('.css') && f !== 'kit.css');
    expect(sheets.map((s) => s.file).sort()).toEqual(inFolder.sort());
    expect(names.size).toBeGreaterThan(300);
  });

  test('whole class names', () => {
    const missing = [...names].filter(([name]) => !styled.has(name) && !keyframes.has(name) && !HOOKS.has(name)).map(([name, where]) => `${name} (${where})`);
    expect(missing).toEqual([]);
  });

  test('names built from a prefix have a rule for at least one of their forms', () => {
    const missing = [...prefixes].filter(([prefix]) => ![...styled].some((c) => c.startsWith(prefix) && c !== prefix)).map(([p, where]) => `${p}… (${where})`);
    expect(missing).toEqual([]);
  });

  test('every hook is still set by a component and still has no rule of its own', () => {
    for (const hook of HOOKS) {
      expect(names.has(hook), hook).toBe(true);
      expect(styled.has(hook), hook).toBe(false);
    }
  });
});

/** A top-level rule of the sheets with the file it comes from (rules inside @media are left out). */
function topRules(): { file: string; rule: Rule }[] {
  return sheets.flatMap(({ file, root }) => root.nodes.filter((n): n is Rule => n.type === 'rule').map((rule) => ({ file, rule })));
}

type Scheme = { 'data-ix-color-schema': string; 'data-corvane-scheme': string };

/**
 * Whether a selector of the document element alone (`:root`, its attributes, `:not()` of an
 * attribute) holds for these attributes; a selector of anything inside it never does.
 */
function matchesRoot(selector: string, attributes: Record<string, string>): boolean {
  const text = selector.replace(/\s+/g, '');
  if (!/^:root(\[[^\]]+\]|:not\(\[[^\]]+\]\))*$/.test(text)) return false;
  return [...text.matchAll(/(:not\()?\[([\w-]+)(?:=['"]?([^'"\]]*)['"]?)?\]/g)].every(([, not, name, value]) => {
    const holds = name in attributes && (value === undefined || attributes[name] === value);
    return not ? !holds : holds;
  });
}

/** The --rk-* tokens (and the colour scheme) the document element holds, as the sheets give them in order. */
function rootTokens(scheme: Scheme): Map<string, string> {
  const attributes = { 'data-ix-theme': 'classic', ...scheme };
  const tokens = new Map<string, string>();
  for (const { rule } of topRules()) {
    if (!rule.selectors.some((s) => matchesRoot(s, attributes))) continue;
    rule.each((node) => {
      if (node.type === 'decl' && (node.prop.startsWith('--rk-') || node.prop === 'color-scheme')) tokens.set(node.prop, node.value);
    });
  }
  return tokens;
}

/** A token's value as it stands where the kit's variables are absent: each var() by its fallback. */
function withoutKit(value: string): string {
  let text = value;
  for (let before = ''; before !== text; ) {
    before = text;
    text = text.replace(/var\(--theme-[\w-]+,\s*([^()]*(?:\([^()]*\)[^()]*)*)\)/g, '$1');
  }
  return text.replace(/\s+/g, ' ').trim();
}

const DARK: Scheme = { 'data-ix-color-schema': 'dark', 'data-corvane-scheme': 'dark' };
const LIGHT: Scheme = { 'data-ix-color-schema': 'light', 'data-corvane-scheme': 'light' };
// Set before the kit's own attribute follows, or by the program alone.
const PROGRAM_LIGHT: Scheme = { 'data-ix-color-schema': 'dark', 'data-corvane-scheme': 'light' };
const KIT_LIGHT: Scheme = { 'data-ix-color-schema': 'light', 'data-corvane-scheme': 'dark' };

describe('motion at rest', () => {
  // A window drawn in software spends a core on any endless animation, whatever it moves.
  test('only the sign-in orb (a few steps a turn) and loading bars run for ever', () => {
    const endless: string[] = [];
    for (const { file, root } of sheets) {
      root.walkDecls(/^animation(-iteration-count)?$/, (decl) => {
        if (/\binfinite\b/.test(decl.value)) endless.push(`${file}: ${(decl.parent as Rule).selector}`);
      });
    }
    expect(endless).toEqual(['base.css: .rk-skeleton::after', 'auth.css: .rk-auth__orb']);
  });

  // What moves is drawn once and then only moved or faded by the compositor: a keyframe of any
  // other property paints again in every frame, and so does anything the moving layer shares.
  test('every animation moves only opacity or transform, and one that plays more than once has a contained layer of its own', () => {
    const painted: string[] = [];
    const unlayered: string[] = [];
    for (const { file, root } of sheets) {
      root.walkAtRules('keyframes', (rule) => {
        rule.walkDecls((decl) => {
          if (!/^(opacity|transform|translate|scale|rotate)$/.test(decl.prop)) painted.push(`${file}: @keyframes ${rule.params} { ${decl.prop} }`);
        });
      });
      root.walkDecls(/^animation$/, (decl) => {
        const rule = decl.parent as Rule;
        const once = !/\binfinite\b|var\(--rk-pulse-count\)|\s\d+\b(?!\.|%|m?s)/.test(decl.value.replace(/\d*\.?\d+m?s\b/g, ''));
        if (once || decl.value === 'none') return;
        const has = (prop: string) => rule.nodes.some((node) => node.type === 'decl' && node.prop === prop);
        if (!has('will-change') || !has('contain')) unlayered.push(`${file}: ${rule.selector}`);
      });
    }
    expect(painted).toEqual([]);
    expect(unlayered).toEqual([]);
  });

  test('a hidden or minimised window pauses every animation, of elements and their pseudo-elements', () => {
    const pausing: string[] = [];
    for (const { root } of sheets) {
      root.walkDecls('animation-play-state', (decl) => {
        if (decl.value === 'paused' && decl.important) pausing.push(...(decl.parent as Rule).selectors);
      });
    }
    expect(pausing).toEqual(expect.arrayContaining(['', '::before', '::after'].map((pseudo) => `:root[${HIDDEN_MARK}] *${pseudo}`)));
  });
});

describe('tokens', () => {
  const dark = rootTokens(DARK);

  test('every token a rule reads is defined on the document element or by a block of its own', () => {
    const local = new Set<string>();
    const read = new Map<string, string>();
    for (const { file, root } of sheets) {
      root.walkDecls((decl) => {
        if (decl.prop.startsWith('--rk-') && !(decl.parent as Rule).selector?.startsWith(':root')) local.add(decl.prop);
        // A read with a fallback stands on its own.
        for (const m of decl.value.matchAll(/var\((--rk-[\w-]+)\s*([,)])/g)) if (m[2] === ')') read.set(m[1], file);
      });
    }
    const undefinedTokens = [...read].filter(([token]) => !dark.has(token) && !local.has(token)).map(([t, file]) => `${t} (${file})`);
    expect(undefinedTokens).toEqual([]);
  });

  test.each([
    ['both attributes light', LIGHT],
    ["only the program's attribute light", PROGRAM_LIGHT],
    ["only the kit's attribute light", KIT_LIGHT],
  ])('%s: the same light tokens', (_name, scheme) => {
    const light = new Map([...rootTokens(LIGHT)].map(([t, v]) => [t, withoutKit(v)]));
    const got = new Map([...rootTokens(scheme)].map(([t, v]) => [t, withoutKit(v)]));
    expect(Object.fromEntries(got)).toEqual(Object.fromEntries(light));
  });

  test('the light scheme changes the colour tokens and none of them still reads a colour of the dark kit', () => {
    const programLight = rootTokens(PROGRAM_LIGHT);
    const light = rootTokens(LIGHT);
    // Native controls and scroll bars follow the chosen scheme, not the system's.
    expect([dark.get('color-scheme'), light.get('color-scheme')]).toEqual(['dark', 'light']);
    for (const token of ['--rk-surface', '--rk-surface-raised', '--rk-border', '--rk-text', '--rk-text-soft', '--rk-text-weak', '--rk-glass', '--rk-shadow']) {
      expect(withoutKit(light.get(token) ?? ''), token).not.toBe(withoutKit(dark.get(token) ?? ''));
    }
    // With the kit still dark, a token that reads a kit colour would show a dark one.
    const darkKit = [...programLight].filter(([, v]) => /var\(--theme-(color|shadow|box-shadow)/.test(v)).map(([t]) => t);
    expect(darkKit).toEqual([]);
  });
});

const COLOUR = /#[0-9a-f]{3,8}\b|\b(rgba?|hsla?|hwb|lab|lch|oklab|oklch)\(|\b(white|black|gr[ae]y|red|green|blue|yellow|orange)\b/i;

/**
 * Rules whose own colours are meant to stay the same in both schemes: the sign-in hero is a dark
 * picture in either, a modal's backdrop and the pin's shadow darken what is beneath, document
 * frames show the paper's desk, and the close caption button is the system's red.
 */
const FIXED_COLOURS = new Set([
  '.rk-auth__hero',
  '.rk-auth__hero p',
  '.rk-auth__feature',
  '.rk-modal-backdrop',
  '.rk-pin',
  '.rk-html-doc',
  '.rk-cmp-doc',
  '.rk-qe-doc',
  ":root[data-ix-color-schema='dark'] :is(.rk-html-doc, .rk-cmp-doc, .rk-qe-doc)",
  '.rk-caption-btn--close:hover',
  '.rk-caption-btn--close:active',
]);

function insidePrint(node: Node): boolean {
  for (let p: Node | undefined = node.parent as Node | undefined; p; p = p.parent as Node | undefined) if (p.type === 'atrule' && (p as AtRule).params.includes('print')) return true;
  return false;
}

describe('colours come from tokens or the kit', () => {
  test('no literal colour outside the tokens, print rules and fixed-colour rules', () => {
    const found: string[] = [];
    for (const { file, root } of sheets) {
      if (file === 'tokens.css') continue;
      root.walkDecls((decl: Declaration) => {
        if (insidePrint(decl)) return;
        const rule = decl.parent as Rule;
        if (rule.selectors?.some((s) => FIXED_COLOURS.has(s.replace(/\s+/g, ' ')))) return;
        // A fallback inside var() only shows where the kit's variable is missing.
        let value = decl.value;
        for (let before = ''; before !== value; ) {
          before = value;
          value = value.replace(/var\([^()]*(\([^()]*\))?[^()]*\)/g, 'var()');
        }
        if (COLOUR.test(value)) found.push(`${file}: ${rule.selector} { ${decl.prop}: ${decl.value} }`);
      });
    }
    expect(found).toEqual([]);
  });
});
