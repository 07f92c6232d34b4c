// The whole editor opened on a quotation whose kept edits were made on another version: the
// bar that asks to keep or drop them, what is kept meanwhile, and what each answer leaves on
// the screen and in storage.
import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, test, vi } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { storeWrapper } from '../../../tests/storeWrapper';
import { queryKeys } from '../../data/queryKeys';
import type { AuthSession, Job, JobArtifact } from '../../data/records';
import { translator } from '../../i18n/translator';
import { sessionAtom } from '../../state/session';
import { docFromQuote } from '../documents';
import { previewQuotation } from '../engine';
import { setPath } from '../paths';
import type { Doc } from '../records';
import { readKept } from './keptEdits';

/** After the frame that shows a change, when the edits kept against a crash are written. */
const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

vi.mock('../useQuoteEngine', async () => {
  const { quoteEngine } = await import('../../../tests/quoteEngine');
  return { useQuoteEngine: () => ({ value: quoteEngine }) };
});

const { default: QuotationEditor } = await import('./QuotationEditor');

const USER = 'u1';
const place = { user: USER, task: 'task' };
const KEY = `corvane-quote-kept:${USER}:task`;
const QUANTITY = '[data-f="draft.items.0.quantity"]';

const DATA: JobArtifact = {
  id: 'data',
  job_id: 'v3',
  kind: 'output',
  name: 'quotation.json',
  storage_path: 'v3/output/quotation.json',
  mime_type: 'application/json',
  size_bytes: 0,
  created_at: '2025-03-01T08:00:00Z',
};

const job = (fields: Partial<Job>) => ({ options: {}, status: 'succeeded', ...fields }) as Job;
const TASK = job({ id: 'task', last_revision_no: 3 });
const R3 = job({ id: 'v3', revision_of: 'task', revision_no: 3 });

/** The saved quotation of R3 (ten boxes), and the edits kept on R2 (seven of them). */
function seed() {
  const quote = previewQuotation(quoteEngine, fixtureDoc('pricing-golden.json'), 'QT-1', '2025-03-01', 'en', false).quote!;
  const doc = docFromQuote(quote);
  setPath(doc, 'draft.items.0.quantity', 7);
  localStorage.setItem(KEY, JSON.stringify({ version: 'v2', revision: 2, doc }));
  return new TextEncoder().encode(JSON.stringify(quote));
}

async function openEditor(bytes = seed()) {
  await act(() => translator.changeLanguage('en'));
  const { store, queryClient, wrapper: Wrapper } = storeWrapper();
  // Nothing is read from the backend: the settings and the saved file are in the cache already.
  queryClient.setDefaultOptions({ queries: { retry: false, staleTime: Infinity } });
  queryClient.setQueryData(queryKeys.orgSettings, null);
  queryClient.setQueryData(queryKeys.artifactBytes(DATA.storage_path), bytes);
  store.set(sessionAtom, { user: { id: USER, app_metadata: {} } } as unknown as AuthSession);
  const router = createMemoryRouter([{ path: '*', element: <QuotationEditor job={R3} task={TASK} versions={[R3]} data={DATA} onDone={() => undefined} /> }]);
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  await waitFor(() => expect(sheet()?.querySelector(QUANTITY)).not.toBeNull());
  return localStorage.getItem(KEY);
}

/**
 * Two versions of a quotation of two items, ten each: R2 as the kept edits were made on it (the
 * first item's quantity set to 7) and R3, where a colleague set `path` to `value`. Answers R3's file.
 */
function seedMoved(path: string, value: number) {
  const two = fixtureDoc('pricing-golden.json');
  two.draft.items = [two.draft.items![0]!, { ...two.draft.items![0]!, name: 'Lid' }];
  const price = (doc: Doc) => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', false).quote!;
  const base = docFromQuote(price(two));
  const mine = structuredClone(base);
  setPath(mine, 'draft.items.0.quantity', 7);
  const theirs = structuredClone(base);
  setPath(theirs, path, value);
  localStorage.setItem(KEY, JSON.stringify({ version: 'v2', revision: 2, base, doc: mine }));
  return new TextEncoder().encode(JSON.stringify(price(theirs)));
}
const quantityOf = (item: number) => sheet()!.querySelector(`[data-f="draft.items.${item}.quantity"]`)!.textContent;

const sheet = () => document.querySelector('#qe-doc-client .rk-shadow-doc > div')?.shadowRoot ?? null;
const quantity = () => sheet()!.querySelector(QUANTITY)!.textContent;
const click = (id: string) => act(async () => document.getElementById(id)!.click());
const disabled = (id: string) => (document.getElementById(id) as HTMLElement & { disabled: boolean }).disabled;

