// Every screen that shows the bytes of stored files, with their download failing: answered 503
// by storage, or never reached. Each must show the failure with its retry, and nothing that says
// there is nothing or tells what the file holds; once storage answers again, Retry reads the file
// again and shows it. The screens are found from the sources: every module that takes one of the
// stored-bytes reads, or a hook built on them, must have its place in the table below.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { nothingSaid } from '../../tests/nothingSaid';
import { packText, packVersions, samplePack } from '../../tests/packFixture';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { AuthSession, Job, JobArtifact } from '../data/records';

vi.setConfig({ testTimeout: 30_000 });

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// What a file holds is not this sweep's matter: the heavy viewers stand in as markers, the
// archive worker as a list of one entry per line of the archive's text.
const marker = (props: { id?: string }) => <div className="sweep-stub" id={props.id} />;
vi.mock('../viewers/dxf/DrawingCompareView', () => ({ DrawingCompareView: marker }));
vi.mock('../viewers/step/StepCompareView', () => ({ StepCompareView: marker }));
vi.mock('../viewers/dxf/DxfDrawingViewer', () => ({ DxfDrawingViewer: marker }));
vi.mock('../viewers/step/StepViewer', () => ({ StepViewer: marker }));
vi.mock('../data/archives', async (original) => {
  const archives = await original<typeof import('../data/archives')>();
  const lines = (bytes: Uint8Array) => new TextDecoder().decode(bytes).split('\n');
  return {
    ...archives,
    listArchive: async (bytes: Uint8Array) => lines(bytes).map((path, index) => ({ index, path, size: path.length })),
    extractArchiveEntry: async (bytes: Uint8Array, entry: { index: number }) => new TextEncoder().encode(`inside: ${lines(bytes)[entry.index]}`),
  };
});
// The quotation engine is not started: the reads of the files come before it.
vi.mock('../quote/useQuoteEngine', () => ({ useQuoteEngine: () => null }));

const backend = await jobsBackend();
const { standin, backendClient } = backend;
const { sessionAtom } = await import('../state/session');
const { translator } = await import('../i18n/translator');
const { ArchiveBrowser } = await import('../jobs/ArchiveBrowser');
const { ArtifactViewer, ArchiveEntryViewer } = await import('../viewers/ArtifactViewer');
const { ProcessCardView } = await import('../pack/ProcessCardView');
const { PackViewCompare } = await import('../pack/PackCompareViews');
const { PackTextCompare } = await import('../pack/PackTextCompare');
const { readPackVersion } = await import('../pack/packChain');
const { outputsByName } = await import('../pack/visibleOutputs');
const { PACK_COMPANIONS } = await import('../pack/packFiles');
const { default: PackTab } = await import('../pack/PackTab');
const { default: PackCompareView } = await import('../pack/PackCompareView');
const { default: QuotationCompareView } = await import('../quote/compare/QuotationCompareView');
const { default: QuotationEditor } = await import('../quote/editor/QuotationEditor');
const { default: RevisionResult } = await import('../review/RevisionResult');
const { default: ReviewPanel } = await import('../review/ReviewPanel');

afterAll(() => backendClient.removeAllChannels());

// ---- finding the places ---------------------------------------------------------------------

const SRC = join(import.meta.dirname, '..');
const sources = (dir: string): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [relative(SRC, path)] : [];
  });

/** The names a module imports as values (type-only imports are left out). */
function importedNames(text: string): string[] {
  return [...text.matchAll(/^import\s+(type\s+)?\{([^}]*)\}\s*from\s*['"][^'"]+['"]/gm)].flatMap(([, typeOnly, names]) =>
    typeOnly ? [] : names!.split(',').map((name) => name.trim()).filter((name) => name !== '' && !name.startsWith('type ')).map((name) => name.split(/\s+as\s+/)[0]!),
  );
}

/**
 * Each module that takes a stored-bytes read: a screen (`cases`, rendered with the read failing),
 * a hook that hands the read on (`passes`: the names its users take, whose users are found in
 * turn), or an action whose failure is told where the user asked for it (`action`).
 */
interface Place {
  passes?: readonly string[];
  action?: string;
  cases?: readonly Case[];
}

