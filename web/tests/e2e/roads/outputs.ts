// Road 3: outputs. A task run by a worker of its own that leaves one output of each kind the
// viewers show (HTML, Markdown, picture, archive, STEP model, DXF drawing); each opens in its
// viewer, and a hostile drawing ends with the viewer's failure while the window goes on; one
// file and then "Download all" land in the Downloads folder as they were sent, each file under
// its job's name, one whose name is longer than a file name can hold cut to 255 bytes.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { unzipSync, zipSync } from 'fflate';
import { expect } from 'vitest';
import { SimulatedJobWorker, type JobScriptStep } from '../../../standin/simulatedJobWorker';
import { SimulatedWorker } from '../../../standin/simulatedWorker';
import { png } from '../../browser/pngImage';
import { circle, dxfBytes, line } from '../../dxfWriter';
import { BOX, stepBytes } from '../../stepFixtures';
import type { World } from '../world';
import { USER } from './account';
import { newJob } from './jobs';

const FILES_WORKER_ID = '7a1a0000-0000-4000-8000-0000000000e2';
const encode = (text: string) => new TextEncoder().encode(text);

const OUTPUTS: Record<string, Uint8Array> = {
  'report.html': encode('<!doctype html><html><body><h1>Bracket report</h1><p>Two plates.</p></body></html>'),
  'notes.md': encode('# Cut notes\n\n- 2 plates of **3 mm**\n'),
  'preview.png': png(120, 80),
  'flats.zip': zipSync({ 'p1.md': encode('# Flat one\n'), 'p2.md': encode('# Flat two\n') }),
  'box.step': stepBytes(BOX),
  'outline.dxf': dxfBytes({ entities: [line('0', [0, 0], [80, 0]), line('0', [80, 0], [80, 40]), circle('0', [20, 20], 6)] }),
  // 71 bytes that once took the window's web process to 17.9 GB: an arc ending at 1e308 degrees.
  'hostile.dxf': encode(['0', 'SECTION', '2', 'ENTITIES', '0', 'ARC', '10', '0', '20', '0', '40', '1', '50', '0', '51', '1e308', '0', 'ENDSEC', '0', 'EOF', ''].join('\n')),
  // 123 characters, 363 bytes: more than a Linux file name holds.
  [`${'报价单'.repeat(40)}.md`]: encode('# 报价单\n'),
};
const LONG_NAME = `${'报价单'.repeat(40)}.md`;

const SCRIPT: JobScriptStep[] = [
  { kind: 'event', event: 'progress', message: 'Writing the files' },
  ...Object.entries(OUTPUTS).map(([name, bytes]): JobScriptStep => ({ kind: 'output', name, bytes })),
  { kind: 'succeed', summary: 'Eight files written.' },
];

/** A worker of the user's own beside the trial's, which runs only the jobs sent to it. */
function startFilesWorker(world: World): () => void {
  const { db } = world.standin;
  SimulatedWorker.enrol(world.standin, FILES_WORKER_ID, { name: 'e2e-files', ownerName: USER.name, builtinAgents: [] });
  // The new-job page offers only the user's own workers.
  const owner = db.find('profiles', 'display_name', USER.name)!;
  db.update('workers', db.find('workers', 'id', FILES_WORKER_ID)!, { owner_id: owner.id });
  const jobs = new SimulatedJobWorker(world.standin, { workerId: FILES_WORKER_ID, script: SCRIPT, stepMs: 200 });
  return jobs.start(200);
}

const outputId = (world: World, jobId: string, name: string) =>
  String(world.standin.db.rows('job_artifacts').find((row) => row.job_id === jobId && row.kind === 'output' && row.name === name)!.id);

