// The editing session over the real engine: its documents are mounted as the surface mounts them,
// clicks are picks on their elements, and a focus request is replayed as the surface replays it.
import { describe, expect, test, vi } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { translator } from '../../i18n/translator';
import { mountShadowDocument } from '../../viewers/mountShadowDocument';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { docFromQuote } from '../documents';
import { previewQuotation } from '../engine';
import { getPath, setPath } from '../paths';
import type { Doc, Material, Quote } from '../records';
import type { Sheet } from './editorModel';
import { copyAlong, EditorSession, type SessionServices } from './session';
import { keyElement, targetOf } from './targets';


/** The cabinet fixture with its errors mended, so that it prices completely. */
function cabinet(): Doc {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  return doc;
}

function open(doc: Doc = cabinet(), library: Material[] | null = null, saved: (quote: Quote) => void = () => undefined) {
  const quote = previewQuotation(quoteEngine, doc, 'QT-20250301-001', '2025-03-01', 'en', false).quote!;
  saved(quote);
  const hosts = { client: document.createElement('div'), internal: document.createElement('div') };
  document.body.replaceChildren(hosts.client, hosts.internal);
  const services = {
    t: translator.getFixedT('en'),
    confirm: vi.fn(async () => true),
    toast: vi.fn(),
    libraryMaterials: () => library,
    setMaterials: vi.fn(async () => ({})),
    isPricingConflict: (error: unknown) => (error as { code?: string })?.code === 'PT409',
    isAdmin: () => true,
    navigate: vi.fn(),
    rootOf: (sheet: Sheet) => hosts[sheet].shadowRoot,
  } satisfies SessionServices;
  const session = new EditorSession({ engine: quoteEngine, saved: docFromQuote(quote), number: quote.number, locale: 'en' }, services, 'QT-20250301-001-R2', '2025-03-01');
  let shown: Record<Sheet, string> = { client: '', internal: '' };
  // Both sheets, as the surface has them once the hidden one is drawn after the edit's frame.
  const render = () => {
    const preview = session.preview(undefined, 'both');
    for (const sheet of ['client', 'internal'] as const) {
      const html = (sheet === 'client' ? preview.client_html : preview.internal_html) ?? '';
      if (html !== shown[sheet]) mountShadowDocument(hosts[sheet], sanitizeHtml(html));
    }
    shown = { client: preview.client_html ?? '', internal: preview.internal_html ?? '' };
  };
  render();
  session.subscribe(render);
  const el = (sheet: Sheet, selector: string) => {
    const found = hosts[sheet].shadowRoot!.querySelector(selector);
    if (!found) throw new Error(`no ${selector} on the ${sheet} sheet`);
    return found;
  };
  const click = (sheet: Sheet, selector: string) => {
    session.setSheet(sheet);
    session.pick(sheet, targetOf(el(sheet, selector)));
  };
  /** The surface's handling of a focus request: find the element again and pick it. */
  const replay = () => {
    const request = session.focusRequest;
    if (!request || request.focus.place !== undefined) return null;
    const found = keyElement(hosts[request.sheet].shadowRoot!, request.focus);
    if (found) session.pick(request.sheet, targetOf(found));
    return found;
  };
  const value = (path: string) => getPath(session.current, path);
  return { session, services, el, click, replay, value };
}

describe('the copy an edit changes', () => {
  test.each([
    ['draft.items.0.quantity', 9],
    ['draft.items.1.sheet_parts.0.price_per_kg', 6],
    ['draft.terms.notes.0', 'new note'],
    ['pricing.vat_rate', 0.09],
  ])('setting %s leaves the document it came from as it was, sharing what is not on the path', (path, value) => {
    const doc = cabinet();
    const before = JSON.stringify(doc);
    const copy = copyAlong(doc, [path]);
    setPath(copy, path, value);
    expect(JSON.stringify(doc)).toBe(before);
    expect(getPath(copy, path)).toEqual(value);
    expect(copy.draft.requirements).toBe(doc.draft.requirements);
  });
});

