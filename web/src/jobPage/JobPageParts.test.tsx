// The job page with the parts that other features build (compares, pack tab, review panel,
// quotation editor, revision dialog and result) in place: stand-ins of those modules record
// what the page hands them, and the tests drive the page through the callbacks it gives them.
import { act, waitFor } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import { seedJob } from '../../tests/jobsBackend';
import { openJobPage, pageShown } from '../../tests/jobPage';
import type { Row } from '../../standin/db';
import type { Job, JobArtifact } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { props } = vi.hoisted(() => ({ props: new Map<string, Record<string, unknown>>() }));
vi.mock('./lazyParts', async () => {
  const { lazy } = await import('react');
  const part = (name: string) =>
    lazy(async () => ({
      default: ((given: Record<string, unknown>) => {
        props.set(name, given);
        return <div id={`part-${name}`} />;
      }) as ComponentType<Record<string, unknown>>,
    }));
  return {
    lazyParts: {
      quotationEditor: part('editor'),
      quotationCompareView: part('quote-compare'),
      packTab: part('pack'),
      packCompareView: part('pack-compare'),
      reviewPanel: part('review'),
      revisionResult: part('revision-result'),
      revisionDialog: part('revision-dialog'),
    },
  };
});

const { standin, backendClient } = await standinBackend();
const { resetGuards } = await import('../platform/unsavedGuard');

afterAll(() => backendClient.removeAllChannels());
afterEach(() => {
  resetGuards();
  props.clear();
});

const el = (id: string) => document.getElementById(id) as (HTMLElement & { disabled: boolean }) | null;
const click = (id: string) => act(() => el(id)!.click());
const given = <T,>(name: string) => props.get(name) as T;
const pressed = () => [...document.querySelectorAll('.rk-version-chip[aria-pressed="true"]')].map((chip) => chip.id);
const search = (router: { state: { location: { search: string } } }) => Object.fromEntries(new URLSearchParams(router.state.location.search));
const tabs = () => [...document.querySelectorAll('[role="tab"]')].map((tab) => `${tab.id.replace('job-tab-', '')}${tab.getAttribute('aria-selected') === 'true' ? '*' : ''}`);

function output(job: Row, name: string, bytes = `{}`): Row {
  const path = `${job.id}/output/${name}`;
  standin.storage.put('job-artifacts', path, bytes);
  return standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: bytes.length })[0]!;
}

function seedTask(owner: string, agent: string, versions: Row[] = [], root: Row = {}) {
  const task = seedJob(standin, owner, { status: 'succeeded', builtin_agent: agent, ...root });
  const rows = versions.map((fields, i) =>
    seedJob(standin, owner, { revision_of: task.id, revision_no: i + 1, revision_kind: 'agent', base_job_id: task.id, status: 'succeeded', builtin_agent: agent, ...fields }),
  );
  return { task, versions: rows };
}

describe('comparing two versions of a quotation', () => {
  test('offered on both succeeded versions; started from R1 against its base; sides picked, swapped and left', async () => {
    const { router } = await openJobPage((owner) => `/jobs/${seedTask(owner, 'tavelo', [{}]).task.id}`);
    await pageShown();
    expect(el('version-compare')).not.toBeNull();
    click('version-chip-0');
    expect(el('version-compare')).not.toBeNull();
    click('version-chip-1');

    click('version-compare');
    expect(search(router)).toEqual({ v: '1', compare: '0' });
    await waitFor(() => expect(el('part-quote-compare')).not.toBeNull());
    type Compare = { first: Job; second: Job; showing: string; onPick: (side: string, n: number) => void; onSwap: () => void };
    const view = () => given<Compare>('quote-compare');
    expect([view().first.revision_no, view().second.revision_no, view().showing]).toEqual([1, null, 'newer']);
    // The newer side is the one looked at; what only a shown version offers is hidden.
    expect(pressed()).toEqual(['version-chip-1']);
    expect(el('version-chip-0')!.className).toContain('rk-version-chip--against');
    expect([el('version-make-current'), el('quotation-edit'), document.querySelector('.rk-detail-grid')]).toEqual([null, null, null]);

    // Picking for the second side the version the first side holds swaps the sides.
    act(() => view().onPick('second', 1));
    expect(search(router)).toEqual({ v: '0', compare: '1' });
    expect([view().first.revision_no, view().second.revision_no, view().showing]).toEqual([null, 1, 'newer']);
    act(() => view().onSwap());
    expect(view().showing).toBe('older');
    expect(pressed()).toEqual(['version-chip-0']);

    // A chip pressed during a compare shows that version alone.
    click('version-chip-1');
    expect(search(router)).toEqual({ v: '1' });
    await waitFor(() => expect(document.querySelector('.rk-detail-grid')).not.toBeNull());
    click('version-compare');
    click('version-compare');
    expect(search(router)).toEqual({ v: '1' });
  }, 20_000);
});

