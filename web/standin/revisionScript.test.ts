// The simulated worker answering an agent revision: it reads what the revision handed over,
// writes the pack again with the redone parts marked, and reports on every comment.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { revisionScope } from '../src/pack';
import type { Row } from './db';
import { revisionScript } from './revisionScript';
import { startStandin, type Standin } from './server';
import { SimulatedJobWorker } from './simulatedJobWorker';

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const BUCKET = 'job-artifacts';
const OWNER = '00000000-0000-4000-8000-00000000a001';
const PACK = { version: 1, locale: 'en', parts: [{ id: 'P-1', summary: ['Flat part'] }, { id: 'P-2', summary: [] }], others: [] };

/** A queued R2 of a pack task carrying three comments (the first with a snapshot) and two parts. */
function queuedRevision(locale: 'en' | 'zh-CN', handed: Record<string, string | null>) {
  const root = standin.seed('jobs', { owner_id: OWNER, title: 'Bracket', status: 'succeeded', builtin_agent: 'tobin' })[0]!;
  const ids = [crypto.randomUUID(), crypto.randomUUID(), crypto.randomUUID()];
  const redo = {
    base_job: root.id,
    comments: [
      { id: ids[0], text: 'Bend radius too small', target: 'part:P-1', where: { locator: 'Part P-1' }, files: [`_review/${ids[0]}/snapshot.png`] },
      { id: ids[1], text: 'Use 2 mm', target: null, where: { locator: 'Whole job' }, files: [] },
      { id: ids[2], text: 'Hole too close', target: 'part:P-2', where: { locator: 'Part P-2' }, files: [] },
    ],
    files: Object.keys(handed),
    parts: [{ id: 'P-1', note: '…' }, { id: 'P-2', note: '…' }],
  };
  const version = standin.seed('jobs', { owner_id: OWNER, title: 'Bracket', status: 'queued', builtin_agent: 'tobin', revision_of: root.id, revision_no: 2, revision_kind: 'agent', base_job_id: root.id, options: { locale, redo } })[0]!;
  for (const [name, bytes] of Object.entries(handed)) {
    const path = `${String(version.id)}/input/${crypto.randomUUID()}`;
    if (bytes !== null) standin.storage.put(BUCKET, path, bytes);
    standin.seed('job_artifacts', { job_id: version.id, kind: 'input', name, storage_path: path });
  }
  return { version, ids };
}

const outputs = (job: Row) => new Map(standin.db.rows('job_artifacts').filter((row) => row.job_id === job.id && row.kind === 'output').map((row) => [String(row.name), standin.storage.get(BUCKET, String(row.storage_path))!.toString('utf8')]));
const worker = () => new SimulatedJobWorker(standin, { script: (job) => revisionScript(standin, job) });

describe('the revision script', () => {
  it('revises the handed-over pack and reports replies, the comment it did not reach, and a warning', async () => {
    const { version, ids } = queuedRevision('en', { '_redo/pack.json': JSON.stringify(PACK), '_redo/parts-list.json': '[]', [`_review/${crypto.randomUUID()}/x`]: 'x' });
    const snapshot = `_review/${ids[0]}/snapshot.png`;
    standin.storage.put(BUCKET, `${String(version.id)}/input/snap`, 'png');
    standin.seed('job_artifacts', { job_id: version.id, kind: 'input', name: snapshot, storage_path: `${String(version.id)}/input/snap` });
    await worker().runNext();

    expect(standin.db.find('jobs', 'id', version.id)).toMatchObject({ status: 'succeeded' });
    const written = outputs(version);
    expect([...written.keys()]).toEqual(['pack.json', 'parts-list.json', 'revision.json']);
    // P-2's only comment was not reached, so P-2 is not redone.
    expect((JSON.parse(written.get('pack.json')!) as typeof PACK).parts.map((part) => part.summary)).toEqual([['Flat part', 'Revised in R2'], []]);
    const report = JSON.parse(written.get('revision.json')!) as Row;
    expect(report).toMatchObject({
      version: 1,
      replies: [
        { comment: ids[0], status: 'done', text: 'Done as asked. Looked at snapshot.png.', changed: ['part:P-1'] },
        { comment: ids[1], status: 'partial', changed: ['part:P-1'] },
      ],
      scope: { named: ['part:P-1', 'part:P-2'], declared: ['part:P-1'] },
      not_reached: [ids[2]],
      warnings: [{ code: 'simulated_revision', en: expect.any(String), zh: expect.any(String) }],
    });
    expect(revisionScope(written.get('revision.json')!)).toEqual(new Set(['P-1', 'P-2']));
    const uploaded = standin.db.rows('job_events').find((event) => event.job_id === version.id && (event.payload as Row | null)?.code === 'outputs_uploaded');
    // The page lists the pack and the parts list; the revision report is the program's own.
    expect((uploaded!.payload as Row).count).toBe(2);
  });

  it('answers in the report language', async () => {
    const { version } = queuedRevision('zh-CN', { '_redo/pack.json': JSON.stringify(PACK) });
    await worker().runNext();
    const report = JSON.parse(outputs(version).get('revision.json')!) as { replies: { text: string }[] };
    expect(report.replies[0]!.text).toBe('已按意见修改。');
  });

  it('fails when a handed-over file cannot be read', async () => {
    const { version } = queuedRevision('en', { '_redo/pack.json': null });
    await worker().runNext();
    expect(standin.db.find('jobs', 'id', version.id)).toMatchObject({ status: 'failed', error: expect.stringContaining('_redo/pack.json') });
    // Coded, so that the page says it in its own language.
    const error = standin.db.rows('job_events').find((event) => event.job_id === version.id && event.kind === 'error');
    expect(error?.payload).toEqual({ code: 'redo_base_missing', count: 1, files: '_redo/pack.json' });
  });
});