describe('opening and committing', () => {
  test('a plain value opens straight in its editor, and its commit is priced and marked as changed', () => {
    const { session, click, value } = open();
    click('client', '[data-f="draft.items.0.quantity"]');
    expect(session.popover).toBeNull();
    const edit = session.inlineEdit!;
    expect(edit).toMatchObject({ kind: 'number', seed: 2, paths: ['draft.items.0.quantity'] });
    const before = session.preview().quote!.totals.incl_tax;
    session.commit(edit.id, 3, 'none', false);
    expect(value('draft.items.0.quantity')).toBe(3);
    expect(session.inlineEdit).toBeNull();
    expect(session.preview().quote!.totals.incl_tax).not.toBe(before);
    expect([...session.changes()]).toEqual(['draft.items.0.quantity']);
    expect(session.history.docs).toHaveLength(2);
    // The new document shares what the edit left alone; the saved one keeps its value.
    expect(session.current.draft.items![1]).toBe(session.saved.draft.items![1]);
    expect(getPath(session.saved, 'draft.items.0.quantity')).toBe(2);
  });

  test.each([
    ['draft.items.0.quantity', undefined, 'This value is required'],
    ['pricing.validity_days', 7.5, 'Enter a whole number, 0 or more'],
  ])('typing %j as %j is refused: %s', (path, typed, message) => {
    const { session, click, value } = open();
    click('internal', `.pq-params [data-f="${path}"], [data-f="${path}"]`);
    const edit = session.inlineEdit!;
    const before = value(path);
    session.commit(edit.id, typed, 'none', false);
    expect(session.inlineError).toBe(message);
    expect(session.inlineEdit).toBe(edit);
    expect(value(path)).toBe(before);
    expect(session.history.docs).toHaveLength(1);
  });

  test('a commit of an edit that is no longer open is ignored', () => {
    const { session, click } = open();
    click('client', '[data-f="draft.project"]');
    const first = session.inlineEdit!;
    session.cancel(first.id, 'none');
    session.commit(first.id, 'late', 'none', true);
    expect(session.history.docs).toHaveLength(1);
  });

  test('Tab moves on to the next value, which opens straight in its editor even where a click shows a popover', () => {
    const { session, click, replay, value } = open();
    click('internal', '[data-f="pricing.materials.0.density"]');
    expect(session.popover?.target.f).toEqual(['pricing.materials.0.density']);
    session.edit();
    session.commit(session.inlineEdit!.id, 7.9, 'tab', false);
    expect(value('pricing.materials.0.density')).toBe(7.9);
    expect(session.pendingFocus).toEqual(session.focusRequest);
    replay();
    expect(session.popover).toBeNull();
    expect(session.inlineEdit?.paths).toEqual(['pricing.materials.0.price_per_kg']);
    expect(session.pendingFocus).toBeNull();
  });

  test('Tab from the last value of a sheet closes the editor where it is', () => {
    const { session, click, value } = open();
    // The buyer's name in the signature box: after it come only the supplier's fields and the footer.
    click('client', '.pq-sign__box + .pq-sign__box [data-f="draft.customer.company"]');
    const edit = session.inlineEdit!;
    session.commit(edit.id, 'ACME', 'tab', false);
    expect(value('draft.customer.company')).toBe('ACME');
    expect(session.inlineEdit).toBeNull();
    expect(session.focusRequest).toBeNull();
  });

  test('a data file written before the pricing was stored opens with its rates and 30 days of validity', () => {
    const { session } = open(cabinet(), null, (quote) => delete quote.pricing);
    expect(session.current.pricing).toMatchObject({ validity_days: 30, vat_rate: 0.13, labor_rate: 60 });
    expect(session.preview().complete).toBe(true);
    expect(session.changes().size).toBe(0);
  });

  test('a rate in the parameters block opens at once; the same rate elsewhere shows what it affects first', () => {
    const { session, click } = open();
    click('internal', '.pq-params [data-f="pricing.vat_rate"]');
    expect(session.inlineEdit).toMatchObject({ kind: 'percent', seed: 0.13 });
    session.cancel(session.inlineEdit!.id, 'none');
    click('client', '[data-f="pricing.vat_rate"]');
    expect(session.inlineEdit).toBeNull();
    expect(session.popover?.target.f).toEqual(['pricing.vat_rate']);
  });

  test('setting a level to normal removes the field', () => {
    const { session, click, value } = open();
    click('internal', '[data-f="draft.items.0.sheet_parts.0.bend_level"]');
    expect(session.inlineEdit).toMatchObject({ kind: 'level', seed: 'complex' });
    session.commit(session.inlineEdit!.id, 'normal', 'none', false);
    expect(value('draft.items.0.sheet_parts.0')).not.toHaveProperty('bend_level');
  });

  test('emptying a part’s own price removes it, so the library price applies', () => {
    const { session, click, value } = open();
    click('internal', '[data-f="draft.items.0.sheet_parts.2.price_per_kg"]');
    expect(session.inlineEdit?.seed).toBe(6.5);
    session.commit(session.inlineEdit!.id, undefined, 'none', false);
    expect(value('draft.items.0.sheet_parts.2')).not.toHaveProperty('price_per_kg');
    expect(session.inlineError).toBeNull();
  });
});