interface Case {
  name: string;
  /** Seeds what the screen reads and renders it. */
  show: () => Promise<void>;
  /** The id of the failure the screen shows. */
  failed: string;
  /** What the screen shows once the file is read. */
  content: string;
  /** What the screen truly says of reads that did not fail (its drafts, say, when there are none). */
  answered?: readonly string[];
}

const PLACES: Readonly<Record<string, Place>> = {
  'jobs/ArchiveBrowser.tsx': { cases: [{ name: 'the archive browser', show: () => mount(<ArchiveBrowser artifact={stored('parts.zip', 'a.txt\nb.dxf')} id="ab" onView={() => undefined} />), failed: 'ab', content: '.rk-archive__summary' }] },
  'viewers/ArtifactViewer.tsx': {
    cases: [
      { name: 'a file in its viewer', show: () => mount(<ArtifactViewer artifact={stored('notes.txt', 'line one')} id="av" />), failed: 'av', content: '#av .rk-text-row' },
      {
        name: 'a file inside an archive',
        show: () => mount(<ArchiveEntryViewer artifact={stored('parts.zip', 'a.txt')} entry={{ index: 0, path: 'a.txt', size: 5 }} id="aev" />),
        failed: 'aev',
        content: '#aev .rk-text-row',
      },
    ],
  },
  'pack/ProcessCardView.tsx': {
    cases: [
      {
        name: 'the process card',
        show: () => mount(<ProcessCardView cards={stored('process-cards.html', '<section class="tb-card"><span class="tb-id">P-1</span><p>Card</p></section>')} partId="P-1" position={0} packIds={new Set(['P-1'])} />),
        failed: 'pack-card-failed',
        content: '.rk-pack-card__wrap',
      },
    ],
  },
  'pack/PackCompareViews.tsx': { cases: [{ name: 'a view compared', show: () => comparedSides((left, right) => <PackViewCompare kind="drawing" left={left} right={right} others={{ left: null, right: null }} />), failed: 'cmp-drawing-failed', content: '#cmp-drawing' }] },
  'pack/PackTextCompare.tsx': {
    passes: ['useTextFile'],
    cases: [{ name: 'the texts compared', show: () => comparedSides((left, right) => <PackTextCompare id="P-1" left={left} right={right} others={{ left: null, right: null }} />), failed: 'cmp-text-description-left-failed', content: '#cmp-text-description .rk-cmp-text' }],
  },
  'pack/usePack.ts': { passes: ['usePack'] },
  'pack/usePackMarks.ts': { passes: ['usePackMarks'] },
  'pack/useFlatSameness.ts': { passes: ['useFlatSameness'] },
  'pack/usePackComparison.ts': { passes: ['usePackComparison'] },
  'pack/PackTab.tsx': { cases: [{ name: 'the pack tab', show: packTab, failed: 'pack-read-failed', content: '#pack-checked' }] },
  'pack/PackCompareView.tsx': { cases: [{ name: 'the pack compare', show: packCompare, failed: 'compare-failed', content: '#cmp-overview, .rk-pack-row, [data-part]' }] },
  'quote/compare/useQuotationFiles.ts': { passes: ['useQuotationFiles'] },
  // Without the engine the compare and the editor wait for it once their files are read.
  'quote/compare/QuotationCompareView.tsx': { cases: [{ name: 'the quotation compare', show: quotationCompare, failed: 'compare-failed', content: '#cmp-doc-client .rk-cmp-doc__wait' }] },
  'quote/editor/QuotationEditor.tsx': { cases: [{ name: 'the quotation editor', show: quotationEditor, failed: 'quote-editor-failed', content: '.rk-qe-loading' }] },
  'review/revisionReportQuery.ts': { passes: ['useRevisionReport', 'useRevisionReports', 'revisionReportQuery'] },
  'review/RevisionResult.tsx': { cases: [{ name: 'the revision result', show: () => revision((task, versions, r1) => <RevisionResult task={task} versions={versions} shown={r1} />), failed: 'revision-unread', content: '#revision-comments' }] },
  'review/ReviewPanel.tsx': {
    cases: [
      {
        name: 'the replies in the review panel',
        show: () => revision((task, versions, r1) => <ReviewPanel task={task} versions={versions} shown={r1} onClose={() => undefined} onSubmit={() => undefined} onAskedDone={() => undefined} />, true),
        failed: 'review-replies-failed',
        content: '#review-submitted .rk-answer',
        // The comment was submitted: there are no drafts.
        answered: ['review.empty', 'zero count: (0)'],
      },
    ],
  },
  'jobs/outputBundle.ts': { action: 'downloads to disk on a click; a failure is an error toast beside the button' },
  'review/comments.ts': { action: "downloads a comment's file on a click; a failure is an error toast" },
};

