// A version's content on the job page against the stand-in: the tab it opens on and the tabs
// it keeps, the error it shows, the inputs of a revision, and "Download all".
import { act, waitFor } from '@testing-library/react';
import { unzipSync, zipSync } from 'fflate';
import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import { SimulatedJobWorker } from '../../standin/simulatedJobWorker';
import { seedFile, seedJob } from '../../tests/jobsBackend';
import { openJobPage, pageShown } from '../../tests/jobPage';
import type { Row } from '../../standin/db';
import type { ArchiveEntry } from '../data/archives';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { toasts, saved } = vi.hoisted(() => ({ toasts: [] as string[][], saved: [] as { name: string; blob: Blob }[] }));
vi.mock('../ui/toast', async (original) => ({
  ...(await original<object>()),
  showNoticeToast: (type: string, title: string, message?: string) => toasts.push([type, title, ...(message ? [message] : [])]),
  showErrorToast: (title: string, error: unknown) => toasts.push(['error', title, String((error as Error)?.message ?? error)]),
}));
vi.mock('../ui/downloads', async (original) => ({
  ...(await original<object>()),
  saveDownload: async (blob: Blob, name: string) => (saved.push({ name, blob }), `/home/user/Downloads/${name}`),
}));
// jsdom runs no archive worker; the archive's listing is read from a real ZIP here.
vi.mock('../data/archives', async (original) => {
  const archives = await original<typeof import('../data/archives')>();
  const { unzipSync: unzip } = await import('fflate');
  const files = (bytes: Uint8Array) => Object.entries(unzip(bytes));
  return {
    ...archives,
    listArchive: async (bytes: Uint8Array): Promise<ArchiveEntry[]> =>
      files(bytes)
        .map(([path, data], index) => ({ index, path, size: data.length }))
        .sort((a, b) => a.path.localeCompare(b.path)),
    extractArchiveEntry: async (bytes: Uint8Array, entry: ArchiveEntry) => files(bytes)[entry.index]![1],
  };
});

const { standin, backendClient } = await standinBackend();

// jsdom lays nothing out; the live timeline scrolls its newest row into view.
Element.prototype.scrollIntoView = () => {};
afterAll(() => backendClient.removeAllChannels());
afterEach(() => {
  toasts.length = 0;
  saved.length = 0;
});

const el = (id: string) => document.getElementById(id);
const click = (id: string) => act(() => el(id)!.click());
const tabs = () => [...document.querySelectorAll('[role="tab"]')].map((tab) => `${tab.id.replace('job-tab-', '')}${tab.getAttribute('aria-selected') === 'true' ? '*' : ''}`);
const text = (id: string) => el(id)?.textContent ?? null;

function output(job: Row, name: string, bytes: string | Uint8Array = `# ${name}`): Row {
  const path = `${job.id}/output/${name}`;
  standin.storage.put('job-artifacts', path, typeof bytes === 'string' ? bytes : Buffer.from(bytes));
  return standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: bytes.length })[0]!;
}

async function open(seed: (owner: string) => Row, query = '') {
  let job!: Row;
  const page = await openJobPage((owner) => ((job = seed(owner)), `/jobs/${job.revision_of ?? job.id}${query}`));
  await pageShown();
  return { ...page, job };
}

