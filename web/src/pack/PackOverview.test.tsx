// The overview's table, summary and footer as drawn from a pack document.
import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { samplePack } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Job } from '../data/records';

vi.mock('../data/backendClient', () => ({ backendClient: {} }));
const { PackOverview } = await import('./PackOverview');
const { parsePack } = await import('./packDocument');
const { splitPackNotes } = await import('./packNotes');
type PackMarks = import('./usePackMarks').PackMarks;
type PartMark = import('./usePackMarks').PartMark;

function show(raw: Record<string, any>, extra: { marks?: PackMarks; review?: boolean } = {}) {
  const pack = parsePack(JSON.stringify(raw))!;
  const { wrapper: Wrapper } = storeWrapper();
  render(
    <Wrapper>
      <MemoryRouter>
        <PackOverview
          job={{ id: 'j', title: 'Frame', revision_no: 0 } as Job}
          pack={pack}
          notes={splitPackNotes(pack)}
          byName={new Map()}
          onOpenPart={() => undefined}
          onOpenFile={() => undefined}
          marks={extra.marks}
          review={extra.review ? { drafts: [], jobId: 'j', pending: null, comment: () => undefined } : undefined}
        />
      </MemoryRouter>
    </Wrapper>,
  );
}

const row = (id: string) => document.querySelector<HTMLTableRowElement>(`tr[data-part="${id}"]`)!;
const cells = (id: string) => [...row(id).cells].map((cell) => cell.textContent?.trim());

function marksOf(byId: Record<string, PartMark>): PackMarks {
  return { ready: true, failed: false, pending: false, retry: async () => undefined, of: (id) => byId[id], total: 2, checked: 1, editable: true, saving: new Set(), set: async () => ({}) as never };
}

describe('PackOverview', () => {
  it('draws the part and other rows column by column', () => {
    show(samplePack());
    expect(cells('P-1').slice(1, 5)).toEqual(['P-1Side panel', 'S235 · 2 mm', '4', '420.5 × 300']);
    expect(row('P-1').cells[1]!.tagName).toBe('TH');
    const reason = row('W-1').querySelector('td[colspan="3"]')!;
    expect(reason.querySelector('.rk-pack-reason')?.textContent).toBe('Rolled tube');
    expect([...reason.querySelectorAll('li')].map((li) => li.dataset.code)).toEqual(['rolled']);
    expect(row('parts[2]').querySelector('.rk-pack-constructs')).toBeNull();
  });

  it('lists a known construct with its text and an unknown one by its code alone', () => {
    const pack = samplePack();
    pack.others[0].constructs = ['rib', 'zzz_new'];
    show(pack);
    const items = [...row('W-1').querySelectorAll('li')];
    // No English code beside the Chinese text: the code is the text's tooltip.
    expect(items.map((li) => [li.querySelector('span')?.textContent ?? null, li.querySelector('span')?.title ?? null, li.querySelector('code')?.textContent ?? null])).toEqual([
      ['加强筋', 'rib', null],
      [null, null, 'zzz_new'],
    ]);
  });

  it('groups the general notes by level, known levels first, and writes the stock line', () => {
    const pack = samplePack();
    pack.notes = [
      { text: 'shop note', level: 'shop' },
      { text: 'review note', level: 'review' },
      { text: 'customer note', level: 'customer' },
    ];
    show(pack);
    const terms = [...document.querySelectorAll('#pack-footer dt')].map((dt) => dt.textContent);
    expect(terms).toEqual(['板材估算', '待客户确认', '本厂复核', 'review']);
    expect(document.querySelector('#pack-footer .rk-num')?.textContent).toBe('S235 2 mm · 4 件 · 0.50 m² · 2500 × 1250 · 约 1 张');
  });

  it('counts zero everywhere for a pack without parts, and leaves the marks count out', () => {
    const pack = samplePack();
    pack.parts = [];
    pack.others = [];
    show(pack, { marks: marksOf({}) });
    expect([...document.querySelectorAll('.rk-pack-count--zero')]).toHaveLength(4);
    expect(document.getElementById('pack-checked')).toBeNull();
    expect(document.getElementById('pack-marks-error')).toBeNull();
  });

  it.each<[string, PartMark | undefined, string | null]>([
    ['own check', { checked: true, own: true, at: '2026-03-04T10:00:00Z', carried: null }, 'checked'],
    ['carried', { checked: true, own: null, at: null, carried: { fromNo: 1, at: '2026-03-01T10:00:00Z' } }, 'carried'],
    ['own false', { checked: false, own: false, at: null, carried: null }, 'unchecked'],
    ['not loaded', undefined, null],
  ])('marks a part: %s', (_name, mark, shown) => {
    show(samplePack(), { marks: marksOf({ 'P-1': mark! }), review: true });
    const headers = [...document.querySelectorAll('#pack-table thead th')].map((th) => th.className);
    expect(headers[0]).toBe('rk-pack-col-comment');
    expect(headers.at(-1)).toBe('rk-pack-col-mark');
    expect(row('P-1').querySelector<HTMLElement>('.rk-pack-mark')?.dataset.mark ?? null).toBe(shown);
  });
});
