import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { translator } from '../../i18n/translator';
import { mountShadowDocument } from '../../viewers/mountShadowDocument';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { previewQuotation } from '../engine';
import type { Doc } from '../records';
import { targetRole, type Sheet } from './editorModel';
import { FieldPopover, type FieldPopoverProps } from './FieldPopover';
import { LAYER_CLASS } from './layer';
import { targetOf } from './targets';

beforeEach(async () => {
  // jsdom lays nothing out, so it has nothing to scroll.
  Element.prototype.scrollIntoView ??= () => undefined;
  await translator.changeLanguage('en');
});

function cabinet(): Doc {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  return doc;
}

/** A popover on a value of one of the engine's documents; answers what it shows and its handlers. */
function popover(sheet: Sheet, selector: string, extra: Partial<FieldPopoverProps> = {}, doc = cabinet()) {
  const preview = previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true);
  const host = document.body.appendChild(document.createElement('div'));
  const desk = mountShadowDocument(host, sanitizeHtml((sheet === 'client' ? preview.client_html : preview.internal_html)!));
  const layer = desk.appendChild(document.createElement('div'));
  layer.className = LAYER_CLASS;
  const target = targetOf(desk.querySelector(selector)!);
  const handlers = {
    onJump: vi.fn(),
    onSetHand: vi.fn(),
    onReset: vi.fn(),
    onEdit: vi.fn(),
    onClose: vi.fn(),
  };
  render(
    <FieldPopover
      target={target}
      sheet={sheet}
      quote={preview.quote}
      rule={targetRole(target, preview.quote)}
      locale="en"
      note={null}
      store={null}
      {...handlers}
      {...extra}
    />,
  );
  const box = layer.querySelector<HTMLElement>('#qe-popover');
  const read = () => ({
    title: box?.querySelector('.rk-qe-pop__title')?.textContent ?? null,
    actions: Array.from(box?.querySelectorAll('.rk-qe-pop__actions > *') ?? [], (el) => el.id),
    text: box?.textContent ?? '',
  });
  return { box, layer, read, handlers, click: (id: string) => act(() => box!.querySelector<HTMLElement>(`#${id}`)!.click()) };
}