describe('the tab a version opens on', () => {
  test('a queued job waits on its live timeline, which grows as the worker plays its script, and opens its result when done', async () => {
    await open((owner) => seedJob(standin, owner, { status: 'queued', instructions: 'Cut *two* plates' }));
    expect(tabs()).toEqual(['timeline*', 'instructions']);
    expect(el('job-live')).not.toBeNull();
    expect(text('job-waiting-worker')).toBe('正在等待空闲的执行节点领取任务。');

    const worker = new SimulatedJobWorker(standin, {
      stepMs: 5,
      script: [
        { kind: 'event', event: 'agent_message', message: 'Reading **the drawing**.' },
        { kind: 'event', event: 'progress', message: 'Uploaded', payload: { code: 'outputs_uploaded', count: 1 } },
        { kind: 'output', name: 'report.md', bytes: '# Report' },
        { kind: 'succeed', summary: 'Two plates, 2 mm.' },
      ],
    });
    await worker.runNext();
    await waitFor(() => expect(tabs()).toEqual(['result*', 'timeline', 'instructions']));
    expect(text('job-agent-reply')).toContain('Two plates, 2 mm.');
    expect(el('job-live')).toBeNull();
    click('job-tab-timeline');
    // The events come through the job's own feed, which may trail the job's row.
    await waitFor(() => expect(document.querySelector('.rk-timeline')?.textContent).toContain('已上传 1 个产出文件'));
    expect(document.querySelector('.rk-timeline strong')?.textContent).toBe('the drawing');
    await waitFor(() => expect(text('job-outputs')).toContain('report.md'));
    click('job-tab-instructions');
    expect(document.querySelector('[role="tabpanel"]:not([hidden]) em')?.textContent).toBe('two');
  }, 20_000);

  test.each([
    ['a known code: its text, not the raw error', { code: 'no_drawing_inputs' }, '上传的文件中没有找到图纸（PDF、DXF、DWG 或图片）。'],
    ['an unknown code: the raw error', { code: 'brand_new_code' }, 'exit status 2'],
  ])('a failed version opens on its result with its error; %s', async (_, payload, shown) => {
    await open((owner) => {
      const job = seedJob(standin, owner, { status: 'failed', builtin_agent: 'tobin', error: 'exit status 2' });
      standin.seed('job_events', [
        { job_id: job.id, kind: 'error', message: 'first', payload: { code: 'no_parts' } },
        { job_id: job.id, kind: 'error', message: 'second', payload },
      ]);
      return job;
    });
    expect(tabs()).toEqual(['result*', 'timeline']);
    await waitFor(() => expect(el('job-error')!.querySelector('p')!.textContent).toBe(shown));
  });

  test('a finished version without any result says so', async () => {
    await open((owner) => seedJob(standin, owner, { status: 'cancelled', builtin_agent: 'tobin' }));
    expect(tabs()).toEqual(['result', 'timeline*']);
    click('job-tab-result');
    expect(document.querySelector<HTMLElement & { header: string }>('ix-empty-state')!.header).toBe('没有执行结果');
  });
});