const STORED_BYTES = 'data/storedBytes.ts';

/** The modules that take a stored-bytes read, following the hooks that hand one on. */
function readersOf(): string[] {
  const text = new Map(sources(SRC).map((path) => [path, readFileSync(join(SRC, path), 'utf8')]));
  const exported = [...text.get(STORED_BYTES)!.matchAll(/^export (?:async )?function (\w+)/gm)].map(([, name]) => name!);
  const names = new Set(exported);
  const found = new Set<string>();
  for (let grown = true; grown; ) {
    grown = false;
    for (const [path, source] of text) {
      if (path === STORED_BYTES || found.has(path) || !importedNames(source).some((name) => names.has(name))) continue;
      found.add(path);
      grown = true;
      for (const name of PLACES[path]?.passes ?? []) names.add(name);
    }
  }
  return [...found].sort();
}

test('every module that takes a stored-bytes read has its place in the table', () => {
  expect(readersOf()).toEqual(Object.keys(PLACES).sort());
});

// ---- the screens ----------------------------------------------------------------------------

const failing = {
  503: () => new Response(JSON.stringify({ statusCode: '503', error: 'Service Unavailable', message: 'storage is unavailable' }), { status: 503, headers: { 'content-type': 'application/json' } }),
  unreachable: () => Promise.reject(new TypeError('fetch failed')),
} as const;
type Outage = keyof typeof failing;

// The texts that tell what a file holds, which a failed download cannot know, and the failure
// texts of a file that cannot be shown.
const CONTENT_TEXTS = ['pack.cardMissing', 'pack.unreadable', 'compare.packNoData', 'review.result.unreadable', 'viewer.failed', 'archive.failed', 'quoteEditor.failed'];

const storage = { outage: null as Outage | null, asked: 0 };
beforeEach(async () => {
  storage.outage = null;
  storage.asked = 0;
  const passOn = globalThis.fetch;
  vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    if (!new URL(url).pathname.startsWith('/storage/')) return passOn(input, init);
    storage.asked += 1;
    return storage.outage ? Promise.resolve().then(failing[storage.outage]) : passOn(input, init);
  });
  await translator.changeLanguage('en');
  owner = await signInUser(backend);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let owner = '';
let files = 0;
const fields = { status: 'succeeded', builtin_agent: 'tobin', title: 'Frame' };

/** A stored output of `job` (a fresh job when none is given). */
function stored(name: string, text: string, job: Row = seedJob(standin, owner, fields)): JobArtifact {
  const path = `${job.id}/output/${++files}/${name}`;
  standin.storage.put('job-artifacts', path, text);
  return standin.seed('job_artifacts', { job_id: job.id, kind: 'output', name, storage_path: path, size_bytes: text.length })[0] as unknown as JobArtifact;
}

async function mount(element: ReactNode): Promise<void> {
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const router = createMemoryRouter([{ path: '/jobs/:id', element }], { initialEntries: ['/jobs/x'] });
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
}

const asJob = (row: Row) => row as unknown as Job;

/** Two versions of one pack, each with a drawing, the process cards and a description file of P-1. */
function comparedSides(view: (left: import('../pack/compareSides').SheetSide, right: import('../pack/compareSides').SheetSide) => ReactNode): Promise<void> {
  const pack = samplePack();
  pack.parts[0].files = { ...pack.parts[0].files, drawing: 'drawings/P-1.dxf', description: 'parts/P-1.json' };
  const side = (revision: number) => {
    const job = seedJob(standin, owner, { ...fields, revision_no: revision });
    const outputs = [
      stored('drawings/P-1.dxf', '0\nEOF', job),
      stored('parts/P-1.json', `{"revision": ${revision}}`, job),
      stored(PACK_COMPANIONS.processCards[0], `<section class="tb-card"><span class="tb-id">P-1</span><p>Card ${revision}</p></section>`, job),
    ];
    const read = readPackVersion(new TextEncoder().encode(packText(pack)))!;
    return { version: { job: asJob(job), pack: read.pack, text: read.text, notes: read.notes, byName: outputsByName(outputs) }, part: read.pack.parts[0]!, index: 0 };
  };
  return mount(view(side(1), side(2)));
}

