// Road 2: jobs. A job of each built-in agent with its input files, submitted; the timeline grows
// live while the trial's worker runs it; its question answered; each ends with its outputs.
import { expect } from 'vitest';
import type { World } from '../world';

interface AgentJob {
  agent: string;
  files: (keyof World['inputs'])[];
  /** The question the agent asks (its id), answered with its second option. */
  asks?: string;
}

const AGENT_JOBS: AgentJob[] = [
  { agent: 'tavelo', files: ['drawing', 'model'], asks: 'material' },
  { agent: 'tobin', files: ['model', 'drawing'], asks: 'thickness' },
  { agent: 'fennick', files: ['drawing'] },
  { agent: 'data-import', files: ['priceList'] },
];

/** The job page's id once the program went there. */
async function openedJob(world: World): Promise<string> {
  return world.window.until('the new job page', async () => /#\/jobs\/([0-9a-f-]{36})$/.exec(await world.window.driver.getCurrentUrl())?.[1]);
}

/**
 * Makes a job on the new-job page and answers its id: the agent's tile, the files, the title,
 * submitted. `chosen`: the page is open with the agent and the options set already.
 */
export async function newJob(world: World, { agent, title, files, chosen = false }: { agent: string; title: string; files: string[]; chosen?: boolean }): Promise<string> {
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
  await window.find('#new-job-submit-btn:not([disabled])');
  await window.click('#new-job-submit-btn');
  return openedJob(world);
}

const timelineEntries = (world: World) => world.window.count('.rk-timeline .rk-tl');

export async function jobsRoad(world: World): Promise<void> {
  const { window, standin } = world;
  for (const { agent, files, asks } of AGENT_JOBS) {
    const id = await newJob(world, { agent, title: `E2E ${agent}`, files: files.map((file) => world.inputs[file]) });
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
    // The result opens by itself, but a pack's own view comes first.
    await window.click('#job-tab-result');
    await window.until('the outputs', async () => (await window.count('#job-outputs .rk-artifact__name')) > 0);
  }
}