export async function outputsRoad(world: World): Promise<void> {
  const { window } = world;
  const stop = startFilesWorker(world);
  try {
    await window.click('#menu-new-job');
    await window.click('#agent-tile-custom');
    await window.type('new-job-instructions', 'Write one file of each kind.');
    await window.choose('new-job-worker', FILES_WORKER_ID);
    const id = await newJob(world, { agent: 'custom', title: 'E2E files', files: [], chosen: true });
    world.jobs.set('files', id);
    await window.until('the job to end', async () => world.standin.db.find('jobs', 'id', id)?.status === 'succeeded', 30_000);
    await window.click('#job-tab-result');
    await window.until('the outputs', async () => (await window.count('#job-outputs .rk-artifact__name')) === Object.keys(OUTPUTS).length);

    const ids = Object.fromEntries(Object.keys(OUTPUTS).map((name) => [name, outputId(world, id, name)]));
    await window.click(`#view-${ids['report.html']}`);
    await window.until('the report', async () => (await window.deepText(`#viewer-${ids['report.html']}`)).includes('Bracket report'));
    await window.click(`#view-${ids['notes.md']}`);
    await window.until('the notes', async () => (await window.deepText(`#viewer-${ids['notes.md']}`)).includes('Cut notes'));
    await window.click(`#view-${ids['preview.png']}`);
    const size = await window.until('the picture', () => window.run<number[] | null>('const img = document.querySelector(arguments[0]); return img && img.naturalWidth ? [img.naturalWidth, img.naturalHeight] : null;', `#viewer-${ids['preview.png']} img`));
    expect(size).toEqual([120, 80]);
    await window.click(`#browse-${ids['flats.zip']}`);
    await window.click(`#archive-${ids['flats.zip']}-view-1`);
    await window.until('the archive entry', async () => (await window.deepText(`#viewer-${ids['flats.zip']}-1`)).includes('Flat two'));
    await window.click(`#view-${ids['box.step']}`);
    await window.find(`#viewer-${ids['box.step']} .rk-viewer__info`, 60_000);
    await window.click(`#view-${ids['outline.dxf']}`);
    await window.find(`#viewer-${ids['outline.dxf']} .rk-dxf__canvas canvas`, 60_000);
    await window.gone(`#viewer-${ids['outline.dxf']} .rk-viewer__overlay`, 60_000);
    await window.click(`#view-${ids['hostile.dxf']}`);
    // The worker says why, the page says it in the window's language, the value as the file writes it.
    const refusal = window.t('viewer.failed', { message: window.t('viewer.dxf.valueBeyond', { type: 'ARC', line: 16, group: 51, value: '1e308' }) });
    await window.until('the hostile drawing refused', async () => (await window.deepText(`#viewer-${ids['hostile.dxf']}`)).includes(refusal), 10_000);

    // One file, then all of them in one archive, into the Downloads folder.
    await window.click(`#download-${ids['notes.md']}`);
    await window.until('notes.md on disk', async () => readdirSync(world.downloads).includes('E2E files - notes.md'));
    expect(readFileSync(join(world.downloads, 'E2E files - notes.md'))).toEqual(Buffer.from(OUTPUTS['notes.md']!));
    await window.click(`#download-${ids[LONG_NAME]}`);
    const long = await window.until('the long name on disk', async () => readdirSync(world.downloads).find((name) => name.startsWith('E2E files - 报价单')));
    expect(Buffer.byteLength(long)).toBeLessThanOrEqual(255);
    expect(long.endsWith('.md')).toBe(true);
    expect(readFileSync(join(world.downloads, long))).toEqual(Buffer.from(OUTPUTS[LONG_NAME]!));
    await window.click('#download-all-outputs');
    const bundle = await window.until('the archive of all outputs on disk', async () => readdirSync(world.downloads).find((name) => name.endsWith('.zip')));
    const entries = await window.until('the whole archive', async () => {
      try {
        return unzipSync(new Uint8Array(readFileSync(join(world.downloads, bundle))));
      } catch {
        return undefined; // still being written
      }
    });
    expect(Object.keys(entries).sort()).toEqual(Object.keys(OUTPUTS).sort());
    for (const [name, bytes] of Object.entries(OUTPUTS)) expect(Buffer.from(entries[name]!).equals(Buffer.from(bytes)), name).toBe(true);
  } finally {
    stop();
  }
}
