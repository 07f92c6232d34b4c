import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { flashClass, FLASH_MS } from '../compare/flash';
import { fitZoom, mountShadowDocument, SHADOW_FRAME_CLASS } from '../../viewers/mountShadowDocument';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { issueText } from '../files';
import type { PreviewIssue } from '../records';
import { AWAY_CLASS, EDITOR_CSS } from './editorCss';
import { LAYER_CLASS } from './layer';
import { addListButtons, cssString, DocumentMarks, markFocus, setAddsTabbable, type AddKind } from './marks';
import { answeredPieces, type DocumentPieces } from '../engine';
import { splitDocument, type SplitDocument } from './documentBlocks';
import { BlockSizes } from './blockSizes';
import { blockBody, makeBlocks, noneTouched, patchBlocks, patchChildren, type MountedBlocks, type Touched, type Unmade } from './patchDocument';
import type { RowOffer } from './editorModel';
import { RowTools, type RowAction, type RowAt } from './RowTools';
import { keyElement, pathsOf, rowUnder, targetOf, type EditTarget, type FocusKey } from './targets';

export interface EditableDocumentProps {
  /** The element id of the host. */
  id: string;
  /** The engine's document text. */
  html: string;
  changed: ReadonlySet<string>;
  issues: readonly PreviewIssue[];
  onPick: (target: EditTarget) => void;
  onRow: (action: RowAction, rows: string[]) => void;
  onAdd: (list: string, kind: string) => void;
  adds?: (list: string) => readonly AddKind[];
  rowTools?: (rows: readonly string[]) => RowOffer | null;
  focus?: FocusKey | null;
  locked?: boolean;
  /** The document is not shown (the other sheet is): nothing in it takes the focus. */
  away?: boolean;
  active?: Element | null;
  uses?: readonly string[] | null;
  /** Boxes the editor draws into this document's layer. */
  children?: ReactNode;
}

export interface Mounted {
  root: ShadowRoot;
  desk: HTMLElement;
  layer: HTMLElement;
  /** The document's own style text, which a patch keeps. */
  css: string;
  /** The item blocks on screen, when the document came apart into them. */
  blocks: MountedBlocks | null;
  /** The blocks of a new mount still to be made, after its first screen. */
  unmade: Unmade | null;
  language: string;
}

/**
 * The blocks a new mount makes at once: more than a screen holds of either sheet. The others
 * stand as their empty slots and are made a slice at a time after it (a long cost sheet takes
 * seconds to sanitise, which would hold the page in one task).
 */
const FIRST_BLOCKS = 48;

/** Mounts a document afresh, block by block when it comes apart into its blocks. */
function mountWhole(shadowHost: HTMLElement, html: string, split: SplitDocument | null, language: string, page: Document): Mounted {
  const made = split ? blockBody(split, page, FIRST_BLOCKS) : null;
  const clean = made ? { css: made.css, body: page.createDocumentFragment(), title: '' } : sanitizeHtml(html, page);
  const desk = mountShadowDocument(shadowHost, clean, EDITOR_CSS);
  // The blocks' elements are the ones mounted, not copies: they are found again by the next patch.
  if (made) desk.appendChild(made.body);
  const layer = page.createElement('div');
  layer.className = LAYER_CLASS;
  desk.appendChild(layer);
  return { root: desk.getRootNode() as ShadowRoot, desk, layer, css: clean.css, blocks: made?.mounted ?? null, unmade: made?.unmade ?? null, language };
}

/**
 * Patches a new document into the mounted one, telling `touched` what it put there anew; null
 * when it has to be mounted afresh. The layer stays, so what is open in it keeps its focus.
 */
function patchMounted(shown: Mounted, html: string, split: SplitDocument | null, language: string, page: Document, touched: Touched): Mounted | null {
  if (split && shown.blocks) {
    const blocks = patchBlocks(shown.desk, shown.layer, shown.blocks, split, shown.css, page, touched);
    // The patch made every block it found unmade (they show no text).
    return blocks ? { ...shown, blocks, unmade: null, language } : null;
  }
  if (split) return null;
  const clean = sanitizeHtml(html, page);
  if (clean.css !== shown.css) return null;
  patchChildren(shown.desk, clean.body.cloneNode(true), shown.layer, undefined, touched);
  return { ...shown, blocks: null, unmade: null, language };
}

/** A document put on screen: what is mounted, and what a patch put there anew (null when all of it is new). */
export interface Shown {
  next: Mounted;
  touched: Touched | null;
}