describe('file tabs', () => {
  test('at most six: a seventh closes the oldest; an open file is selected where it is; closing the active one goes back to the default tab', async () => {
    const { job } = await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', result_summary: 'Done' });
      for (const n of [1, 2, 3, 4, 5, 6, 7]) output(root, `part-${n}.md`, `# Part ${n}`);
      return root;
    });
    await waitFor(() => expect(el(`job-outputs`)!.querySelectorAll('li')).toHaveLength(7));
    const outputs = standin.db.rows('job_artifacts').filter((row) => row.job_id === job.id);
    const key = (n: number) => `view-${outputs[n - 1]!.id}`;
    for (const n of [1, 2, 3, 4, 5, 6]) click(`view-${outputs[n - 1]!.id}`);
    expect(tabs()).toEqual(['result', 'timeline', key(1), key(2), key(3), key(4), key(5), `${key(6)}*`]);
    await waitFor(() => expect(document.querySelector(`#viewer-${outputs[5]!.id} h1`)?.textContent).toBe('Part 6'));

    click(`view-${outputs[6]!.id}`);
    expect(tabs()).toEqual(['result', 'timeline', key(2), key(3), key(4), key(5), key(6), `${key(7)}*`]);
    click(`view-${outputs[2]!.id}`);
    expect(tabs()).toEqual(['result', 'timeline', key(2), `${key(3)}*`, key(4), key(5), key(6), key(7)]);
    expect(el(`job-tab-${key(3)}`)!.title).toBe('part-3.md');

    // A hidden viewer keeps what it showed.
    expect(document.querySelector(`#viewer-${outputs[5]!.id} h1`)?.textContent).toBe('Part 6');
    click(`job-tab-close-${key(3)}`);
    expect(tabs()).toEqual(['result*', 'timeline', key(2), key(4), key(5), key(6), key(7)]);

    expect(el(`job-tab-close-${key(2)}`)!.title).toBe('关闭 part-2.md');
  });

  test('an archive opens in memory: its entries list, and an entry opens in a tab of its own', async () => {
    const zip = zipSync({ 'flats/p1.md': new TextEncoder().encode('# Flat one'), 'readme.md': new TextEncoder().encode('# Read me') });
    const { job } = await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin' });
      output(root, 'pack.zip', zip);
      return root;
    });
    const archive = standin.db.rows('job_artifacts').find((row) => row.job_id === job.id)!.id as string;
    await waitFor(() => expect(el(`browse-${archive}`)).not.toBeNull());
    click(`browse-${archive}`);
    expect(tabs()).toEqual(['result', 'timeline', `browse-${archive}*`]);
    expect(el(`job-panel-browse-${archive}`)!.textContent).toContain('压缩包只在内存中临时打开');
    await waitFor(() => expect(el(`archive-${archive}-view-0`)).not.toBeNull());
    click(`archive-${archive}-view-0`);
    expect(tabs()).toEqual(['result', 'timeline', `browse-${archive}`, `entry-${archive}-0*`]);
    expect(el(`job-tab-entry-${archive}-0`)!.textContent).toBe('p1.md');
    expect(el(`job-tab-entry-${archive}-0`)!.title).toBe('pack.zip › flats/p1.md');
    await waitFor(() => expect(document.querySelector(`#viewer-${archive}-0 h1`)?.textContent).toBe('Flat one'));
  });
});

