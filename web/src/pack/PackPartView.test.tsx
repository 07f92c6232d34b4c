// The part view drawn from a pack: facts with their derivations, the views' placeholders and
// the props the viewers get, the drawing check, the wheel rule and the mark controls.
import { act, fireEvent, render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { samplePack } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Job, JobArtifact } from '../data/records';

vi.mock('../data/backendClient', () => ({ backendClient: {} }));
const { viewers } = vi.hoisted(() => ({ viewers: [] as Record<string, any>[] }));
vi.mock('../viewers/ArtifactViewer', () => ({
  ArtifactViewer: (props: Record<string, unknown>) => {
    viewers.push(props);
    return <div className="viewer-stub" id={String(props.id)} />;
  },
  ArchiveEntryViewer: () => null,
}));
const { PackPartView } = await import('./PackPartView');
const { parsePack } = await import('./packDocument');
type PackMarks = import('./usePackMarks').PackMarks;
type PartMark = import('./usePackMarks').PartMark;
type ReviewBinding = import('../review').ReviewBinding;

const artifact = (name: string): JobArtifact => ({ id: `a-${name}`, job_id: 'j', kind: 'output', name, storage_path: `j/output/${name}`, mime_type: null, size_bytes: 1, created_at: '' });

function marksOf(mark: PartMark | undefined, editable = true): PackMarks & { calls: [string, boolean][] } {
  const calls: [string, boolean][] = [];
  return { calls, ready: true, failed: false, pending: false, retry: async () => undefined, of: () => mark, total: 2, checked: 0, editable, saving: new Set(), set: async (id, checked) => (calls.push([id, checked]), {}) as never };
}

function show(raw: Record<string, any>, { at = 0, files = ['P-1.pdf', 'flats/P-1.dxf'], marks, review }: { at?: number; files?: string[]; marks?: PackMarks; review?: ReviewBinding } = {}) {
  const pack = parsePack(JSON.stringify(raw))!;
  const navigated: string[] = [];
  const { wrapper: Wrapper } = storeWrapper();
  render(
    <Wrapper>
      <MemoryRouter initialEntries={['/jobs/j?part=x']}>
        <PackPartView
          job={{ id: 'j' } as Job}
          pack={pack}
          part={pack.parts[at]!}
          byName={new Map(files.map((name) => [name, artifact(name)]))}
          notes={[]}
          wide={null}
          onWide={() => undefined}
          onNavigate={(next) => navigated.push(next.id)}
          onBack={() => undefined}
          onOpenFile={() => undefined}
          marks={marks}
          review={review}
        />
      </MemoryRouter>
    </Wrapper>,
  );
  return navigated;
}

const el = (id: string) => document.getElementById(id) as (HTMLElement & { disabled: boolean; checked: boolean }) | null;

