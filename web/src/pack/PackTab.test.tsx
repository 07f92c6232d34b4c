// The pack tab over the stand-in: overview or part by the URL key, the downloads with their
// question about unchecked parts, marks with the refusal toast, and a malformed pack.
import { act, render, waitFor } from '@testing-library/react';
import { unzipSync } from 'fflate';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { samplePack, packText } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { Job, JobArtifact } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { viewers, asked, saved, toasts } = vi.hoisted(() => ({
  viewers: [] as Record<string, unknown>[],
  asked: { titles: [] as string[], answer: false },
  saved: [] as { name: string; blob: Blob }[],
  toasts: [] as string[],
}));
vi.mock('../viewers/ArtifactViewer', () => ({
  ArtifactViewer: (props: Record<string, unknown>) => {
    viewers.push(props);
    return <div className="viewer-stub" id={String(props.id)} />;
  },
  ArchiveEntryViewer: () => null,
}));
vi.mock('../ui/confirmDialog', () => ({
  confirmDialog: async (title: string) => {
    asked.titles.push(title);
    return asked.answer;
  },
}));
vi.mock('../ui/downloads', async (original) => ({
  ...(await original<object>()),
  saveDownload: async (blob: Blob, name: string) => {
    saved.push({ name, blob });
    return `/downloads/${name}`;
  },
}));
vi.mock('../ui/toast', () => ({
  showNoticeToast: (_type: string, _title: string, message?: string) => toasts.push(message ?? ''),
  showErrorToast: (_title: string, error: unknown) => toasts.push(String(error)),
  showSuccessToast: () => undefined,
}));
vi.mock('../ui/savedNotice', () => ({ notifySaved: () => undefined }));

const backend = await jobsBackend();
const { standin, backendClient } = backend;
const { default: PackTab } = await import('./PackTab');
const { sessionAtom } = await import('../state/session');
const { visibleOutputs } = await import('./visibleOutputs');

afterAll(() => backendClient.removeAllChannels());

let owner: string;
beforeEach(async () => {
  viewers.length = 0;
  saved.length = 0;
  toasts.length = 0;
  asked.titles = [];
  asked.answer = false;
  owner = await signInUser(backend);
});

function output(job: Row, name: string, bytes = `bytes of ${name}`, path = `${job.id}/output/${name}`): JobArtifact {
  standin.storage.put('job-artifacts', path, bytes);
  return standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: bytes.length })[0] as unknown as JobArtifact;
}

async function openTab({ pack = samplePack() as unknown, url = '/jobs/x', fields = {} as Row, more = [] as [string, string][] } = {}) {
  const task = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', title: 'Frame' });
  const job = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', title: 'Frame', revision_of: task.id, revision_no: 2, base_job_id: task.id, ...fields });
  const outputs = [
    output(job, 'pack.json', typeof pack === 'string' ? pack : packText(pack)),
    output(job, 'flats/P-1.dxf'),
    output(job, 'flats/P-10.dxf'),
    output(job, 'P-1.pdf'),
    output(job, 'cut-list.xlsx'),
    output(job, 'revision.json', '{}'),
    ...more.map(([name, bytes], i) => output(job, name, bytes, `${job.id}/output/more-${i}/${name}`)),
  ];
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as never);
  const router = createMemoryRouter(
    [{ path: '/jobs/:id', element: <PackTab task={task as unknown as Job} versions={[job as unknown as Job]} job={job as unknown as Job} outputs={visibleOutputs('tobin', outputs)} loading={false} onOpenFile={() => undefined} onShowResult={() => undefined} /> }],
    { initialEntries: [url] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return { job, router, part: () => new URLSearchParams(router.state.location.search).get('part') };
}

const el = (id: string) => document.getElementById(id) as (HTMLElement & { disabled: boolean; checked: boolean }) | null;
const click = (id: string) => act(() => el(id)!.click());

describe('the overview', () => {
  it('asks about unchecked parts, then zips every visible output under the version\'s name', async () => {
    await openTab();
    await waitFor(() => expect(el('pack-checked')?.textContent).toBe('已核对 0 / 2'));
    await click('pack-download-all');
    await waitFor(() => expect(asked.titles).toEqual(['有 2 件未核对']));
    expect(saved).toEqual([]);
    asked.answer = true;
    await click('pack-download-all');
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.name).toBe('Frame 产出成果-R2.zip');
    const names = Object.keys(unzipSync(new Uint8Array(await saved[0]!.blob.arrayBuffer())));
    expect(names.sort()).toEqual(['P-1.pdf', 'cut-list.xlsx', 'flats/P-1.dxf', 'flats/P-10.dxf', 'pack.json']);
  });

  it('puts both outputs of one name into either ZIP, the second as " (2)"', async () => {
    asked.answer = true;
    await openTab({ more: [['flats/P-1.dxf', 'a second flat P-1']] });
    const zipped = async (button: string) => {
      saved.length = 0;
      await click(button);
      await waitFor(() => expect(saved).toHaveLength(1));
      const files = unzipSync(new Uint8Array(await saved[0]!.blob.arrayBuffer()));
      return Object.fromEntries(Object.entries(files).filter(([name]) => name.startsWith('flats/')).map(([name, bytes]) => [name, new TextDecoder().decode(bytes)]));
    };
    const flats = { 'flats/P-1.dxf': 'bytes of flats/P-1.dxf', 'flats/P-10.dxf': 'bytes of flats/P-10.dxf', 'flats/P-1 (2).dxf': 'a second flat P-1' };
    await waitFor(() => expect(el('pack-download-all')).not.toBeNull());
    expect(await zipped('pack-download-all')).toEqual(flats);
    expect(await zipped('pack-download-flats')).toEqual(flats);
  });

  it('zips the flats folder alone, and saves the cut list without asking', async () => {
    asked.answer = true;
    await openTab();
    await waitFor(() => expect(el('pack-download-flats')).not.toBeNull());
    await click('pack-download-flats');
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.name).toBe('Frame - 展开图-R2.zip');
    expect(Object.keys(unzipSync(new Uint8Array(await saved[0]!.blob.arrayBuffer()))).sort()).toEqual(['flats/P-1.dxf', 'flats/P-10.dxf']);
    asked.titles = [];
    await click('pack-download-cut-list');
    // Named like the ZIPs beside it, so that it reads as this job's and this version's.
    await waitFor(() => expect(saved.map((s) => s.name)).toContain('Frame - cut-list-R2.xlsx'));
    expect(asked.titles).toEqual([]);
  });

  it('disables the flats download when the first part\'s flat has no folder', async () => {
    const pack = samplePack();
    pack.parts[0].files.dxf = 'P-1.dxf';
    await openTab({ pack });
    await waitFor(() => expect(el('pack-download-flats')?.disabled).toBe(true));
  });

  it.each([
    ['a mass total that is no number', (p: Record<string, any>) => delete p.totals.mass_kg],
    ['a flat size of texts', (p: Record<string, any>) => (p.parts[1].flat.size = ['a', 1])],
    ['a stock area that is no number', (p: Record<string, any>) => (p.stock[0].area_m2 = 'big')],
    ['a document that is no pack', () => undefined],
  ])('shows a pack with %s as unreadable', async (name, spoil) => {
    const pack = samplePack();
    spoil(pack);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openTab({ pack: name.startsWith('a document') ? '{"version": 2}' : pack });
    await waitFor(() => expect(el('pack-unreadable')).not.toBeNull());
    expect(document.body.textContent).not.toMatch(/NaN|undefined/);
  });
});