describe('a pack task', () => {
  test('opens on its pack tab with the visible outputs; the tab opens files and the result; continuing the rest waits for the open version', async () => {
    let ids!: ReturnType<typeof seedTask>;
    await openJobPage((owner) => {
      ids = seedTask(owner, 'tobin');
      output(ids.task, 'pack.json');
      output(ids.task, 'revision.json');
      output(ids.task, 'review-notes.md', '# Notes');
      return `/jobs/${ids.task.id}`;
    });
    await pageShown();
    await waitFor(() => expect(given<{ loading: boolean }>('pack')?.loading).toBe(false));
    type Pack = { outputs: JobArtifact[]; onOpenFile: (a: JobArtifact) => void; onShowResult: () => void; review?: unknown; continueRest?: { blocked: string | null; onStart: (parts: { id: string }[]) => void } };
    const pack = () => given<Pack>('pack');
    expect(tabs()).toEqual(['pack*', 'result', 'timeline']);
    expect(pack().outputs.map((o) => o.name)).toEqual(['pack.json', 'review-notes.md']);
    expect(pack().review).toBeUndefined();
    expect(pack().continueRest!.blocked).toBeNull();

    const notes = pack().outputs[1]!;
    act(() => pack().onOpenFile(notes));
    expect(tabs()).toEqual(['pack', 'result', 'timeline', `view-${notes.id}*`]);
    // The pack panel stays mounted while hidden.
    expect(el('part-pack')).not.toBeNull();
    act(() => pack().onShowResult());
    expect(tabs()).toContain('result*');

    act(() => pack().continueRest!.onStart([{ id: 'P-2' }]));
    await waitFor(() => expect(given<{ parts: unknown }>('revision-dialog')?.parts).toEqual([{ id: 'P-2' }]));
    // Over the whole document, not inside the page.
    await waitFor(() => expect(el('part-revision-dialog')?.parentElement).toBe(document.body));

    seedJob(standin, ids.task.owner_id as string, { revision_of: ids.task.id, revision_no: 1, revision_kind: 'agent', status: 'queued', builtin_agent: 'tobin' });
    await waitFor(() => expect(pack().continueRest?.blocked).toBe('正在做 R1，做完或取消后再提交'));
  }, 20_000);

  test('review: opened on the current version, the pack asks for a comment that waits for the panel; submitting opens the revision dialog, whose new version then shows', async () => {
    let ids!: ReturnType<typeof seedTask>;
    const { router } = await openJobPage((owner) => {
      ids = seedTask(owner, 'tobin', [{}]);
      output(ids.versions[0]!, 'pack.json');
      return `/jobs/${ids.task.id}`;
    });
    await pageShown();
    click('version-review');
    expect(search(router)).toEqual({ v: '1' });
    expect(router.state.historyAction).toBe('REPLACE');
    await waitFor(() => expect(el('part-review')).not.toBeNull());
    type Review = { asked: { seq: number; anchor: unknown } | null; onAskedDone: (seq: number) => void; onSubmit: (drafts: unknown[]) => void };
    type Pack = { review?: { jobId: string; drafts: unknown[]; pending: unknown; comment?: (anchor: unknown, snapshot?: Promise<Blob>) => void } };
    await waitFor(() => expect(given<Pack>('pack').review).toMatchObject({ jobId: ids.versions[0]!.id, drafts: [], pending: null }));

    const anchor = { kind: 'part', view: 'flat', target: 'part:P-1', label: 'P-1' };
    act(() => given<Pack>('pack').review!.comment!(anchor, Promise.reject(new Error('no snapshot'))));
    expect(given<Review>('review').asked).toMatchObject({ seq: 1, anchor });
    expect(given<Pack>('pack').review!.pending).toEqual(anchor);
    act(() => given<Review>('review').onAskedDone(1));
    expect(given<Review>('review').asked).toBeNull();

    act(() => given<Review>('review').onSubmit([]));
    await waitFor(() => expect(el('part-revision-dialog')).not.toBeNull());
    expect(given<{ parts?: unknown }>('revision-dialog').parts).toBeUndefined();
    const started = seedJob(standin, ids.task.owner_id as string, { revision_of: ids.task.id, revision_no: 2, revision_kind: 'agent', status: 'queued', builtin_agent: 'tobin' });
    act(() => given<{ onStarted: (row: Row) => void }>('revision-dialog').onStarted(started));
    expect(search(router)).toEqual({ v: '2' });
    // Showing another version ends the review.
    await waitFor(() => expect(el('part-review')).toBeNull());
    expect(el('part-revision-dialog')).toBeNull();
  }, 20_000);
});