describe('prices including VAT', () => {
  test('set by hand from a figure including VAT: 1,130 at 13 % stores 1,000', () => {
    const { session, click, value } = open();
    click('internal', '[data-d="line.0.price_incl_tax"][data-set]');
    expect(session.popover).not.toBeNull();
    session.setHand('draft.items.0.price_excl_tax', true);
    const edit = session.inlineEdit!;
    expect(edit).toMatchObject({ incl: true, kind: 'number', paths: ['draft.items.0.price_excl_tax'] });
    expect(edit.seed).toBe(session.preview().quote!.lines[0]!.price_incl_tax);
    session.commit(edit.id, 1130, 'none', false);
    expect(value('draft.items.0.price_excl_tax')).toBe(1000);
  });

  test('a price no cent reaches: a toast when the field was left, a note in the reopened popover after Enter', () => {
    const left = open();
    left.click('internal', '[data-d="line.0.price_incl_tax"][data-set]');
    left.session.setHand('draft.items.0.price_excl_tax', true);
    left.session.commit(left.session.inlineEdit!.id, 1, 'none', true);
    expect(left.value('draft.items.0.price_excl_tax')).toBe(0.88);
    expect(left.services.toast).toHaveBeenCalledWith(
      'info',
      'Item 1: the unit price including tax can\u2019t be exactly 1.00; nearest: 0.99'.replace('\u2019', "'"),
      { autoCloseDelay: 8000 },
    );

    const entered = open();
    entered.click('internal', '[data-d="line.0.price_incl_tax"][data-set]');
    entered.session.setHand('draft.items.0.price_excl_tax', true);
    entered.session.commit(entered.session.inlineEdit!.id, 1, 'none', false);
    expect(entered.services.toast).not.toHaveBeenCalled();
    entered.replay();
    expect(entered.session.popover?.note).toBe('Nearest: 0.99');
  });

  test('an invalid VAT rate cannot convert', () => {
    const doc = cabinet();
    doc.pricing.vat_rate = -1;
    const { session, click } = open(doc);
    click('internal', '[data-d="line.0.price_incl_tax"][data-set]');
    session.setHand('draft.items.0.price_excl_tax', true);
    session.commit(session.inlineEdit!.id, 113, 'none', false);
    expect(session.inlineError).toBe("This VAT rate can't convert a price including tax");
  });

  test('a hand price is reset to the computed one', () => {
    const { session, click, value } = open();
    click('internal', '[data-f="draft.items.1.price_excl_tax"][data-hand]');
    expect(session.popover).not.toBeNull();
    session.reset('draft.items.1.price_excl_tax');
    expect(value('draft.items.1.price_excl_tax')).toBeUndefined();
    expect(session.history.docs).toHaveLength(2);
  });
});

describe('the material question', () => {
  test.each([
    [true, ['SUS304', 'SUS304', 'SUS304']],
    [false, ['304', 'SUS304', '镀锌板']],
  ])('answered %s, the parts are %j', async (partsToo, grades) => {
    const { session, services, click, value } = open();
    let answer!: (yes: boolean) => void;
    services.confirm.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    click('client', '[data-f="draft.items.0.material"]');
    const edit = session.inlineEdit!;
    session.commit(edit.id, 'SUS304 2mm', 'none', false);
    expect(services.confirm).toHaveBeenCalledWith(
      'Material of the parts',
      'Change this item’s parts to SUS304 as well? Their prices will be recalculated.'.replace('’', "'"),
      'Change the parts too',
      'Only the text',
    );
    // While the question is open nothing else happens.
    expect(session.confirmingMaterial).toBe(true);
    expect(session.closeInline()).toBe(false);
    click('client', '[data-f="draft.project"]');
    expect(session.inlineEdit).toBe(edit);
    answer(partsToo);
    await vi.waitFor(() => expect(session.confirmingMaterial).toBe(false));
    expect(value('draft.items.0.material')).toBe('SUS304 2mm');
    expect([0, 1, 2].map((j) => value(`draft.items.0.sheet_parts.${j}.material`))).toEqual(grades);
    expect(session.inlineEdit).toBeNull();
    expect(session.history.docs).toHaveLength(2);
  });
});