describe('the side column', () => {
  test('an agent revision lists the root’s inputs and its comment files by comment; the previous version’s files are only counted', async () => {
    const comment = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d';
    await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', options: { notes: 'Use 2 mm' } });
      seedFile(standin, root.id as string, `${root.id}/input/a-bracket.dxf`, { name: 'bracket.dxf' });
      const revision = seedJob(standin, owner, {
        revision_of: root.id,
        revision_no: 1,
        revision_kind: 'agent',
        status: 'running',
        builtin_agent: 'tobin',
        options: { redo: { comments: [{ id: comment, text: 'Bend radius too small\nsee the photo' }] } },
      });
      const id = revision.id as string;
      seedFile(standin, id, `${id}/input/b-pack.json`, { name: '_redo/pack.json' });
      seedFile(standin, id, `${id}/input/c-p1.json`, { name: '_redo/parts/p1.json' });
      seedFile(standin, id, `${id}/input/d-photo.jpg`, { name: `_review/${comment}/photo.jpg` });
      return revision;
    }, '?v=1');
    await waitFor(() => expect(text('job-inputs-redo')).toBe('上一版的文件（2 个）'));
    expect([...el('job-inputs')!.querySelectorAll('.rk-artifact__name')].map((name) => name.textContent)).toEqual(['bracket.dxf', 'photo.jpg']);
    expect(el('job-inputs')!.querySelector('.rk-artifact__note')!.textContent).toBe('意见 1：Bend radius too small');
    expect(el('job-inputs')!.querySelector('.rk-panel__title')!.textContent).toBe('输入文件 (2)');
    expect(text('job-notes')).toContain('Use 2 mm');
    expect(text('job-outputs')).toContain('任务完成后，产出文件会显示在这里');
  });

  test('"Download all" packs the listed outputs into one ZIP named after the task and the version; the hidden ones stay out', async () => {
    const { job } = await open((owner) => {
      const root = seedJob(standin, owner, { title: 'Bracket', status: 'succeeded', builtin_agent: 'tobin' });
      const revision = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin' });
      output(revision, 'pack.json', '{"version":1}');
      output(revision, 'flats/p1.dxf', '0\nEOF');
      output(revision, 'revision.json', '{}');
      return revision;
    });
    await waitFor(() => expect(el('download-all-outputs')).not.toBeNull());
    expect(el('job-outputs')!.querySelector('.rk-panel__title')!.textContent).toBe('产出文件 (2)');
    click('download-all-outputs');
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.name).toBe('Bracket 产出成果-R2.zip');
    const entries = unzipSync(new Uint8Array(await saved[0]!.blob.arrayBuffer()));
    expect(Object.fromEntries(Object.entries(entries).map(([path, bytes]) => [path, new TextDecoder().decode(bytes)]))).toEqual({ 'pack.json': '{"version":1}', 'flats/p1.dxf': '0\nEOF' });
    // One file alone is named as the bundles are: its task's title and the version's number.
    const single = el('job-outputs')!.querySelectorAll<HTMLElement>('ix-button[id^="download-"]:not(#download-all-outputs)');
    act(() => single[single.length - 1]!.click());
    await waitFor(() => expect(saved).toHaveLength(2));
    expect(saved[1]!.name).toBe('Bracket - p1-R2.dxf');
    void job;
  });

  test('one listed output offers no "Download all"; outputs over 1 GB are refused with their own text', async () => {
    await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded' });
      output(root, 'report.md');
      return root;
    });
    await waitFor(() => expect(text('job-outputs')).toContain('report.md'));
    expect(el('download-all-outputs')).toBeNull();

    const { job } = await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded' });
      output(root, 'a.step');
      standin.seed('job_artifacts', { job_id: root.id, kind: 'output', name: 'b.step', storage_path: `${root.id}/output/b.step`, size_bytes: 1_073_741_824 });
      return root;
    });
    await waitFor(() => expect(el('download-all-outputs')).not.toBeNull());
    click('download-all-outputs');
    await waitFor(() => expect(toasts).toEqual([['error', '出错了', '产出文件合计超过 1 GB，请逐个下载。']]));
    expect(saved).toEqual([]);
    void job;
  });
});

describe('reads that fail', () => {
  const failReads = (path: string, times: number) => {
    for (let nth = 1; nth <= times; nth++) standin.faults.failOn({ area: 'rest', method: 'GET', path }, { status: 500, body: { code: 'XX000', message: 'the read broke off' } }, nth);
  };
  afterEach(() => standin.faults.clear());

  test('a failed read of the files says so with a retry in both cards, never that there are none', async () => {
    failReads('job_artifacts', 20);
    await open((owner) => {
      const root = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tavelo' });
      output(root, 'report.md');
      return root;
    });

    await waitFor(() => expect(text('job-outputs-failed')).toContain('出错了'));
    expect(text('job-outputs')).not.toContain('暂无产出');
    expect(text('job-inputs-failed')).toContain('出错了');
    expect(text('job-inputs')).not.toContain('没有输入文件');
    standin.faults.clear();
    click('job-outputs-failed-retry');
    await waitFor(() => expect(text('job-outputs')).toContain('report.md'));
    expect(el('job-inputs-failed')).toBeNull();
  });

  test('a failed read of the events says so on the timeline and below the error', async () => {
    failReads('job_events', 20);
    await open((owner) => seedJob(standin, owner, { status: 'failed', error: 'Exit code 3' }));
    await waitFor(() => expect(text('job-error-events-failed')).toContain('出错了'));
    click('job-tab-timeline');
    await waitFor(() => expect(text('job-events-failed')).toContain('出错了'));
    standin.faults.clear();
    click('job-events-failed-retry');
    await waitFor(() => expect(el('job-events-failed')).toBeNull());
    expect(el('job-error-events-failed')).toBeNull();
  });
});