describe('editing a quotation', () => {
  test('Edit quotation opens the editor tab on the data file; a saved edit shows its new version', async () => {
    let ids!: ReturnType<typeof seedTask>;
    let data!: Row;
    const { router } = await openJobPage((owner) => {
      ids = seedTask(owner, 'tavelo', [{}]);
      data = output(ids.versions[0]!, 'quotation-R1.json');
      output(ids.versions[0]!, 'quotation-R1.html', '<p>Quote</p>');
      return `/jobs/${ids.task.id}`;
    });
    await pageShown();
    await waitFor(() => expect(el('quotation-edit')?.disabled).toBe(false));
    // The data file is not among the outputs users see.
    expect(el('job-outputs')!.querySelector('.rk-panel__title')!.textContent).toBe('产出文件 (1)');
    click('quotation-edit');
    expect(tabs()).toEqual(['result', 'timeline', 'quote-edit*']);
    await waitFor(() => expect(given<{ data: Row }>('editor')?.data.id).toBe(data.id));
    const saved = seedJob(standin, ids.task.owner_id as string, { revision_of: ids.task.id, revision_no: 2, revision_kind: 'manual', status: 'succeeded', builtin_agent: 'tavelo' });
    act(() => given<{ onDone: (saved?: Row) => void }>('editor').onDone(saved));
    expect(search(router)).toEqual({ v: '2' });
  }, 20_000);

  test('a current version without quotation data offers the edit disabled, and says why once its files are read', async () => {
    await openJobPage((owner) => {
      const { task, versions } = seedTask(owner, 'tavelo', [{}]);
      output(versions[0]!, 'notes.md', '# Notes');
      return `/jobs/${task.id}`;
    });
    await pageShown();
    await waitFor(() => expect(document.querySelector('ix-tooltip')?.textContent).toBe('R1 没有报价数据，先把有数据的版本设为当前'));
    expect(el('quotation-edit')!.disabled).toBe(true);
  });

  test('a succeeded agent revision shows what the agent answered in its result', async () => {
    await openJobPage((owner) => `/jobs/${seedTask(owner, 'tavelo', [{ result_summary: 'Done' }]).task.id}`);
    await pageShown();
    await waitFor(() => expect(el('part-revision-result')).not.toBeNull());
  });
});