/**
 * Puts a document on screen in `shadowHost`: patched into what is shown there when it can be,
 * else mounted afresh, `beforeMount` called first (what hangs on the old mount goes with it).
 * Nothing of a mount the patch stepped aside from stays on screen.
 */
export function showDocument(
  shadowHost: HTMLElement,
  shown: Mounted | null,
  source: string | DocumentPieces,
  language: string,
  page: Document,
  beforeMount: () => void = () => {},
  whole = false,
): Shown {
  const html = typeof source === 'string' ? source : source.text;
  const split = whole ? null : splitDocument(source);
  if (shown && shown.desk.isConnected) {
    // The "+" buttons carry the language's labels.
    const relabel = shown.language !== language;
    if (relabel) for (const added of shown.desk.querySelectorAll('.rk-qe-adds')) added.remove();
    const touched = noneTouched();
    const next = patchMounted(shown, html, split, language, page, touched);
    if (next) return { next, touched: relabel ? null : touched };
  }
  beforeMount();
  return { next: mountWhole(shadowHost, html, split, language, page), touched: null };
}

const VALUE = '[data-f], [data-d]';

/** The longest a slice of blocks made after a mount's first screen takes, in milliseconds, and the blocks made at a time in it. */
const SLICE_MS = 24;
const SLICE_BLOCKS = 8;

/**
 * One of the engine's documents as an editable surface: sanitised into a shadow root on its A4
 * desk, with the editor's marks, "+" buttons under the lists that take rows, the row tools under
 * the pointer, and clicks on values reported as picks.
 */
