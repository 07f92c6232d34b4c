// A job page that is left gives its page back: once the job list shows, no detached shadow root
// of the kit's components (nor of anything else) is kept alive, whichever viewers the page drew.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { seedLeavingPages, type LeavingPagesTasks } from '../leavingPagesSeed';
import { PLATE_WITH_HOLE } from '../stepFixtures';
import { readHeap } from './heapSnapshot';
import { appWithStandin, openSignedIn } from './standinRoute';

let tasks: LeavingPagesTasks;
const app = appWithStandin((standin) => {
  const owner = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  tasks = seedLeavingPages(standin, owner, { model: PLATE_WITH_HOLE, lines: 4 });
}, { webgl: true });

async function openViewer(page: Page, name: string, ready: (viewer: string) => string): Promise<void> {
  const id = tasks.model.files.get(name)!;
  const viewer = `#viewer-${id}`;
  await page.locator(`#view-${id}`).click();
  await page.locator(ready(viewer)).waitFor({ timeout: 60_000 });
}

const PAGES: [string, (page: Page) => Promise<void>][] = [
  [
    'a STEP model and a DXF drawing in their viewer tabs',
    async (page) => {
      await page.goto(`${app.url}#/jobs/${tasks.model.id}`);
      await openViewer(page, 'plate.step', (viewer) => `${viewer} .rk-viewer__info`);
      await openViewer(page, 'plate.dxf', (viewer) => `${viewer}-layers`);
    },
  ],
  [
    "a pack's overview and one part with its flat pattern",
    async (page) => {
      await page.goto(`${app.url}#/jobs/${tasks.pack.id}`);
      await page.locator('tr[data-part="P-1"]').click();
      await page.locator('#pack-part canvas').first().waitFor({ timeout: 60_000 });
    },
  ],
];

test.each(PAGES)('a left job page with %s keeps no detached roots', async (_, visit) => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await visit(page);
    await page.locator('#menu-jobs').click();
    await page.locator('.rk-table tbody tr[id^="job-row-"]').first().waitFor();
    const heap = await readHeap(page);
    expect(Object.fromEntries([...heap.detached].filter(([name]) => /ShadowRoot|document-fragment/.test(name)))).toEqual({});
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 120_000);
