// The editor's document surface as it mounts and patches the engine's answers: cut from the
// engine's pieces, an edit puts only the changed blocks on screen anew, and a change of the
// page's language alone relabels what the editor adds, with the document left as it was.
import { act, render } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { translator } from '../../i18n/translator';
import { answeredPieces, previewQuotation } from '../engine';
import type { Doc } from '../records';
import { EditableDocument } from './EditableDocument';

const NOTHING = new Set<string>();
const none = () => {};
const adds = () => [{ kind: 'item', label: translator.language === 'en' ? 'Add a line' : '添加一行' }];

const answer = (doc: Doc) => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true, 'internal').internal_html!;

function surface(html: string) {
  return <EditableDocument id="doc" html={html} changed={NOTHING} issues={[]} onPick={none} onRow={none} onAdd={none} adds={adds} />;
}

const root = (host: HTMLElement) => host.querySelector('#doc .rk-shadow-doc > div')!.shadowRoot!;
const rowsOf = (host: HTMLElement, item: number) => Array.from(root(host).querySelectorAll(`[data-row="draft.items.${item}"]`));

describe('the document surface over the engine’s answers', () => {
  test('an edit of one item puts that item’s blocks on screen anew and leaves every other item’s elements', async () => {
    await act(() => translator.changeLanguage('en'));
    const doc = fixtureDoc('cabinet.json');
    const first = answer(doc);
    expect(answeredPieces(first)).not.toBeNull();
    const { container, rerender } = render(surface(first));
    const kept = rowsOf(container, 0);
    expect(kept.length).toBeGreaterThan(0);
    doc.draft.items![1]!.quantity = 977;
    rerender(surface(answer(doc)));
    expect(rowsOf(container, 0).every((el, k) => el === kept[k])).toBe(true);
    const shown = Array.from(root(container).querySelectorAll('[data-f="draft.items.1.quantity"]')).map((el) => el.textContent);
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.every((text) => text === '977')).toBe(true);
  });

  test('a change of language alone relabels the added buttons and keeps the blocks', async () => {
    await act(() => translator.changeLanguage('en'));
    const html = answer(fixtureDoc('pricing-golden.json'));
    const { container, rerender } = render(surface(html));
    const labels = () => Array.from(root(container).querySelectorAll('.rk-qe-add')).map((button) => button.textContent);
    expect(labels().length).toBeGreaterThan(0);
    expect(labels().every((label) => label?.includes('Add a line'))).toBe(true);
    const rows = rowsOf(container, 0);
    await act(() => translator.changeLanguage('zh-CN'));
    rerender(surface(html));
    expect(labels().every((label) => label?.includes('添加一行'))).toBe(true);
    expect(rowsOf(container, 0).every((el, k) => el === rows[k])).toBe(true);
    await act(() => translator.changeLanguage('en'));
  });
});