describe('the organisation’s library price', () => {
  const library = (price = 17.2): Material[] => [
    { grade: 'SUS 304', density: 7.93, price_per_kg: price },
    { grade: 'SGCC', density: 7.85, price_per_kg: 6.2 },
  ];

  /** Types a price into a material's price with the update-library box ticked; 'same' types the quotation's own. */
  function pushed(price: number | 'same', outcome?: unknown, libraryPrice?: number) {
    const base = library(libraryPrice);
    const opened = open(cabinet(), base);
    if (outcome) opened.services.setMaterials.mockRejectedValue(outcome);
    opened.click('internal', '[data-f="pricing.materials.0.price_per_kg"]');
    expect(opened.session.storeOffer(opened.session.popover!.target)).toEqual({ grade: 'SUS 304' });
    opened.session.setPopoverStore(true);
    opened.session.edit();
    expect(opened.session.inlineEdit?.store).toBe('SUS 304');
    const typed = price === 'same' ? (opened.session.inlineEdit!.seed as number) : price;
    opened.session.commit(opened.session.inlineEdit!.id, typed, 'none', false);
    return { ...opened, base, typed };
  }

  test('a new price is written with the list it was read from as its base', async () => {
    const { services, base } = pushed(18.5);
    expect(services.setMaterials).toHaveBeenCalledWith([{ ...base[0], price_per_kg: 18.5 }, base[1]], base);
    await vi.waitFor(() => expect(services.toast).toHaveBeenCalledWith('success', "Updated the organization's material library: SUS 304 at 18.50 per kg"));
  });

  test('the quotation’s own price, unchanged in the quotation, still goes into the library', async () => {
    const { services, base, typed, session } = pushed('same', undefined, 16);
    expect(typed).not.toBe(base[0]!.price_per_kg);
    expect(session.history.docs).toHaveLength(1);
    expect(services.setMaterials).toHaveBeenCalledWith([{ ...base[0], price_per_kg: typed }, base[1]], base);
    await vi.waitFor(() => expect(services.toast).toHaveBeenCalledWith('success', expect.stringContaining("Updated the organization's material library: SUS 304 at")));
  });

  test.each([
    ['the library’s own price', 17.2, null],
    ['a price of 0', 0, "The price must be more than 0: SUS 304 in the organization's material library wasn't updated"],
  ])('%s is not written', async (_name, price, message) => {
    const { services } = pushed(price);
    await Promise.resolve();
    expect(services.setMaterials).not.toHaveBeenCalled();
    if (message) expect(services.toast).toHaveBeenCalledWith('error', message);
    else expect(services.toast).not.toHaveBeenCalled();
  });

  test.each([
    ['someone else changed the materials', { code: 'PT409', message: 'changed' }, 'The settings were changed meanwhile and have been reloaded; please make your change again.'],
    ['the backend refused', new Error('permission denied'), 'permission denied'],
  ])('%s: an error toast', async (_name, error, message) => {
    const { services } = pushed(19, error);
    await vi.waitFor(() => expect(services.toast).toHaveBeenCalledWith('error', message, { title: 'Something went wrong' }));
  });

  test('cancelling a stored edit says the library was not updated; a member is never offered the box', () => {
    const opened = open(cabinet(), library());
    opened.click('internal', '[data-f="pricing.materials.0.price_per_kg"]');
    opened.session.setPopoverStore(true);
    opened.session.edit();
    opened.session.cancel(opened.session.inlineEdit!.id, 'none');
    expect(opened.services.toast).toHaveBeenCalledWith('info', "The price wasn't changed: SUS 304 in the organization's material library wasn't updated");
    const member = open(cabinet(), null);
    member.click('internal', '[data-f="pricing.materials.0.price_per_kg"]');
    expect(member.session.storeOffer(member.session.popover!.target)).toBeNull();
  });
});

