// The pack compare over the stand-in, R0 against R2 through R1 (edited by hand), R2 revised by
// the agent with P-2 named: the overview tagged from either side, the change list with who made
// each change, the part's views and texts side by side, landing, and the compare that cannot run.
import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { packVersions } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { Job } from '../data/records';

vi.setConfig({ testTimeout: 30_000 });

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { compares } = vi.hoisted(() => ({ compares: [] as { kind: string; props: Record<string, unknown> }[] }));
const stub = (kind: string) => (props: Record<string, unknown>) => {
  compares.push({ kind, props });
  return <div className="compare-stub" id={String(props.id)} />;
};
vi.mock('../viewers/dxf/DrawingCompareView', () => ({ DrawingCompareView: (props: Record<string, unknown>) => stub(String(props.kind))(props) }));
vi.mock('../viewers/step/StepCompareView', () => ({ StepCompareView: (props: Record<string, unknown>) => stub('step')(props) }));

const backend = await jobsBackend();
const { standin, backendClient } = backend;
const { default: PackCompareView } = await import('./PackCompareView');
const { sessionAtom } = await import('../state/session');
const { translator } = await import('../i18n/translator');

afterAll(() => backendClient.removeAllChannels());

let owner: string;
beforeEach(async () => {
  compares.length = 0;
  standin.storage.refuse = null;
  owner = await signInUser(backend);
  await translator.changeLanguage('en');
});