describe('PackPartView', () => {
  it('flags a scanned drawing fact, never the flat size or the mass', () => {
    const pack = samplePack();
    pack.parts[0].flags = ['scan'];
    pack.parts[0].sources = [{ field: 'material', value: 'S235', source: 'drawing' }];
    show(pack);
    const flagged = [...document.querySelectorAll('#pack-facts .rk-pack-flag')].map((span) => (span as HTMLElement).dataset.field);
    expect(flagged).toEqual(['material']);
    expect(el('pack-facts')?.textContent).toBe('S235·2 mm·×4·展开 420.5 × 300·单件 1.98 kg');
  });

  it.each<[string, (p: Record<string, any>) => void, string, string]>([
    ['a model file the job lacks', (p) => (p.parts[0].files.step = 'P-1.step'), 'pack-view-step', '资料包列出了这个文件，但任务里没有P-1.step'],
    ['no model, with the failed finding', (p) => p.parts[0].findings.push({ code: 'step_failed', level: 'auto', zh: '建模失败', en: 'Model failed' }), 'pack-view-step', '没有 3D 模型建模失败'],
    ['no drawing', (p) => delete p.parts[0].files.drawing, 'pack-view-drawing', '没有原图'],
  ])('says what is missing: %s', (_name, change, id, text) => {
    const pack = samplePack();
    change(pack);
    show(pack);
    expect(el(id)?.querySelector('.rk-pack-view__missing')?.textContent).toBe(text);
  });

  it('gives the viewers their file, id, hint and the pins of this view only', () => {
    viewers.length = 0;
    const drafts = [
      { id: 'c1', job_id: 'j', anchor: { kind: 'part', view: 'drawing', target: 'part:P-1', label: 'P-1', file: 'P-1.pdf', point: [1, 2], space: 'dxf' } },
      { id: 'c2', job_id: 'j', anchor: { kind: 'part', view: 'flat', target: 'part:P-1', label: 'P-1', file: 'flats/P-1.dxf', point: [3, 4], space: 'dxf' } },
    ] as unknown as ReviewBinding['drafts'];
    show(samplePack(), { review: { drafts, jobId: 'j', pending: null, comment: () => undefined } });
    const drawing = viewers.find((props) => props.artifact.name === 'P-1.pdf')!;
    expect(drawing).toMatchObject({ id: 'pack-a-P-1.pdf', hint: '滚轮翻页，按住 Ctrl 或 ⌘ 滚轮缩放' });
    expect(drawing.review.pins).toEqual([{ key: 'c1', n: 1, point: [1, 2] }]);
    const flat = viewers.find((props) => props.artifact.name === 'flats/P-1.dxf')!;
    expect(flat.review.pins).toEqual([{ key: 'c2', n: 2, point: [3, 4] }]);
  });

  it('keeps a plain wheel away from the viewer and lets a Ctrl wheel through', () => {
    show(samplePack());
    const stub = document.getElementById('pack-a-P-1.pdf')!;
    const reached: boolean[] = [];
    stub.addEventListener('wheel', (event) => reached.push(event.ctrlKey));
    fireEvent.wheel(stub, { deltaY: 10 });
    fireEvent.wheel(stub, { deltaY: 10, ctrlKey: true });
    expect(reached).toEqual([true]);
  });

  it('shows two mass rows when the density-1 figure explains a failed mass check', () => {
    const pack = samplePack();
    pack.parts[0].drawing_check = {
      mass: { drawing: 2, model: 15.7, limit: 0.1, ok: false },
      mass_unit_density: { drawing: 2, model: 2.01, limit: 0.1, ok: true },
      size: [{ drawing: 100, model: 100, limit: 0.5, ok: true }],
      flat: [],
    };
    show(pack);
    const rows = [...document.querySelectorAll<HTMLElement>('#pack-drawing-check tbody[data-kind="mass"] tr')];
    expect(rows.map((tr) => [tr.dataset.ok, tr.querySelector('.rk-pack-check__result')?.textContent])).toEqual([
      ['density-1', '图纸按密度 1 计算'],
      ['true', '按密度 1 相符'],
    ]);
    expect(document.querySelector('#pack-drawing-check tbody[data-kind="flat"] .rk-pack-check__none')?.textContent).toBe('未记录');
  });

  it.each<[string, number, PartMark, [string, boolean][], string[]]>([
    ['an unchecked part is marked, then the next opens', 0, { checked: false, own: null, at: null, carried: null }, [['P-1', true]], ['P-10']],
    ['a carried part only moves on', 0, { checked: true, own: null, at: null, carried: { fromNo: 1, at: '2026-01-01T00:00:00Z' } }, [], ['P-10']],
    ['the last part is only marked', 1, { checked: false, own: null, at: null, carried: null }, [['P-10', true]], []],
  ])('check and next: %s', async (_name, at, mark, writes, opened) => {
    const marks = marksOf(mark);
    const navigated = show(samplePack(), { at, marks });
    await act(async () => el('pack-check-next')!.click());
    expect(marks.calls).toEqual(writes);
    expect(navigated).toEqual(opened);
  });

  it('links a carried mark to its version by the search parameters', () => {
    show(samplePack(), { marks: marksOf({ checked: true, own: null, at: null, carried: { fromNo: 3, at: '2026-01-01T00:00:00Z' } }) });
    const href = el('pack-carried')!.querySelector('a')!.getAttribute('href')!;
    expect(new URLSearchParams(href.split('?')[1]).get('v')).toBe('3');
    expect(new URLSearchParams(href.split('?')[1]).get('part')).toBe('x');
  });

  it.each<[string, Record<string, any>, boolean, boolean]>([
    ['a part id that cannot be named', { id: 'a/b' }, true, true],
    ['a version the user may not mark', {}, false, true],
  ])('disables the checkbox for %s', (_name, change, editable, disabled) => {
    const pack = samplePack();
    Object.assign(pack.parts[0], change);
    show(pack, { marks: marksOf({ checked: false, own: null, at: null, carried: null }, editable) });
    expect(el('pack-check')?.disabled).toBe(disabled);
    expect(el('pack-check-next') !== null).toBe(editable);
  });
});
