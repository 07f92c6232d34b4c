// Road 2: jobs. A job of each built-in agent with its input files and notes, submitted; the
// timeline grows live while the trial's worker runs it; its question answered; each ends with
// its outputs, which hold what the notes and the answer asked for.
import { expect } from 'vitest';
import { LISTED_PER_KG } from '../inputs';
import type { World } from '../world';

interface AgentJob {
  agent: string;
  files: (keyof World['inputs'])[];
  /** The question the agent asks (its id), answered with its second option. */
  asks?: string;
  /** The job's notes in the run's language, and what the outputs then hold. */
  notes?: { 'zh-CN': string; en: string };
  holds?: (world: World, id: string) => void;
}

/** The parsed JSON output of a job. */
function jsonOutput(world: World, id: string, name: string): unknown {
  const row = world.standin.db.rows('job_artifacts').find((artifact) => artifact.job_id === id && artifact.kind === 'output' && artifact.name === name)!;
  return JSON.parse(world.standin.storage.get('job-artifacts', String(row.storage_path))!.toString('utf8'));
}

const AGENT_JOBS: AgentJob[] = [
  {
    agent: 'tavelo',
    files: ['drawing', 'model'],
    asks: 'material',
    notes: { 'zh-CN': '板厚 2 mm，每项 10 件', en: '2 mm sheet, 10 pcs of each' },
    // The notes' thickness and quantity; the answer's material (the second, carbon steel Q235 2 mm).
    holds: (world, id) => {
      const quote = jsonOutput(world, id, 'quotation.json') as { draft: { items: { quantity: number; sheet_parts: { material: string; thickness_mm: number }[] }[] } };
      for (const item of quote.draft.items) expect([item.quantity, item.sheet_parts[0]!.material, item.sheet_parts[0]!.thickness_mm]).toEqual([10, 'Q235', 2]);
    },
  },
  {
    agent: 'tobin',
    files: ['model', 'drawing', 'lid', 'cover'],
    asks: 'thickness',
    notes: { 'zh-CN': 'Q235，每件 4 个', en: 'Q235, 4 pcs each' },
    // A part per drawing (the model is the bracket's), nothing else; the notes' grade and
    // quantity, the answer's thickness (the second, 2 mm), the sizes the drawings measure.
    holds: (world, id) => {
      const pack = jsonOutput(world, id, 'pack.json') as { parts: { id: string; name: string; material: string; thickness: number; quantity: number; sources: { field: string; source: string }[] }[]; others: unknown[] };
      expect(pack.parts.map((part) => [part.id, part.name])).toEqual([['P-1', 'bracket'], ['P-2', 'lid'], ['P-3', 'cover']]);
      expect(pack.others).toEqual([]);
      for (const part of pack.parts) {
        expect([part.material, part.thickness, part.quantity]).toEqual(['Q235', 2, 4]);
        expect(part.sources.map((source) => [source.field, source.source])).toEqual([['material', 'notes'], ['thickness', 'answer'], ['quantity', 'notes'], ['size', 'dxf']]);
      }
    },
  },
  { agent: 'fennick', files: ['drawing'] },
  {
    agent: 'data-import',
    files: ['priceList', 'tabList', 'tonneList'],
    // Each list's prices per kg, the tab-separated one's decimal points and the one per tonne's unit read.
    holds: (world, id) => {
      const suggested = world.standin.db.rows('org_suggestions').filter((row) => row.job_id === id);
      const perKg = Object.fromEntries(suggested.map((row) => [String(row.key), (row.item as { price_per_kg: number }).price_per_kg]));
      expect(perKg).toEqual({ Q235: 6.2, SUS304: 21.5, ...LISTED_PER_KG });
    },
  },
];

/** The job page's id once the program went there. */
async function openedJob(world: World): Promise<string> {
  return world.window.until('the new job page', async () => /#\/jobs\/([0-9a-f-]{36})$/.exec(await world.window.driver.getCurrentUrl())?.[1]);
}

/**
 * Makes a job on the new-job page and answers its id: the agent's tile, the files, the title,
 * submitted. `chosen`: the page is open with the agent and the options set already.
 */
export async function newJob(world: World, { agent, title, files, notes, chosen = false }: { agent: string; title: string; files: string[]; notes?: string; chosen?: boolean }): Promise<string> {
  const { window } = world;
  if (!chosen) {
    await window.click('#menu-new-job');
    await window.click(`#agent-tile-${agent}`);
  }
  await window.find(`#agent-tile-${agent}[aria-pressed="true"]`);
  if (files.length > 0) {
    const chooser = await window.inner('#new-job-artifacts', 'input[type="file"]');
    await chooser.sendKeys(files.join('\n'));
    await window.until('the chosen files', async () => (await window.count('.rk-file-list .rk-file')) === files.length);
  }
  await window.type('new-job-title', title);
  if (notes !== undefined) await window.type('new-job-notes', notes);
  await window.find('#new-job-submit-btn:not([disabled])');
  await window.click('#new-job-submit-btn');
  return openedJob(world);
}

const timelineEntries = (world: World) => world.window.count('.rk-timeline .rk-tl');

export async function jobsRoad(world: World): Promise<void> {
  const { window, standin } = world;
  for (const { agent, files, asks, notes, holds } of AGENT_JOBS) {
    const id = await newJob(world, { agent, title: `E2E ${agent}`, files: files.map((file) => world.inputs[file]), notes: notes?.[world.language] });
    world.jobs.set(agent, id);

    // Live: the timeline grows while the job runs, without a reload.
    await window.find('#job-tab-timeline[aria-selected="true"]');
    await window.find('#job-live');
    const first = await window.until('the first timeline entries', async () => (await timelineEntries(world)) || undefined);
    await window.until('the timeline to grow', async () => (await timelineEntries(world)) > first);

    if (asks) {
      await window.click(`#job-question-${asks}-option-1`);
      await window.click('#job-questions-submit');
      await window.gone('#job-questions');
      expect(standin.db.rows('job_questions').find((row) => row.job_id === id)).toMatchObject({ status: 'answered', answers: [{ id: asks, choice: 1 }] });
    }

    const ended = await window.until('the job to end', async () => {
      const job = standin.db.find('jobs', 'id', id);
      return ['succeeded', 'failed', 'cancelled'].includes(String(job?.status)) && job;
    }, 60_000);
    expect(ended, String(ended.error)).toMatchObject({ status: 'succeeded' });
    holds?.(world, id);
    // The result opens by itself, but a pack's own view comes first.
    await window.click('#job-tab-result');
    await window.until('the outputs', async () => (await window.count('#job-outputs .rk-artifact__name')) > 0);
  }
}