function outputs(job: Row, files: Record<string, string>) {
  for (const [name, text] of Object.entries(files)) {
    const path = `${job.id}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
}

async function openCompare({
  showing = 'newer' as 'older' | 'newer',
  url = '/jobs/x',
  change = (files: ReturnType<typeof packVersions>) => files,
  seeded = (_versions: { r1: Row }) => {},
} = {}) {
  const files = change(packVersions());
  const fields = { status: 'succeeded', builtin_agent: 'tobin', title: 'Frame' };
  const task = seedJob(standin, owner, fields);
  const r1 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 1, revision_kind: 'manual', base_job_id: task.id });
  const r2 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 2, revision_kind: 'agent', base_job_id: r1.id, options: { redo: { parts: [{ id: 'P-2' }] } } });
  outputs(task, files.r0);
  outputs(r1, files.r1);
  outputs(r2, { ...files.r2, 'models/P-2.step': 'ISO-10303-21;' });
  seeded({ r1 });
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as never);
  const versions = [r1, r2] as unknown as Job[];
  const router = createMemoryRouter(
    [
      {
        path: '/jobs/:id',
        element: <PackCompareView task={task as unknown as Job} versions={versions} first={versions[1]!} second={task as unknown as Job} showing={showing} onPick={() => undefined} onSwap={() => undefined} />,
      },
    ],
    { initialEntries: [url] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return { task, r2, router, part: () => new URLSearchParams(router.state.location.search).get('part') };
}

const el = (id: string) => document.getElementById(id);
const row = (id: string) => document.querySelector<HTMLElement>(`#pack-table tr[data-part="${id}"]`);
const tagsOf = (id: string) => [...(row(id)?.querySelectorAll('.rk-cmp-tag') ?? [])].map((tag) => `${tag.className.replace('rk-cmp-tag rk-cmp-tag--', '')}: ${tag.textContent}`);
const entries = () => [...document.querySelectorAll('#compare-list .rk-cmp-entry')].map((entry) => entry.textContent);
const ready = () => waitFor(() => expect(document.querySelector('#compare-bar .rk-cmp-bar__summary')?.textContent).toBe('Changes: 5'));

describe('the overview of a compare', () => {
  it('shows the newer version tagged, a removed part as a row that opens the older one, and who made each change', async () => {
    const { part } = await openCompare();
    await ready();
    expect(tagsOf('P-2')).toEqual(['changed: Changed', 'redone: Redone this time']);
    expect(tagsOf('P-6')).toEqual(['added: Added']);
    expect(tagsOf('P-5')).toEqual(['same: Unchanged']);
    expect(row('P-6')!.className).toBe('rk-pack-row rk-pack-row--added');
    const gone = row('P-3')!;
    expect(gone.className).toBe('rk-pack-row rk-pack-row--gone');
    expect(gone.textContent).toBe('In R0 original, not in R2 revised: P-3 Bracket 3');
    expect(gone.previousElementSibling?.getAttribute('data-part')).toBe('P-2');
    expect(entries()).toEqual([
      'P-1 Bracket 1ChangedR2 revisedThe flat changed',
      'P-2 Bracket 2ChangedR2 revisedSummaryThe flat changed',
      'P-3 Bracket 3RemovedR2 revised',
      'P-4 Bracket 4ChangedR1 editedQuantity 2 → 3',
      'P-6 Bracket 6AddedR2 revised',
    ]);
    expect([...document.querySelectorAll('#compare-unnamed a')].map((link) => link.getAttribute('data-part'))).toEqual(['P-1']);
    await act(() => gone.click());
    expect(part()).toBe('P-3');
    await waitFor(() => expect(el('pack-part')?.querySelector('.rk-pack-part__title')?.textContent).toBe('P-3 Bracket 3'));
  });

  it('shows the older version with the newer one\'s new part as a static row and the removed one as only there', async () => {
    await openCompare({ showing: 'older' });
    await ready();
    expect(tagsOf('P-3')).toEqual(['added: Only in R0']);
    expect(row('P-3')!.className).toBe('rk-pack-row rk-pack-row--added');
    const gone = row('P-6')!;
    expect(gone.textContent).toBe('In R2 revised, not in R0 original: P-6 Bracket 6');
    expect(gone.previousElementSibling?.getAttribute('data-part')).toBe('P-4');
  });

  it('stays on the overview when the URL names an id that is an other on both sides', async () => {
    await openCompare({ url: '/jobs/x?part=W-1' });
    await ready();
    expect(row('W-1')?.className).toBe('rk-pack-row rk-pack-row--static');
    expect(el('pack-part')).toBeNull();
  });

  it('hides the unchanged rows with the changes-only switch', async () => {
    await openCompare();
    await ready();
    expect(row('W-1')).not.toBeNull();
    await act(() => (el('compare-only') as HTMLElement & { pressed: boolean }).dispatchEvent(new CustomEvent('pressedChange', { detail: true })));
    await waitFor(() => expect(row('W-1')).toBeNull());
    expect(row('P-5')).toBeNull();
    expect(row('P-4')).not.toBeNull();
  });
});

describe('a part compared', () => {
  it('puts its drawing and flat side by side, its model one-sided with the older side missing, and its texts as diffs', async () => {
    await openCompare({ url: '/jobs/x?part=P-2' });
    await waitFor(() => expect(compares.some((c) => c.kind === 'flat')).toBe(true));
    const flat = compares.findLast((c) => c.kind === 'flat')!.props;
    expect([(flat.left as { label: string }).label, (flat.right as { label: string }).label]).toEqual(['R0 original', 'R2 revised']);
    expect(el('pack-part')!.querySelector('.rk-pack-status')!.textContent).toContain('Redone this time');

    await act(() => el('cmp-view-tab-step')!.click());
    await waitFor(() => expect(compares.some((c) => c.kind === 'step')).toBe(true));
    const step = compares.findLast((c) => c.kind === 'step')!.props;
    expect(step).toMatchObject({ left: undefined, untagged: true, id: 'cmp-step' });
    const missing = document.querySelector('#cmp-views [data-missing]')!;
    expect(missing.getAttribute('data-side')).toBe('left');
    expect(missing.textContent).toContain('R0 original');

    await waitFor(() => expect(el('cmp-text-card')?.querySelector('[data-side="right"] ins')?.textContent).toBe(' at 90°'));
    expect(el('cmp-text-card')!.querySelector('[data-side="left"] .rk-cmp-text')?.textContent).toBe('P-2 Bracket\nQ235 2 mm\nLaser cutting\nBending');
    expect(el('cmp-text-summary')!.querySelector('[data-side="right"] ins')?.textContent?.trim()).toBe('Revised in R2');
    expect(el('cmp-text-summary')!.querySelector('[data-side="left"] ins')).toBeNull();
    expect(el('cmp-text-description')!.querySelectorAll('.rk-pack-missing-line')).toHaveLength(2);
  });

  it('says in the older side\'s place that it held the id as an other', async () => {
    await openCompare({
      url: '/jobs/x?part=P-4',
      change: (files) => {
        const r0 = JSON.parse(files.r0['pack.json']);
        r0.parts = r0.parts.filter((p: { id: string }) => p.id !== 'P-4');
        r0.others.push({ id: 'P-4', kind: 'manual', reason: 'Bent by hand' });
        return { ...files, r0: { ...files.r0, 'pack.json': JSON.stringify(r0) } };
      },
    });
    await waitFor(() => expect(document.querySelector('#cmp-views [data-missing]')?.textContent).toContain('No sheet-metal data in this version: Manual'));
    expect(document.querySelector('#cmp-views [data-missing]')!.textContent).toContain('Bent by hand');
    expect(compares.findLast((c) => c.kind === 'flat')!.props).toMatchObject({ left: undefined });
  });

  it('closes the part when a change is picked and lands on its row with the flash', async () => {
    const { part } = await openCompare({ url: '/jobs/x?part=P-2' });
    await ready();
    expect(el('compare-entry-3')!.textContent).toMatch(/^P-4 /);
    await act(() => el('compare-entry-3')!.click());
    await waitFor(() => expect(row('P-4')?.classList.contains('rk-pack-row--landed')).toBe(true));
    expect(part()).toBeNull();
  });
});

describe('a compare that cannot run', () => {
  it('warns that a version has no pack, disables the switch and lists no changes', async () => {
    await openCompare({ change: (files) => ({ ...files, r0: { ...files.r0, 'pack.json': '{"version": 1}' } }) });
    await waitFor(() => expect(el('compare-no-data')?.textContent).toBe("R0 original has no pack.json that reads: it can be viewed, not compared"));
    expect(el('compare-only')!.hasAttribute('disabled') || (el('compare-only') as HTMLElement & { disabled: boolean }).disabled).toBe(true);
    expect(el('compare-list')).toBeNull();
  });

  it('still compares the two when the version between them cannot be read, without saying who made each change', async () => {
    await openCompare({ seeded: ({ r1 }) => (standin.storage.refuse = { operations: ['download'], prefix: `${r1.id}/output/flats/` }) });
    await ready();
    expect(entries()).toEqual([
      'P-1 Bracket 1ChangedThe flat changed',
      'P-2 Bracket 2ChangedSummaryThe flat changed',
      'P-3 Bracket 3Removed',
      'P-4 Bracket 4ChangedQuantity 2 → 3',
      'P-6 Bracket 6Added',
    ]);
    expect([...document.querySelectorAll('#compare-unnamed a')].map((link) => link.getAttribute('data-part'))).toEqual(['P-1']);
    expect(el('compare-failed')).toBeNull();
  });

  it('says why it failed and reads again on retry', async () => {
    standin.storage.refuse = { operations: ['download'], prefix: '' };
    await openCompare();
    await waitFor(() => expect(el('compare-failed')?.textContent).toMatch(/^Something went wrong · /));
    standin.storage.refuse = null;
    await act(() => el('compare-failed-retry')!.click());
    await ready();
    expect(el('compare-failed')).toBeNull();
  });
});