/** What storage holds for the quotation: the version it was kept for and its first quantity. */
function keptQuantity() {
  const kept = readKept(place);
  return kept && { version: kept.version, revision: kept.revision, quantity: kept.doc.draft.items?.[0]?.quantity };
}

/** Types a quantity into the client sheet as the user does: a click on it, the number, Enter. */
async function typeQuantity(value: string) {
  act(() => (sheet()!.querySelector(QUANTITY) as HTMLElement).click());
  const input = await waitFor(() => {
    const found = sheet()!.querySelector<HTMLInputElement>('#qe-inline');
    expect(found).not.toBeNull();
    return found!;
  });
  fireEvent.change(input, { target: { value } });
  fireEvent.keyDown(input, { key: 'Enter' });
  await waitFor(() => expect(quantity()).toBe(value));
}

describe('edits kept on another version', () => {
  test.each([
    // Keep takes the kept document up as one edit over what is on screen; an undo goes back to that.
    { answer: 'Keep', before: 'with nothing typed', typed: null, shown: '7', kept: 7, undone: '10', keptUndone: null },
    { answer: 'Keep', before: 'after a quantity was typed', typed: '5', shown: '7', kept: 7, undone: '5', keptUndone: 5 },
    // Discard drops the kept copy without asking; what was typed on this version meanwhile stays, and is kept from then on.
    { answer: 'Discard', before: 'with nothing typed', typed: null, shown: '10', kept: null, undone: null, keptUndone: null },
    { answer: 'Discard', before: 'after a quantity was typed', typed: '5', shown: '5', kept: 5, undone: '10', keptUndone: null },
  ])('wait untouched for the user, then $answer $before leaves the screen and storage as chosen', async ({ answer, typed, shown, kept, undone, keptUndone }) => {
    const raw = await openEditor();
    expect(document.getElementById('quote-editor-kept')!.textContent).toContain(translator.t('quoteEditor.keptMoved', { from: 'R2', to: 'R3' }));
    expect(quantity()).toBe('10');
    expect(disabled('qe-undo')).toBe(true);
    if (typed) await typeQuantity(typed);
    expect(localStorage.getItem(KEY)).toBe(raw);

    await click(answer === 'Keep' ? 'qe-kept-keep' : 'qe-kept-discard');
    expect(document.getElementById('quote-editor-kept')).toBeNull();
    await waitFor(() => expect(quantity()).toBe(shown));
    await afterFrame();
    expect(keptQuantity()).toEqual(kept === null ? null : { version: 'v3', revision: 3, quantity: kept });

    expect(disabled('qe-undo')).toBe(undone === null);
    if (undone === null) return;
    await click('qe-undo');
    await waitFor(() => expect(quantity()).toBe(undone));
    await afterFrame();
    expect(keptQuantity()?.quantity ?? null).toBe(keptUndone);
  });
});

describe('edits kept on a version that moved on', () => {
  test('Keep applies them onto the newer version: what it changed elsewhere stays', async () => {
    await openEditor(seedMoved('draft.items.1.quantity', 9));
    expect([quantityOf(0), quantityOf(1)]).toEqual(['10', '9']);
    await click('qe-kept-keep');
    await waitFor(() => expect(quantityOf(0)).toBe('7'));
    expect(quantityOf(1)).toBe('9');
    expect(document.getElementById('quote-editor-kept')).toBeNull();
    await afterFrame();
    expect(readKept(place)?.doc.draft.items?.map((item) => item.quantity)).toEqual([7, 9]);
  });

  test.each([
    { side: 'mine', shown: '7' },
    { side: 'theirs', shown: '9' },
  ])('a value both changed is shown both ways and Keep waits for the choice: $side', async ({ side, shown }) => {
    await openEditor(seedMoved('draft.items.0.quantity', 9));
    await click('qe-kept-keep');
    const conflicts = await waitFor(() => {
      const list = document.getElementById('qe-kept-conflicts');
      expect(list).not.toBeNull();
      return list!;
    });
    expect(conflicts.querySelectorAll('li')).toHaveLength(1);
    expect(document.getElementById('qe-kept-conflict-0')!.textContent).toContain(translator.t('compare.field.quantity'));
    expect(document.getElementById('qe-kept-conflict-0-mine')!.textContent).toContain('7');
    expect(document.getElementById('qe-kept-conflict-0-theirs')!.textContent).toContain('9');
    // Nothing is taken up before the choice.
    expect(quantity()).toBe('9');
    expect(disabled('qe-kept-keep')).toBe(true);

    await click(`qe-kept-conflict-0-${side}`);
    await waitFor(() => expect(disabled('qe-kept-keep')).toBe(false));
    await click('qe-kept-keep');
    await waitFor(() => expect(document.getElementById('quote-editor-kept')).toBeNull());
    await waitFor(() => expect(quantity()).toBe(shown));
  });
});