describe('a part', () => {
  it('opens by the URL key, walks with previous and next, and hands its files to the viewers', async () => {
    const { part } = await openTab({ url: '/jobs/x?part=P-1' });
    await waitFor(() => expect(el('pack-part')).not.toBeNull());
    expect(el('pack-prev')?.disabled).toBe(true);
    expect(document.querySelector('.rk-pack-part__position')?.textContent).toBe('1 / 2');
    const drawing = viewers.find((props) => (props.artifact as JobArtifact).name === 'P-1.pdf');
    expect(drawing).toMatchObject({ id: `pack-${(drawing!.artifact as JobArtifact).id}`, hint: expect.any(String) });
    expect(el('pack-view-step')?.textContent).toContain('没有 3D 模型');
    await click('pack-next');
    expect(part()).toBe('P-10');
    await waitFor(() => expect(el('pack-next')?.disabled).toBe(true));
    expect(el('pack-view-drawing')?.textContent).toContain('没有原图');
    await click('pack-back');
    expect(part()).toBeNull();
    await waitFor(() => expect(el('pack-overview')).not.toBeNull());
  });

  it('walks a pack that holds an id twice by position: A, B, A, C', async () => {
    const pack = samplePack();
    const [a, b] = pack.parts as Record<string, unknown>[];
    pack.parts = [a, { ...b, name: 'Bracket' }, { ...a, name: 'Side panel again' }, { ...b, id: 'P-20', name: 'Bracket 20' }];
    const { part } = await openTab({ pack, url: `/jobs/x?part=${String(a!.id)}` });
    const position = () => document.querySelector('.rk-pack-part__position')?.textContent;
    const name = () => document.querySelector('.rk-pack-part__name')?.textContent?.trim();
    await waitFor(() => expect(position()).toBe('1 / 4'));
    for (const [at, id, shown] of [['2 / 4', b!.id, 'Bracket'], ['3 / 4', a!.id, 'Side panel again'], ['4 / 4', 'P-20', 'Bracket 20']] as const) {
      await click('pack-next');
      await waitFor(() => expect(position()).toBe(at));
      expect([part(), name()]).toEqual([id, shown]);
    }
    expect(el('pack-next')?.disabled).toBe(true);
    await click('pack-prev');
    await waitFor(() => expect(position()).toBe('3 / 4'));
    expect(name()).toBe('Side panel again');
  });

  it('shows the overview for a key that names an other', async () => {
    await openTab({ url: '/jobs/x?part=W-1' });
    await waitFor(() => expect(el('pack-overview')).not.toBeNull());
  });

  it('checks a part off, and puts a refused mark back with its toast', async () => {
    await openTab({ url: '/jobs/x?part=P-1' });
    await waitFor(() => expect(el('pack-check')?.disabled).toBe(false));
    await act(async () => {
      el('pack-check')!.dispatchEvent(new CustomEvent('checkedChange', { detail: true }));
    });
    await waitFor(() => expect(standin.db.rows('pack_reviews')).toEqual([expect.objectContaining({ part_id: 'P-1', checked: true, checked_by: owner })]));
    standin.faults.failOn({ area: 'rest', method: 'POST', path: 'pack_reviews' }, { status: 403, body: { code: '42501', message: 'refused' } });
    await waitFor(() => expect(el('pack-check')?.disabled).toBe(false));
    await act(async () => {
      el('pack-check')!.dispatchEvent(new CustomEvent('checkedChange', { detail: false }));
    });
    await waitFor(() => expect(toasts).toEqual(['没能保存核对，已改回原样：只有任务的所有者能在成功的资料包上核对']));
    await waitFor(() => expect(el('pack-check')?.checked).toBe(true));
  });
});