describe('rows, issues, history and the target total', () => {
  test('a note added with its "+" button asks to be typed into', () => {
    const { session, replay, value } = open();
    session.addRow('client', 'draft.client_notes', 'text');
    expect(value('draft.client_notes')).toEqual(['价格含税含运', '']);
    expect(session.focusRequest).toEqual({ sheet: 'client', focus: { f: 'draft.client_notes.1' } });
    replay();
    expect(session.inlineEdit?.paths).toEqual(['draft.client_notes.1']);
  });

  test('a row inserted below a weighed part is weighed; a kind a list does not take changes nothing', () => {
    const doc = cabinet();
    doc.draft.items![0]!.sheet_parts![1]!.weight_kg = 3;
    const { session, value } = open(doc);
    void session.rowAction('internal', 'insert', ['draft.items.0.sheet_parts.1']);
    expect(value('draft.items.0.sheet_parts.2')).toMatchObject({ name: 'New part (by weight)', weight_kg: 0, material: 'SUS304' });
    session.addRow('internal', 'draft.items', 'risk');
    expect(session.history.docs).toHaveLength(2);
  });

  test('rows the engine adds when pricing get no row tools', () => {
    const { session, el } = open();
    // The cabinet's item has three process lines of its own; the engine adds cutting and bending.
    expect(el('internal', '[data-row="draft.items.0.processes.4"]')).toBeTruthy();
    expect(session.rowOffer('internal', ['draft.items.0.processes.4'])).toBeNull();
    expect(session.rowOffer('internal', ['draft.items.0.processes.2'])).toEqual({ insert: true, remove: true });
  });

  test('removing an item asks first; Back keeps it', async () => {
    const { session, services, value } = open();
    services.confirm.mockResolvedValueOnce(false);
    await session.rowAction('client', 'remove', ['draft.items.1']);
    expect(services.confirm).toHaveBeenCalledWith('Remove the item', 'Remove “Box” from the quotation?', 'Remove', 'Back');
    expect(value('draft.items')).toHaveLength(2);
    await session.rowAction('client', 'remove', ['draft.items.1']);
    expect(value('draft.items')).toHaveLength(1);
  });

  test('an issue jumps to its value on the sheet that has it, opening it as Tab would', () => {
    const doc = fixtureDoc('cabinet.json');
    const { session, replay } = open(doc);
    const issue = session.preview().errors.find((error) => error.path === 'draft.items.1.sheet_parts.0.material')!;
    session.jumpToIssue(issue);
    expect(session.sheet).toBe('internal');
    expect(session.focusRequest).toEqual({ sheet: 'internal', focus: { f: 'draft.items.1.sheet_parts.0.material' } });
    replay();
    expect(session.inlineEdit?.kind).toBe('grade');
    expect(session.inlineEdit?.options[0]).toBe('Q235');
    session.cancel(session.inlineEdit!.id, 'none');
    session.jumpToIssue({ 'zh-CN': '', en: '', item: 1, path: null });
    expect(session.focusRequest).toEqual({ sheet: 'internal', focus: { place: 'draft.items.1' } });
    expect(session.pendingFocus).toBeNull();
  });

  test('undo and redo move within the history', () => {
    const { session, click, value } = open();
    click('client', '[data-f="draft.items.0.quantity"]');
    session.commit(session.inlineEdit!.id, 4, 'none', false);
    session.undo();
    expect(value('draft.items.0.quantity')).toBe(2);
    expect(session.canRedo).toBe(true);
    session.redo();
    expect(value('draft.items.0.quantity')).toBe(4);
  });

  test('target prices become prices set by hand; prices already in place change nothing', () => {
    const { session, value } = open();
    session.openTarget();
    expect(session.targetOpen).toBe(true);
    session.applyTarget([{ item: 0, price: 1200 }, { item: 1, price: 90 }]);
    expect([value('draft.items.0.price_excl_tax'), value('draft.items.1.price_excl_tax')]).toEqual([1200, 90]);
    session.applyTarget([{ item: 0, price: 1200 }, { item: 1, price: 90 }]);
    expect(session.history.docs).toHaveLength(2);
  });

  test('the target dialog does not open on a quotation with errors', () => {
    const { session } = open(fixtureDoc('cabinet.json'));
    session.openTarget();
    expect(session.targetOpen).toBe(false);
  });
});

describe('closing the inline editor', () => {
  test('closing commits what was typed; a refused commit keeps the editor and the focus', () => {
    const { session, el, click, value } = open();
    click('client', '[data-f="draft.items.0.quantity"]');
    const edit = session.inlineEdit!;
    // The inline editor's input as the editor draws it: leaving it commits what it holds.
    const input = document.createElement('input');
    input.id = 'qe-inline';
    input.value = '';
    input.addEventListener('blur', () => session.commit(edit.id, input.value === '' ? undefined : Number(input.value), 'none', true));
    el('client', '.rk-desk').appendChild(input);
    input.focus();
    expect(session.closeEverything()).toBe(false);
    expect(session.inlineError).toBe('This value is required');
    expect(input.getRootNode() as ShadowRoot).toHaveProperty('activeElement', input);
    input.value = '6';
    expect(session.closeEverything()).toBe(true);
    expect(value('draft.items.0.quantity')).toBe(6);
  });
});