export function EditableDocument(props: EditableDocumentProps) {
  const { id, html, changed, issues, focus, locked = false, away = false, active = null, uses = null, children } = props;
  const { t, i18n } = useTranslation();
  const hostRef = useRef<HTMLDivElement>(null);
  const shadowHostRef = useRef<HTMLDivElement>(null);
  const marks = useRef(new DocumentMarks());
  const sizes = useRef<BlockSizes | null>(null);
  // What the latest patch put on screen, for the marks; null after a new mount.
  const touchedRef = useRef<Touched | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const [mounted, setMounted] = useState<Mounted | null>(null);
  // The document on screen; the state lags one render behind a new mount.
  const current = useRef<Mounted | null>(null);
  const isCurrent = (shown: Mounted | null): shown is Mounted => shown !== null && shown === current.current;
  const [rowAt, setRowAt] = useState<RowAt | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [hasWidth, setHasWidth] = useState(true);
  const menuOpenRef = useRef(false);
  menuOpenRef.current = menuOpen;
  const rowAtRef = useRef<RowAt | null>(null);
  rowAtRef.current = rowAt;

  useEffect(() => () => sizes.current?.disconnect(), []);

  const hideTools = useCallback(() => {
    rowAtRef.current?.el.classList.remove('rk-qe-row-on');
    setRowAt(null);
    setMenuOpen(false);
  }, []);

  // The engine's own document comes in pieces, which stand for its text: the text itself is never
  // compared (two texts of one length are compared through, flattening both) nor read through.
  const source: string | DocumentPieces = answeredPieces(html) ?? html;
  // A document one of whose blocks did not come out as its one element when made after its first
  // screen: it is mounted whole instead.
  const [whole, setWhole] = useState<string | DocumentPieces | null>(null);

  // Rendering: a new document on every text or language change, at the same scroll position.
  // A document with the same styles is patched into the mounted one block by block, which
  // leaves the items that did not change as they are.
  useLayoutEffect(() => {
    const host = hostRef.current!;
    const page = host.ownerDocument;
    const language = i18n.language;
    rowAtRef.current?.el.classList.remove('rk-qe-row-on');
    sizes.current ??= new BlockSizes();
    let restore = () => {};
    // What changed on screen: the whole document, or what a patch put there anew.
    const { next, touched } = showDocument(shadowHostRef.current!, current.current, source, language, page, () => {
      marks.current.forget();
      // A new mount starts from the top: the scroll position is put back, when there is one to
      // put back (setting it lays the new document out at once). A patch leaves it to the
      // browser, which keeps what is in view in place (reading it would lay the document out).
      // The zoom is read here too, before the new document is in: it then is laid out once, at
      // the zoom it is shown at. The first mount reads nothing: another sheet mounted in the
      // same commit would be laid out by the read; the zoom then comes with the first frame.
      if (!current.current) return;
      const { scrollTop, scrollLeft, clientWidth } = host;
      restore = () => {
        if (clientWidth > 0) next.desk.style.setProperty('zoom', String(fitZoom(clientWidth)));
        if (scrollTop !== 0) host.scrollTop = scrollTop;
        if (scrollLeft !== 0) host.scrollLeft = scrollLeft;
      };
    }, whole === source);
    if (touched) {
      sizes.current.patched(page);
      for (const el of touched.blocks) sizes.current.fresh(el);
      for (const el of touched.repatched) sizes.current.repatched(el);
    } else sizes.current.freshAll(next.desk);
    const adds = latest.current.adds;
    if (adds) addListButtons(touched ? touched.inserted : [next.desk], adds, (list, kind) => latest.current.onAdd(list, kind), !latest.current.away);
    restore();
    // Added to what the marks have not seen yet.
    const unseen = touchedRef.current;
    touchedRef.current = touched && unseen ? { inserted: [...unseen.inserted, ...touched.inserted], changed: [...unseen.changed, ...touched.changed], blocks: [], repatched: [] } : null;
    rowAtRef.current = null;
    setRowAt(null);
    setMenuOpen(false);
    current.current = next;
    setMounted(next);
  }, [source, i18n.language, whole]);

  // The blocks a new mount left unmade, a slice at a time, each given what the mount gave its own
  // (a size to stand at, the "+" buttons, the marks). A patch or a new mount ends it: a patch
  // makes whatever was left.
  useEffect(() => {
    if (!isCurrent(mounted) || !mounted.unmade || !mounted.blocks) return;
    const { desk, blocks, unmade } = mounted;
    const page = desk.ownerDocument;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      if (!isCurrent(mounted)) return;
      const start = performance.now();
      const made: Element[] = [];
      while (unmade.next < unmade.blocks.length && performance.now() - start < SLICE_MS) {
        const els = makeBlocks(blocks, unmade, SLICE_BLOCKS, page);
        if (!els) {
          setWhole(source);
          return;
        }
        made.push(...els);
      }
      for (const el of made) sizes.current?.fresh(el);
      const { adds, changed: paths, issues: found } = latest.current;
      if (adds) addListButtons(made, adds, (list, kind) => latest.current.onAdd(list, kind), !latest.current.away);
      if (paths.size > 0 || found.length > 0) {
        marks.current.update(desk, paths, found, (issue) => issueText(issue, i18n.language), { ...noneTouched(), inserted: made });
      }
      if (unmade.next < unmade.blocks.length) timer = setTimeout(slice, 0);
    };
    timer = setTimeout(slice, 0);
    return () => clearTimeout(timer);
  }, [mounted]);

  // A patched document keeps its desk, its root and its layer: what hangs on them stays.
  const desk = mounted?.desk ?? null;
  const layer = mounted?.layer ?? null;

  // Zoom: the A4 sheet shrinks to the host's width, never grows.
  useLayoutEffect(() => {
    if (!desk) return;
    const host = hostRef.current!;
    const apply = () => {
      const width = host.clientWidth;
      // A hidden sheet has no width; it keeps its zoom until it is shown again.
      const zoom = String(fitZoom(width));
      if (width > 0 && desk.style.getPropertyValue('zoom') !== zoom) {
        desk.style.setProperty('zoom', zoom);
        // The cards' remembered sizes were taken at the old zoom.
        sizes.current?.freshAll(desk);
      }
      setHasWidth(width > 0);
    };
    // The observer answers first once the sheet is laid out: reading the width here would lay
    // out a new document before its frame does.
    const observer = new ResizeObserver(apply);
    observer.observe(host);
    // Out of sight (the other sheet shown, clipped away), the sheet draws none of its cards.
    const sight = new IntersectionObserver(([entry]) => sizes.current?.inSight(entry?.isIntersecting ?? true));
    sight.observe(host);
    return () => {
      observer.disconnect();
      sight.disconnect();
    };
  }, [desk]);

  useLayoutEffect(() => {
    desk?.classList.toggle('rk-qe-locked', locked);
  }, [desk, locked]);

  // Away, nothing of the document takes the focus: its "+" buttons take none, and the layer is
  // hidden. Nothing on the desk itself changes, which would restyle the whole document.
  useLayoutEffect(() => {
    if (!desk || !layer) return;
    layer.classList.toggle(AWAY_CLASS, away);
    setAddsTabbable(desk, !away);
  }, [desk, layer, away]);

  // Picks: a press on a value keeps the focus where it is (an open inline editor stays), the click picks.
  useEffect(() => {
    if (!desk || !layer) return;
    const root = desk.getRootNode() as ShadowRoot;
    const valueOf = (event: Event): Element | null => {
      const start = event.composedPath()[0];
      if (!(start instanceof Element) || layer.contains(start)) return null;
      return start.closest(VALUE);
    };
    const press = (event: Event) => {
      if (valueOf(event)) event.preventDefault();
    };
    const click = (event: Event) => {
      const el = valueOf(event);
      if (el) latest.current.onPick(targetOf(el));
    };
    const move = (event: Event) => {
      if (menuOpenRef.current) return;
      const start = event.composedPath()[0];
      if (!(start instanceof Element)) return;
      if (start.closest('.rk-qe-rowtools')) return;
      const found = rowUnder(start, layer);
      const shown = rowAtRef.current;
      if (shown && found === shown.el) return;
      if (shown && shown.el.isConnected && (!found || found.contains(shown.el))) {
        const box = shown.el.getBoundingClientRect();
        const y = (event as PointerEvent).clientY;
        if (y >= box.top && y <= box.bottom) return;
      }
      shown?.el.classList.remove('rk-qe-row-on');
      const rows = found ? pathsOf(found.getAttribute('data-row')) : null;
      const offer = rows ? (latest.current.rowTools?.(rows) ?? null) : null;
      if (!found || !rows || !offer) {
        setRowAt(null);
        return;
      }
      found.classList.add('rk-qe-row-on');
      setRowAt({ el: found, row: rows, offer });
    };
    root.addEventListener('mousedown', press);
    root.addEventListener('click', click);
    root.addEventListener('pointermove', move);
    return () => {
      root.removeEventListener('mousedown', press);
      root.removeEventListener('click', click);
      root.removeEventListener('pointermove', move);
    };
  }, [desk, layer]);

  useEffect(() => {
    const host = hostRef.current!;
    const leave = () => {
      if (!menuOpenRef.current) hideTools();
    };
    host.addEventListener('pointerleave', leave);
    return () => host.removeEventListener('pointerleave', leave);
  }, [hideTools]);

  // Marks of changed values and errors, and the hand tag in the UI language.
  useLayoutEffect(() => {
    if (!isCurrent(mounted)) return;
    const language = i18n.language;
    marks.current.update(mounted.desk, changed, issues, (issue) => issueText(issue, language), touchedRef.current);
    touchedRef.current = noneTouched();
    hostRef.current!.style.setProperty('--rk-qe-hand-tag', cssString(t('quoteEditor.handTag')));
  }, [mounted, changed, issues, i18n.language, t]);

  useLayoutEffect(() => {
    if (isCurrent(mounted)) markFocus(mounted.desk, active, uses);
  }, [mounted, active, uses]);

  // Focus requests: each one once, on the document it arrives with.
  const handled = useRef<FocusKey | null>(null);
  useLayoutEffect(() => {
    if (!isCurrent(mounted) || !focus || handled.current === focus) return;
    handled.current = focus;
    const el = keyElement(mounted.desk, focus);
    if (!el) return;
    const host = hostRef.current!;
    if (focus.place !== undefined) {
      const fits = el.getBoundingClientRect().height <= host.clientHeight;
      el.scrollIntoView({ block: fits ? 'center' : 'start', inline: 'nearest' });
      flashClass(el, 'rk-qe-landed', FLASH_MS);
      return;
    }
    el.scrollIntoView({ block: focus.nth === undefined ? 'center' : 'nearest', inline: 'nearest' });
    latest.current.onPick(targetOf(el));
  }, [mounted, focus]);

  const act = (action: RowAction) => {
    const at = rowAtRef.current;
    hideTools();
    if (at) latest.current.onRow(action, at.row);
  };

  return (
    <div id={id} ref={hostRef} className={locked ? 'rk-qe-doc rk-qe-doc--locked' : 'rk-qe-doc'}>
      <div className={SHADOW_FRAME_CLASS}>
        <div ref={shadowHostRef} />
      </div>
      {isCurrent(mounted) && rowAt && hasWidth && rowAt.el.isConnected && (
        <RowTools
          layer={mounted.layer}
          at={rowAt}
          open={menuOpen}
          onToggle={() => setMenuOpen((open) => !open)}
          onClose={() => setMenuOpen(false)}
          onAct={act}
        />
      )}
      {isCurrent(mounted) && children}
    </div>
  );
}
