import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { FieldRole } from '../fields';
import type { Quote } from '../records';
import { popoverKind, type PopoverKind, type Sheet } from './editorModel';
import { deskSize, layerOf, placeBeside, toLayer } from './layer';
import type { EditTarget } from './targets';

export interface FieldPopoverProps {
  target: EditTarget;
  sheet: Sheet;
  /** The preview's quote. */
  quote: Quote | null;
  /** The target's field role. */
  rule: FieldRole;
  /** The quotation's locale; the formula is in its language. */
  locale: string;
  note: string | null;
  store: { checked: boolean; onChange: (checked: boolean) => void } | null;
  onJump: (jump: { tab: Sheet; d: string }) => void;
  onSetHand: (path: string, incl: boolean) => void;
  onReset: (path: string) => void;
  /** Given for administrators only: the supplier's details are theirs to change. */
  onOrganization?: () => void;
  onEdit: () => void;
  onClose: () => void;
}

const LINE_FIGURE = /^line\.(0|[1-9]\d*)\.(.+)$/;
const LINE_PRICE = /^line\.(0|[1-9]\d*)\.price_(?:excl|incl)_tax$/;
const LOCKED_KINDS: readonly PopoverKind[] = ['system', 'supplier', 'locked', 'name'];

/** What a clicked value is and what can be done with it, drawn below (or above) the value. */
export function FieldPopover(props: FieldPopoverProps) {
  const { target, sheet, quote, rule, locale, note, store, onJump, onSetHand, onReset, onOrganization, onEdit, onClose } = props;
  const { t } = useTranslation();
  const boxRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const shownOnce = useRef(false);
  const kind = popoverKind(target, sheet, rule);
  const layer = layerOf(target.el);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box || !layer) return;
    const placeIt = () => {
      const anchor = toLayer(target.el.getBoundingClientRect(), layer);
      const size = { width: box.offsetWidth, height: box.offsetHeight };
      setPlace(placeBeside(anchor, size, deskSize(layer)));
    };
    placeIt();
    const observer = new ResizeObserver(placeIt);
    if (layer.parentElement) observer.observe(layer.parentElement);
    return () => observer.disconnect();
  }, [target, layer, kind, note]);

  useEffect(() => {
    if (!place || shownOnce.current || !boxRef.current) return;
    shownOnce.current = true;
    boxRef.current.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    boxRef.current.focus({ preventScroll: true });
  }, [place]);

  useEffect(() => {
    const page = target.el.ownerDocument;
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.isComposing && event.keyCode !== 229) onClose();
    };
    const press = (event: Event) => {
      const path = event.composedPath();
      if (boxRef.current && !path.includes(boxRef.current) && !path.includes(target.el)) onClose();
    };
    page.addEventListener('keydown', key, true);
    page.addEventListener('pointerdown', press, true);
    return () => {
      page.removeEventListener('keydown', key, true);
      page.removeEventListener('pointerdown', press, true);
    };
  }, [target, onClose]);

  if (!kind || !layer) return null;

  const d = target.d ?? '';
  const line = LINE_FIGURE.exec(d);
  const lineIndex = line ? Number(line[1]) : null;
  const firstInput = target.f?.[0] ?? '';
  const affects = 'affects' in rule ? rule.affects : 0;

  let title: ReactNode = null;
  let handTitle = false;
  switch (kind) {
    case 'system':
      title = t(d === 'quote.date' ? 'quoteEditor.popover.systemDate' : d === 'quote.valid_until' ? 'quoteEditor.popover.systemValidUntil' : 'quoteEditor.popover.systemNumber');
      break;
    case 'supplier':
      title = t('quoteEditor.popover.supplier');
      break;
    case 'locked':
      title = target.hand
        ? t('quoteEditor.popover.handPrice')
        : t(LINE_PRICE.test(d) ? 'quoteEditor.popover.lockedPrice' : line ? 'quoteEditor.popover.lockedAmount' : 'quoteEditor.popover.lockedTotal');
      break;
    case 'hand':
      handTitle = true;
      title = t(target.ignored ? 'quoteEditor.popover.handIgnored' : 'quoteEditor.popover.handComputed', { value: target.computed ?? '—' });
      break;
    case 'name':
      title = t('quoteEditor.popover.libraryName');
      break;
    case 'library':
      title = affectsText(t, rule, firstInput, affects);
      break;
    default:
      break;
  }
  const locked = LOCKED_KINDS.includes(kind);
  const afterName = kind === 'name' ? affectsText(t, rule, firstInput, affects) : null;

  const lineRecord = lineIndex !== null ? quote?.lines[lineIndex] : undefined;
  const atMinimum =
    (kind === 'locked' || kind === 'derived') &&
    LINE_PRICE.test(d) &&
    lineRecord !== undefined &&
    lineRecord.ok &&
    lineRecord.raised_to_minimum &&
    !lineRecord.manual_price;
  const showFormula = Boolean(target.formula) && !target.hand && !(kind === 'system' && !target.inputs);
  const hint = kind === 'locked' ? t('quoteEditor.popover.negotiate') : kind === 'library' ? t('quoteEditor.popover.libraryCopy') : null;

  const actions: ReactNode[] = [];
  if (kind === 'library') {
    actions.push(
      <button key="edit" type="button" id="qe-popover-edit" className="rk-qe-primary" onClick={onEdit}>
        {t('quoteEditor.popover.edit')}
      </button>,
    );
  }
  if (kind === 'locked' && (line || d.startsWith('totals.'))) {
    const total = d.startsWith('totals.');
    const label = total
      ? t('quoteEditor.popover.jumpTotal')
      : t(LINE_PRICE.test(d) ? 'quoteEditor.popover.jumpPrice' : 'quoteEditor.popover.jumpAmount', { n: (lineIndex ?? 0) + 1 });
    const to = total ? (d === 'totals.excl_tax' ? 'totals.excl_tax' : 'totals.incl_tax') : d;
    actions.push(
      <button key="jump" type="button" id="qe-popover-jump" className="rk-qe-primary" onClick={() => onJump({ tab: 'internal', d: to })}>
        {label}
      </button>,
    );
  }
  if (kind === 'derived' && target.set) {
    const set = target.set;
    actions.push(
      <button key="set" type="button" id="qe-popover-set" className="rk-qe-primary" onClick={() => onSetHand(set, target.incl)}>
        {t('quoteEditor.popover.setHand')}
      </button>,
    );
  }
  if (kind === 'hand') {
    if (!target.ignored) {
      actions.push(
        <button key="set" type="button" id="qe-popover-set" onClick={() => onSetHand(firstInput, false)}>
          {t('quoteEditor.popover.setHand')}
        </button>,
      );
    }
    actions.push(
      <button key="reset" type="button" id="qe-popover-reset" className="rk-qe-primary" onClick={() => onReset(firstInput)}>
        {`↺\u00a0${t(target.ignored ? 'quoteEditor.popover.removeIgnored' : 'quoteEditor.popover.reset')}`}
      </button>,
    );
  }
  if (kind === 'supplier' && onOrganization) {
    actions.push(
      <a
        key="organization"
        id="qe-popover-organization"
        href="#/organization"
        onClick={(event) => {
          event.preventDefault();
          onOrganization();
        }}
      >
        {t('quoteEditor.popover.openOrganization')}
      </a>,
    );
  }

  const close = t('common.close');
  return createPortal(
    <div
      ref={boxRef}
      id="qe-popover"
      className="rk-qe-pop"
      role="dialog"
      aria-label={t('quoteEditor.popover.label')}
      tabIndex={-1}
      hidden={!place}
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0 }}
    >
      {title !== null && (
        <p className={handTitle ? 'rk-qe-pop__title rk-qe-pop__title--hand' : 'rk-qe-pop__title'}>
          {locked ? `🔒 ${String(title)}` : title}
        </p>
      )}
      {afterName && <p className="rk-qe-pop__affects">{afterName}</p>}
      {atMinimum && <p className="rk-qe-pop__minimum">{t('quoteEditor.atMinimum')}</p>}
      {showFormula && (
        <p className="rk-qe-pop__formula" lang={locale}>
          {target.formula}
        </p>
      )}
      {note && (
        <p className="rk-qe-pop__note" role="status">
          {note}
        </p>
      )}
      {hint && <p className="rk-qe-pop__hint">{hint}</p>}
      {kind === 'library' && store && (
        <label className="rk-qe-pop__store">
          <input
            type="checkbox"
            id="qe-update-library"
            checked={store.checked}
            onChange={(event) => store.onChange(event.target.checked)}
          />
          {t('quoteEditor.popover.updateLibrary')}
        </label>
      )}
      {actions.length > 0 && <div className="rk-qe-pop__actions">{actions}</div>}
      <button type="button" id="qe-popover-close" className="rk-qe-pop__close" aria-label={close} title={close} onClick={onClose}>
        ×
      </button>
    </div>,
    layer,
  );
}

function affectsText(t: (key: string, options?: Record<string, unknown>) => string, rule: FieldRole, path: string, affects: number): string {
  if (rule.role === 'rate') return t(rule.of === 'lines' ? 'quoteEditor.popover.rateLines' : 'quoteEditor.popover.rateItems', { affects });
  return t(path.startsWith('pricing.materials.') ? 'quoteEditor.popover.affectsParts' : 'quoteEditor.popover.affectsLines', { affects });
}
