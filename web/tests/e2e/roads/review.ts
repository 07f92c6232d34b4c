// Road 6: a review. On road 2's pack a pin goes on the flat of part P-1 and its comment is
// written; two whole-job comments join it; the revision goes through its dialog and the trial's
// worker runs it; the result answers each comment (the pinned one, which asks for another sheet
// thickness, done and the part redone at it; a whole-job one it cannot do, declined), and the
// one the run did not reach (the last of three) is put back among the drafts of the new
// version. R1 keeps the parts no comment changed and counts its totals from its parts. The pack
// road compares the two.
import { expect } from 'vitest';
import type { World } from '../world';
import { openPart } from './pack';

// Road 2 answered the pack's thickness question with 2 mm.
const PIN_COMMENTS = { 'zh-CN': '板厚应为 3 mm，请按 3 mm 重新展开', en: 'The thickness should be 3 mm: unfold it again at 3 mm' } as const;
const WHOLE_COMMENTS = ['Use the same sheet throughout', 'Deburr every edge'];

interface PackFigures {
  parts: { id: string; thickness: number; quantity: number; flat: { mass_kg: number } }[];
  totals: { pieces: number; mass_kg: number };
  stock: { thickness: number; pieces: number }[];
}

const statusesOf = (world: World, css: string) =>
  world.window.run<string[]>('return [...document.querySelectorAll(arguments[0])].map((tag) => tag.getAttribute("data-status"));', css);

export async function reviewRoad(world: World): Promise<void> {
  const { window, standin } = world;
  const PIN_COMMENT = PIN_COMMENTS[world.language];
  const id = world.jobs.get('tobin')!;
  const comments = () => standin.db.rows('job_comments').filter((row) => row.task_id === id);
  await window.go(`/jobs/${id}`);
  await window.find('#pack-overview');
  await window.click('#version-review');
  await window.find('#review-empty');

  // A pin in the middle of P-1's flat: the panel asks for its comment, with the view's snapshot.
  await openPart(world, 'P-1');
  await window.find('#pack-view-flat .rk-dxf__canvas canvas', 60_000);
  await window.gone('#pack-view-flat .rk-viewer__overlay', 60_000);
  await window.click('#pack-view-flat .rk-pin-tool');
  await window.click('#pack-view-flat .rk-dxf__canvas.rk-pin-mode');
  await window.find('#review-anchored-comment img.rk-review-snapshot');
  await (await window.find('#review-anchored-body')).sendKeys(PIN_COMMENT);
  await window.click('#review-anchored-save:not([disabled])');
  await window.gone('#review-anchored-comment');
  await window.find('#pack-view-flat .rk-pin:not(.rk-pin--new)');
  const pinned = await window.until('the pinned comment with its snapshot', async () => comments().find((row) => (row.files as unknown[] | null)?.length === 1));
  expect(pinned).toMatchObject({ job_id: id, body: PIN_COMMENT, anchor: { kind: 'part', target: 'part:P-1', file: 'flats/P-1.dxf', space: 'dxf' } });

  for (const [i, body] of WHOLE_COMMENTS.entries()) {
    await window.click('#review-add-whole');
    await (await window.find('#review-new-body')).sendKeys(body);
    await window.click('#review-new-save:not([disabled])');
    await window.until('the whole-job draft', async () => (await window.count('#review-drafts > li')) === i + 2);
  }

  // The revision through its dialog: it redoes the pinned part and carries the whole-job comments.
  await window.click('#review-submit:not([disabled])');
  await window.textOf('#revision-dialog #revision-parts', 'P-1');
  await window.find('#revision-whole');
  await window.click('#revision-start:not([disabled])');
  await window.gone('#revision-dialog', 30_000);
  await window.find('#version-chip-1[aria-pressed="true"]');
  const r1 = await window.until('the revision to end', async () => {
    const row = standin.db.rows('jobs').find((job) => job.revision_of === id && job.revision_no === 1);
    return ['succeeded', 'failed', 'cancelled'].includes(String(row?.status)) && row;
  }, 90_000);
  expect(r1, String(r1.error)).toMatchObject({ status: 'succeeded', revision_kind: 'agent' });

  // The answers: the pinned comment done, the first whole-job one declined, the last not reached.
  await window.click('#job-tab-result');
  await window.until('the three answers', async () => (await window.count('#revision-comments > li')) === 3, 30_000);
  await window.textOf('#revision-comments > li:nth-child(1) .rk-revision-comments__text', PIN_COMMENT);
  expect(await statusesOf(world, '#revision-comments > li:nth-child(1) [data-status]')).toEqual(['done']);
  expect(await statusesOf(world, '#revision-comments > li:nth-child(2) [data-status]')).toEqual(['declined']);
  // R1 holds what the comment asked for, keeps the parts no comment changed as R0 had them,
  // and counts its totals from the parts it now holds.
  const packOf = (jobId: unknown) => {
    const row = standin.db.rows('job_artifacts').find((artifact) => artifact.job_id === jobId && artifact.name === 'pack.json')!;
    return JSON.parse(standin.storage.get('job-artifacts', String(row.storage_path))!.toString('utf8')) as PackFigures;
  };
  const [r0Pack, r1Pack] = [packOf(id), packOf(r1.id)];
  expect(r1Pack.parts.map((part) => [part.id, part.thickness])).toEqual([['P-1', 3], ['P-2', 2], ['P-3', 2]]);
  expect(r1Pack.parts.slice(1)).toEqual(r0Pack.parts.slice(1));
  const mass = r1Pack.parts.reduce((sum, part) => sum + part.flat.mass_kg * part.quantity, 0);
  expect(r1Pack.totals).toEqual({ pieces: r0Pack.totals.pieces, mass_kg: Number(mass.toFixed(2)) });
  expect(r1Pack.totals.mass_kg).toBeGreaterThan(r0Pack.totals.mass_kg);
  expect(r1Pack.stock.map((entry) => [entry.thickness, entry.pieces])).toEqual([[3, r1Pack.parts[0]!.quantity], [2, r1Pack.parts[1]!.quantity + r1Pack.parts[2]!.quantity]]);
  expect(await statusesOf(world, '#revision-comments > li:nth-child(3) [data-status]')).toContain('not-reached');

  // Put back: the comment not reached is a draft again, on R1.
  await window.click('#revision-put-back:not([disabled])');
  await window.find('#revision-put-back[disabled]');
  await window.textOf('#revision-put-back-said', window.t('review.result.putBackSaid', { count: 1, n: 1 }));
  const drafts = comments().filter((row) => row.submitted_in === null);
  expect(drafts.map((row) => [row.body, row.job_id])).toEqual([[WHOLE_COMMENTS[1], r1.id]]);
}