describe('what the popover says', () => {
  test.each([
    ['client', '[data-d="line.0.price_excl_tax"]', '🔒 The unit price comes from the cost sheet', ['qe-popover-jump']],
    ['client', '[data-d="line.0.total_incl_tax"]', '🔒 The amount comes from the cost sheet', ['qe-popover-jump']],
    ['client', '[data-d="totals.tax"]', '🔒 The totals come from the cost sheet', ['qe-popover-jump']],
    ['client', '[data-d="line.1.price_excl_tax"]', '🔒 This is a negotiated price, set by hand', ['qe-popover-jump']],
    ['client', '[data-d="quote.valid_until"]', '🔒 The valid-until date comes from the validity in days', []],
    ['client', '[data-f="pricing.supplier.name"]', "🔒 The company's details are changed in Organization · Company; each new version takes the latest from there", []],
    ['internal', '[data-f="draft.items.1.price_excl_tax"][data-hand]', 'Set by hand · computed 4.14', ['qe-popover-set', 'qe-popover-reset']],
    ['internal', '[data-f="pricing.materials.0.grade"]', "🔒 This name comes from the organization's library and can't be changed here.", []],
    ['internal', '[data-f="pricing.materials.0.price_per_kg"]', 'Parts of this quotation it affects: 2', ['qe-popover-edit']],
    ['internal', '[data-d="line.0.price_excl_tax"][data-set]', null, ['qe-popover-set']],
  ] as const)('on the %s sheet, %s', (sheet, selector, title, actions) => {
    const { read } = popover(sheet, selector);
    expect(read().title).toBe(title);
    expect(read().actions).toEqual(actions);
  });

  test('a rate outside the parameters tells its scope; a name tells what it affects after its title', () => {
    expect(popover('client', '[data-f="pricing.vat_rate"]').read().title).toBe('For the whole quotation. Items it affects: 2');
    expect(popover('internal', '[data-f="pricing.materials.0.grade"]').read().text).toContain('Parts of this quotation it affects: 2');
  });

  test('the formula of a derived figure, and a note as a status line', () => {
    const { box } = popover('internal', '[data-d="line.0.material_cost"]', { note: 'Nearest: 0.99' });
    expect(box!.querySelector('.rk-qe-pop__formula')!.textContent).toMatch(/^Material \(incl\. loss\) = /);
    expect(box!.querySelector('[role="status"]')!.textContent).toBe('Nearest: 0.99');
  });

  test("a figure shown again (the card's roll-up) takes the formula and inputs its first element carries", () => {
    const { box, layer } = popover('internal', '.pq-roll [data-d="line.0.labor_cost"]');
    expect(box!.querySelector('.rk-qe-pop__formula')!.textContent).toMatch(/^Direct labour = /);
    const again = (layer.getRootNode() as ShadowRoot).querySelector('.pq-roll [data-d="line.0.labor_cost"]')!;
    expect(again.hasAttribute('data-formula')).toBe(false);
    expect(targetOf(again).inputs).toContain('pricing.labor_rate');
  });

  test('a price raised to the minimum says so', () => {
    const doc = cabinet();
    doc.pricing.min_unit_price = 5000;
    const { read } = popover('client', '[data-d="line.0.price_excl_tax"]', {}, doc);
    expect(read().text).toContain('At the minimum unit price');
  });

  test('a figure without a popover kind shows nothing', () => {
    const { box } = popover('internal', '[data-d="line.0.risk"]');
    expect(box).toBeNull();
  });
});

describe('what the popover does', () => {
  test.each([
    ['[data-d="line.0.price_incl_tax"]', 'line.0.price_incl_tax'],
    ['[data-d="totals.excl_tax"]', 'totals.excl_tax'],
    ['[data-d="totals.tax"]', 'totals.incl_tax'],
  ])('jumping from %s goes to %s on the cost sheet', (selector, d) => {
    const { click, handlers } = popover('client', selector);
    click('qe-popover-jump');
    expect(handlers.onJump).toHaveBeenCalledWith({ tab: 'internal', d });
  });

  test('set by hand on a figure including VAT, reset on a hand price', () => {
    const derived = popover('internal', '[data-d="line.0.price_incl_tax"][data-set]');
    derived.click('qe-popover-set');
    expect(derived.handlers.onSetHand).toHaveBeenCalledWith('draft.items.0.price_excl_tax', true);
    const hand = popover('internal', '[data-f="draft.items.1.price_excl_tax"][data-hand]');
    hand.click('qe-popover-reset');
    expect(hand.handlers.onReset).toHaveBeenCalledWith('draft.items.1.price_excl_tax');
  });

  test('the library box for administrators, and the organisation link only for them', () => {
    const onChange = vi.fn();
    const library = popover('internal', '[data-f="pricing.materials.0.price_per_kg"]', { store: { checked: false, onChange } });
    act(() => library.box!.querySelector<HTMLInputElement>('#qe-update-library')!.click());
    expect(onChange).toHaveBeenCalledWith(true);
    expect(popover('client', '[data-f="pricing.supplier.name"]').read().actions).toEqual([]);
    const onOrganization = vi.fn();
    const admin = popover('client', '[data-f="pricing.supplier.name"]', { onOrganization });
    admin.click('qe-popover-organization');
    expect(onOrganization).toHaveBeenCalled();
  });

  test('Escape closes it, but not while an input method composes', () => {
    const { handlers } = popover('internal', '[data-d="line.0.material_cost"]');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', isComposing: true }));
    expect(handlers.onClose).not.toHaveBeenCalled();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(handlers.onClose).toHaveBeenCalled();
  });
});