async function packTab(): Promise<void> {
  const task = seedJob(standin, owner, fields);
  const job = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 2, base_job_id: task.id });
  const outputs = [stored('pack.json', packText(samplePack()), job)];
  await mount(<PackTab task={asJob(task)} versions={[asJob(job)]} job={asJob(job)} outputs={outputs} loading={false} onOpenFile={() => undefined} onShowResult={() => undefined} />);
}

async function packCompare(): Promise<void> {
  const files = packVersions();
  const task = seedJob(standin, owner, fields);
  const r1 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 1, revision_kind: 'manual', base_job_id: task.id });
  for (const [job, outputs] of [
    [task, files.r0],
    [r1, files.r1],
  ] as const)
    for (const [name, text] of Object.entries(outputs)) stored(name, text, job);
  await mount(<PackCompareView task={asJob(task)} versions={[asJob(r1)]} first={asJob(r1)} second={asJob(task)} showing="newer" onPick={() => undefined} onSwap={() => undefined} />);
}

function quotationOutputs(job: Row): JobArtifact {
  stored('quotation.html', '<p>client</p>', job);
  stored('cost-breakdown.html', '<p>internal</p>', job);
  return stored('quotation.json', '{}', job);
}

async function quotationCompare(): Promise<void> {
  const quote = { ...fields, builtin_agent: 'quote' };
  const task = seedJob(standin, owner, quote);
  const r1 = seedJob(standin, owner, { ...quote, revision_of: task.id, revision_no: 1, revision_kind: 'manual', base_job_id: task.id });
  quotationOutputs(task);
  quotationOutputs(r1);
  await mount(<QuotationCompareView task={asJob(task)} versions={[asJob(r1)]} first={asJob(r1)} second={asJob(task)} showing="newer" onPick={() => undefined} onSwap={() => undefined} />);
}

async function quotationEditor(): Promise<void> {
  const task = seedJob(standin, owner, { ...fields, builtin_agent: 'quote' });
  await mount(<QuotationEditor job={asJob(task)} task={asJob(task)} versions={[]} data={quotationOutputs(task)} onDone={() => undefined} />);
}

/** An agent revision R1 with its report replying to one comment; `submitted` seeds that comment as submitted in R1. */
async function revision(view: (task: Job, versions: Job[], r1: Job) => ReactNode, submitted = false): Promise<void> {
  const task = seedJob(standin, owner, { ...fields, last_revision_no: 1, options: { locale: 'en' } });
  const r1 = seedJob(standin, owner, { ...fields, revision_of: task.id, revision_no: 1, revision_kind: 'agent', options: { locale: 'en', redo: { comments: [{ id: 'c1', text: 'Bend', target: null }] } } });
  const comment = submitted ? standin.seed('job_comments', { task_id: task.id, job_id: task.id, body: 'Bend', anchor: null, submitted_in: r1.id })[0]!.id : 'c1';
  stored('revision.json', JSON.stringify({ replies: [{ comment, status: 'done', text: 'Bent as asked' }] }), r1);
  await mount(view(asJob(task), [asJob(r1)], asJob(r1)));
}

const CASES = Object.entries(PLACES).flatMap(([module, place]) => (place.cases ?? []).map((entry) => ({ module, ...entry })));

describe.each(Object.keys(failing) as Outage[])('the download answered %s', (outage) => {
  test.each(CASES)('$name ($module) shows the failure with a retry, and the file once Retry reads it', async ({ show, failed, content, answered = [] }) => {
    storage.outage = outage;
    await show();
    await waitFor(() => expect(document.querySelector(`#${failed}.rk-read-failed #${failed}-retry`)).not.toBeNull());
    if (outage === 'unreachable') expect(document.getElementById(failed)!.textContent).toMatch(/Cannot reach the server/);
    expect(nothingSaid(CONTENT_TEXTS).filter((said) => !answered.includes(said))).toEqual([]);

    storage.outage = null;
    const asked = storage.asked;
    await act(async () => document.getElementById(`${failed}-retry`)!.click());
    await waitFor(() => expect(storage.asked).toBeGreaterThan(asked));
    await waitFor(() => expect(document.querySelector(content)).not.toBeNull());
    expect(document.querySelector(`#${failed}.rk-read-failed`)).toBeNull();
  });
});
