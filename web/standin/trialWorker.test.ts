// The local trial's own worker: one worker of the organisation that every member sees online,
// kept across restarts without a second registration, and that runs a submitted job of each
// built-in agent (and a custom task) to success with outputs the pages can read.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { SupabaseClient } from '@supabase/supabase-js';
import { strFromU8, strToU8, zipSync } from 'fflate';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import i18next from 'i18next';
import { STRINGS_EN } from '../src/i18n/strings/en';
import { STRINGS_ZH_CN } from '../src/i18n/strings/zh-CN';
import { errorShown } from '../src/jobPage/errorShown';
import type { EventTranslate } from '../src/jobs/eventText';
import { companionName, parsePack, PACK_COMPANIONS, visibleOutputs, type PackCompanion } from '../src/pack';
import { docFromQuote } from '../src/quote/documents';
import { previewQuotation } from '../src/quote/engine';
import { findQuotationOutputs } from '../src/quote/files';
import type { Quote } from '../src/quote/records';
import type { Job, JobArtifact, JobEvent, Worker } from '../src/data/records';
import { workerStatusOf } from '../src/workers/workerModel';
import { quoteEngine } from '../tests/quoteEngine';
import type { Row } from './db';
import type { Standin } from './server';
import { circle, dxfText, line } from '../tests/dxfWriter';
import { clientOf, eventually } from './testing';
import { startTrial } from './trial';
import { TRIAL_AGENTS } from './trialAgents';
import { TRIAL_WORKER_ID } from './trialWorker';

const folder = mkdtempSync(join(tmpdir(), 'corvane-trial-worker-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
let files = 0;
const newData = () => join(folder, `run-${++files}`);

async function trial(data: string, heartbeatMs = 20_000) {
  const started = await startTrial({ port: 0, folder: data, workerStepMs: 0, heartbeatMs });
  if (!started.ok) throw new Error(started.reason);
  return started;
}

let signUps = 0;
/** A new account of the trial (its first is the administrator) and a client signed in as it. */
async function signUp(standin: Standin): Promise<{ client: SupabaseClient; userId: string }> {
  if (!standin.db.find('invitations', 'code', 'TRIAL00001')) standin.seed('invitations', { code: 'TRIAL00001', max_uses: 50 });
  const client = clientOf(standin);
  const n = ++signUps;
  const { data, error } = await client.auth.signUp({ email: `user${n}@example.test`, password: `password-${n}`, options: { data: { invite_code: 'TRIAL00001' } } });
  if (error) throw error;
  return { client, userId: data.user!.id };
}

const workerRows = (standin: Standin) => standin.db.rows('workers');

/** The error a Chinese job page shows for a job: its coded error event's text, else the job's own error. */
async function chineseError(standin: Standin, jobId: unknown): Promise<string | null> {
  const zh = i18next.createInstance();
  await zh.init({ lng: 'zh-CN', resources: { 'zh-CN': { translation: STRINGS_ZH_CN } }, interpolation: { escapeValue: false } });
  const translate: EventTranslate = (key, options) => String(zh.t(key, options as never));
  const events = standin.db.rows('job_events').filter((event) => event.job_id === jobId) as unknown as JobEvent[];
  return errorShown(standin.db.find('jobs', 'id', jobId) as unknown as Job, events, translate);
}

describe("the trial's worker", () => {
  it('is one worker of the organisation, online for every member, kept by id across restarts, and gone until the next start once removed', async () => {
    const data = newData();
    const first = await trial(data, 30);
    const { standin } = first;
    await signUp(standin); // the administrator
    const { client: member, userId: memberId } = await signUp(standin);
    const { userId: otherId } = await signUp(standin);
    standin.seed('workers', { name: 'bench', owner_id: otherId, last_heartbeat_at: new Date().toISOString() });

    // A member sees it among the workers, online, running every built-in agent; another member's own worker stays hidden.
    const { data: seen, error } = await member.from('workers').select('*');
    expect(error).toBeNull();
    expect((seen as Worker[]).map((row) => row.id)).toEqual([TRIAL_WORKER_ID]);
    const row = (seen as Worker[])[0]!;
    expect(row).toMatchObject({ owner_id: null, engines: expect.arrayContaining(['claude-code']), current_job_id: null });
    expect(workerStatusOf(row)).toBe('idle');
    expect(row.capabilities.builtin_agents).toEqual(expect.arrayContaining(TRIAL_AGENTS.map((agent) => agent.id)));
    expect(row.capabilities.redo_agents).toEqual(['tobin', 'tavelo', 'fennick']);
    expect(row.owner_id).not.toBe(memberId);
    // Its heartbeat keeps coming.
    const beat = row.last_heartbeat_at!;
    await eventually(() => expect(String(standin.db.find('workers', 'id', TRIAL_WORKER_ID)!.last_heartbeat_at) > beat).toBe(true));

    // A job it ran is cut short by the stop; the next start does not leave it running for ever.
    const [interrupted] = standin.seed('jobs', { owner_id: memberId, title: 'Cut short', status: 'running', worker_id: TRIAL_WORKER_ID });
    standin.seed('job_questions', { job_id: interrupted!.id, round: 1, status: 'open', expires_at: '2099-01-01T00:00:00Z', questions: [{ id: 'q' }] });
    await first.stop();

    const second = await trial(data, 30);
    expect(workerRows(second.standin).filter((worker) => worker.name !== 'bench').map((worker) => worker.id)).toEqual([TRIAL_WORKER_ID]);
    expect(workerStatusOf(second.standin.db.find('workers', 'id', TRIAL_WORKER_ID) as unknown as Worker)).toBe('idle');
    expect(second.standin.db.find('jobs', 'id', interrupted!.id)).toMatchObject({ status: 'failed', error: expect.stringContaining('trial stopped'), waiting_until: null });
    expect(second.standin.db.rows('job_questions').find((q) => q.job_id === interrupted!.id)?.status).toBe('cancelled');
    // The Chinese page says so in Chinese.
    expect(await chineseError(second.standin, interrupted!.id)).toBe('本地试用在这个任务运行时停止了。');

    // Removed by an administrator, it neither comes back nor takes jobs until the trial starts again.
    const again = clientOf(second.standin);
    await again.auth.signInWithPassword({ email: 'user1@example.test', password: 'password-1' });
    expect((await again.rpc('remove_worker', { p_worker: TRIAL_WORKER_ID })).error).toBeNull();
    const [waiting] = second.standin.seed('jobs', { owner_id: memberId, title: 'Waits', status: 'queued' });
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(second.standin.db.find('workers', 'id', TRIAL_WORKER_ID)).toBeUndefined();
    expect(second.standin.db.find('jobs', 'id', waiting!.id)?.status).toBe('queued');
    await second.stop();

    const third = await trial(data, 30);
    expect(third.standin.db.find('workers', 'id', TRIAL_WORKER_ID)).toBeDefined();
    await eventually(() => expect(third.standin.db.find('jobs', 'id', waiting!.id)?.status).toBe('succeeded'), 5000);
    await third.stop();
  });
});

describe('a job submitted on the trial', () => {
  let run: Awaited<ReturnType<typeof trial>>;
  let client: SupabaseClient;
  beforeAll(async () => {
    run = await trial(newData());
    await signUp(run.standin); // the administrator
    ({ client } = await signUp(run.standin)); // a member submits
  });
  afterAll(() => run.stop());

  /** Creates, uploads and submits a job as the new-job page does. */
  async function submit(fields: Row, inputs: Record<string, string | Uint8Array>): Promise<string> {
    const { data, error } = await client.from('jobs').insert(fields).select('id').single();
    if (error) throw error;
    const id = String(data.id);
    for (const [name, text] of Object.entries(inputs)) {
      const path = `${id}/input/${crypto.randomUUID()}-${name}`;
      const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : text;
      expect((await client.storage.from('job-artifacts').upload(path, bytes)).error).toBeNull();
      expect((await client.from('job_artifacts').insert({ job_id: id, kind: 'input', name, storage_path: path, size_bytes: bytes.length })).error).toBeNull();
    }
    expect((await client.rpc('submit_job', { p_job_id: id })).error).toBeNull();
    return id;
  }

  const outputsOf = (id: string) => run.standin.db.rows('job_artifacts').filter((a) => a.job_id === id && a.kind === 'output') as unknown as JobArtifact[];
  const text = (artifact: JobArtifact | undefined) => strFromU8(new Uint8Array(run.standin.storage.get('job-artifacts', artifact!.storage_path)!));
  const byName = (id: string) => new Map(outputsOf(id).map((artifact) => [artifact.name, artifact]));

  it.each<[string, string | null, Row, Record<string, string>, number | null, (id: string) => void]>([
    ['tavelo', 'tavelo', { locale: 'en', ask_wait_minutes: 10 }, { 'cabinet.dxf': '0\nEOF\n', 'inquiry.pdf': '%PDF-1.4' }, 1, (id) => {
      const quotation = findQuotationOutputs(outputsOf(id));
      expect([quotation.page?.name, quotation.internal?.name, quotation.data?.name]).toEqual(['quotation.html', 'cost-breakdown.html', 'quotation.json']);
      expect(byName(id).has('quotation.xlsx')).toBe(true);
      const saved = JSON.parse(text(quotation.data)) as Quote;
      // The answer (the second material) is what was quoted; the saved quote prices again as it stands.
      // The drawing is an item; the inquiry PDF is no part.
      expect(saved.draft.items!.map((item) => [item.name, item.sheet_parts![0]!.material])).toEqual([['cabinet', 'Q235']]);
      const again = previewQuotation(quoteEngine, docFromQuote(saved), saved.number, saved.date, 'en', false);
      expect(again.errors).toEqual([]);
      expect(again.quote!.totals.incl_tax).toBe(saved.totals.incl_tax);
      expect(text(quotation.page)).toContain(saved.number);
    }],
    ['tobin', 'tobin', { locale: 'zh-CN', ask_wait_minutes: 10 }, { 'bracket.dxf': '0\nEOF\n', 'cover.step': 'ISO-10303-21;' }, 1, (id) => {
      const outputs = byName(id);
      const pack = parsePack(text(outputs.get('pack.json')));
      expect(pack).not.toBeNull();
      // A part per input, each with its flat and its model, and nothing the inputs do not show.
      expect(pack!.parts.map((part) => [part.id, part.name, part.thickness])).toEqual([['P-1', 'bracket', 2], ['P-2', 'cover', 2]]);
      expect(pack!.others).toEqual([]);
      for (const part of pack!.parts) {
        expect(text(outputs.get(part.files.dxf))).toMatch(/ENTITIES[\s\S]*LINE[\s\S]*EOF\n$/);
        expect(text(outputs.get(part.files.step!))).toMatch(/^ISO-10303-21;[\s\S]*MANIFOLD_SOLID_BREP[\s\S]*END-ISO-10303-21;\n?$/);
      }
      const companions = Object.keys(PACK_COMPANIONS).map((role) => companionName(role as PackCompanion, (name) => outputs.has(name)));
      expect(companions).toEqual(['工艺卡.html', '审图意见.md', '下料清单.xlsx', '零件清单.json']);
    }],
    ['fennick', 'fennick', { locale: 'en', ask_wait_minutes: 0 }, { 'plate.dxf': dxfText({ entities: [line('0', [0, 0], [80, 0]), line('0', [80, 0], [80, 40]), line('0', [80, 40], [0, 40]), line('0', [0, 40], [0, 0])] }) }, null, (id) => {
      const outputs = byName(id);
      expect(text(outputs.get('drawing-check.html'))).toContain('plate.dxf');
      expect(text(outputs.get('plate.step'))).toMatch(/^ISO-10303-21;[\s\S]*MANIFOLD_SOLID_BREP[\s\S]*END-ISO-10303-21;\n?$/);
    }],
    ['data-import', 'data-import', { locale: 'en', ask_wait_minutes: 30 }, {}, null, (id) => {
      expect(text(byName(id).get('import-notes.md'))).toMatch(/^# Import notes/);
      const suggested = run.standin.db.rows('org_suggestions').filter((row) => row.job_id === id);
      expect(suggested.map((row) => [row.status, row.library, row.source_kind])).toEqual([['pending', 'bends', 'library'], ['pending', 'holes', 'library'], ['pending', 'settings', 'library']]);
      const counts = run.standin.db.rows('job_events').filter((e) => e.job_id === id).map((e) => e.payload as Row | null).filter((p) => p?.code === 'prices_suggested' || p?.code === 'settings_suggested');
      expect(counts.map((p) => p!.count)).toEqual([2, 1]);
    }],
    ['a custom task', null, { locale: 'en' }, { 'notes.txt': 'hello' }, null, (id) => {
      expect(text(byName(id).get('result.md'))).toContain('Sum up the notes');
    }],
  ])('of %s runs to success with its outputs', async (_name, agent, options, inputs, answer, check) => {
    const id = await submit({ title: `Trial ${agent ?? 'custom'}`, builtin_agent: agent, instructions: agent ? '' : 'Sum up the notes', options }, inputs);
    if (answer !== null) {
      await eventually(() => expect(run.standin.db.rows('job_questions').find((q) => q.job_id === id)?.status).toBe('open'), 5000);
      const round = run.standin.db.rows('job_questions').find((q) => q.job_id === id)!;
      const answers = (round.questions as Row[]).map((q) => ({ id: q.id, choice: answer, text: null }));
      expect((await client.rpc('answer_job_questions', { p_id: round.id, p_answers: answers })).error).toBeNull();
    }
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toMatch(/^(succeeded|failed)$/), 5000);
    const job = run.standin.db.find('jobs', 'id', id)!;
    expect(job).toMatchObject({ status: 'succeeded', error: null, worker_id: TRIAL_WORKER_ID, result_summary: expect.any(String) });
    const events = run.standin.db.rows('job_events').filter((e) => e.job_id === id);
    expect(events.map((e) => (e.kind === 'status' ? e.message : null)).filter(Boolean)).toEqual(['claimed', 'running', 'succeeded']);
    const codes = events.map((e) => (e.payload as Row | null)?.code).filter((code): code is string => typeof code === 'string');
    expect(codes.filter((code) => !(code in STRINGS_EN.event.codes))).toEqual([]);
    expect(codes.at(-2)).toBe('outputs_uploaded');
    // The upload's count is that of the outputs the job page lists.
    const uploaded = events.find((e) => (e.payload as Row | null)?.code === 'outputs_uploaded')!.payload as Row;
    expect(uploaded.count).toBe(visibleOutputs(agent, outputsOf(id)).length);
    for (const output of outputsOf(id)) expect(output.size_bytes).toBe(run.standin.storage.get('job-artifacts', output.storage_path)!.length);
    check(id);
  });

  /** Submits an agent revision as the program starts one: the draft, its inputs and (for a pack) the base's pack files copied in, then the submission. */
  async function revise(id: string, comments: { body: string; target: string | null }[], locale = 'en', agent = 'tobin'): Promise<string> {
    const carried = [];
    for (const { body, target } of comments) {
      const anchor = target ? { kind: 'part', view: 'header', target, label: target.slice(5) } : { kind: 'job' };
      const row = (await client.from('job_comments').insert({ task_id: id, job_id: id, body, anchor }).select('*').single()).data as Row;
      carried.push({ id: row.id, text: body, target, where: target ? { view: 'header', label: target.slice(5), locator: `Part ${target.slice(5)}` } : { locator: 'Whole job' }, files: [] });
    }
    const pack = agent === 'tobin';
    const parts = pack ? [...new Set(comments.flatMap((c) => (c.target ? [c.target.slice(5)] : [])))].map((part) => ({ id: part, note: `Part ${part}` })) : [];
    const partsList = ['parts-list.json', '零件清单.json'].find((name) => byName(id).has(name))!;
    const handed = pack ? ['pack.json', partsList] : [];
    const redo = { base_job: id, comments: carried, files: handed.map((name) => `_redo/${name}`), parts };
    const draft = await client.from('jobs').insert({ title: 'Trial revision', builtin_agent: agent, revision_of: id, base_job_id: id, revision_kind: 'agent', options: { locale, redo } }).select('*').single();
    expect(draft.error).toBeNull();
    const versionId = String(draft.data!.id);
    const rootInputs = run.standin.db.rows('job_artifacts').filter((a) => a.job_id === id && a.kind === 'input');
    const copies = [...rootInputs.map((a) => [String(a.name), String(a.storage_path)]), ...handed.map((name) => [`_redo/${name}`, byName(id).get(name)!.storage_path])];
    for (const [name, from] of copies) {
      const path = `${versionId}/input/${crypto.randomUUID()}`;
      expect((await client.storage.from('job-artifacts').copy(from!, path)).error).toBeNull();
      expect((await client.from('job_artifacts').insert({ job_id: versionId, kind: 'input', name, storage_path: path })).error).toBeNull();
    }
    expect((await client.rpc('submit_revision', { p_job: versionId })).error).toBeNull();
    await eventually(() => expect(run.standin.db.find('jobs', 'id', versionId)?.status).toMatch(/^(succeeded|failed)$/), 5000);
    expect(run.standin.db.find('jobs', 'id', versionId)).toMatchObject({ status: 'succeeded', worker_id: TRIAL_WORKER_ID, revision_no: 1 });
    return versionId;
  }

  const THREE_DRAWINGS = { 'bracket.dxf': '0\nEOF\n', 'cover.dxf': '0\nEOF\n', 'lid.dxf': '0\nEOF\n' };

  it('answers a revision of a pack by doing what its comments ask and only that, with the report', async () => {
    const id = await submit({ title: 'Trial revision', builtin_agent: 'tobin', options: { locale: 'en', ask_wait_minutes: 0, notes: 'Q235, 2 mm, 40 pcs' } }, THREE_DRAWINGS);
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const basePack = parsePack(text(byName(id).get('pack.json')))!;
    expect(basePack.parts.map((part) => [part.material, part.thickness, part.quantity])).toEqual([['Q235', 2, 40], ['Q235', 2, 40], ['Q235', 2, 40]]);

    const versionId = await revise(id, [
      { body: 'The thickness should be 3 mm: unfold it again at 3 mm', target: 'part:P-1' },
      { body: 'Bend radius too small', target: 'part:P-2' },
    ]);
    const outputs = byName(versionId);
    const pack = parsePack(text(outputs.get('pack.json')))!;
    // P-1 is redone at what its comment asks; P-2's comment asks nothing the run can do, so P-2
    // and P-3 are as the base had them, to the byte.
    expect(pack.parts.map((part) => [part.id, part.thickness, part.summary.at(-1)])).toEqual([['P-1', 3, 'Revised in R1'], ['P-2', 2, basePack.parts[1]!.summary.at(-1)], ['P-3', 2, basePack.parts[2]!.summary.at(-1)]]);
    expect(pack.parts[0]!.sources).toContainEqual({ field: 'thickness', value: '3', source: 'answer' });
    expect(pack.parts.slice(1)).toEqual(basePack.parts.slice(1));
    for (const part of pack.parts) expect(outputs.has(part.files.dxf)).toBe(true);
    const modelOf = (version: Map<string, JobArtifact>, partId: string) => text(version.get(`models/${partId}.step`));
    expect(pack.parts.map((part) => modelOf(outputs, part.id) === modelOf(byName(id), part.id))).toEqual([false, true, true]);
    const report = JSON.parse(text(outputs.get('revision.json'))) as { replies: Row[]; not_reached: unknown[]; base_job: unknown };
    expect(report).toMatchObject({ base_job: id, not_reached: [] });
    expect(report.replies.map((reply) => reply.status)).toEqual(['done', 'declined']);
    expect(report.replies[1]).toMatchObject({ changed: [], text: expect.stringContaining('cannot change bends') });
    const events = run.standin.db.rows('job_events').filter((e) => e.job_id === versionId);
    const codes = events.map((e) => (e.payload as Row | null)?.code).filter((code): code is string => typeof code === 'string');
    expect(codes.filter((code) => !(code in STRINGS_EN.event.codes))).toEqual([]);
    expect(codes.filter((code) => code === 'inputs_downloaded' || code === 'outputs_uploaded')).toEqual(['inputs_downloaded', 'outputs_uploaded']);
    const uploaded = events.find((e) => (e.payload as Row | null)?.code === 'outputs_uploaded')!.payload as Row;
    expect(uploaded.count).toBe(visibleOutputs('tobin', outputsOf(versionId)).length);
  });

  it('answers a revision of a quotation by what its items held before and hold now', async () => {
    const id = await submit({ title: 'Revised quotation', builtin_agent: 'tavelo', options: { locale: 'en', ask_wait_minutes: 0, notes: 'Q235 2 mm, 50 pcs' } }, { 'cabinet.dxf': '0\nEOF\n', 'door.dxf': '0\nEOF\n' });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const versionId = await revise(id, [{ body: 'Quote everything in Q235', target: null }, { body: '80 pcs each', target: null }], 'en', 'tavelo');
    const saved = JSON.parse(text(findQuotationOutputs(outputsOf(versionId)).data)) as Quote;
    expect(saved.draft.items!.map((item) => [item.quantity, item.sheet_parts![0]!.material])).toEqual([[80, 'Q235'], [80, 'Q235']]);
    const report = JSON.parse(text(byName(versionId).get('revision.json'))) as { replies: Row[]; scope: { declared: string[] } };
    // The grade every item already had is said to be so, and is no change.
    expect(report.replies.map((reply) => [reply.status, reply.changed, reply.text])).toEqual([
      ['done', [], 'Already quoted at Q235: every item.'],
      ['done', ['items'], 'Every item is quoted at 80 pcs.'],
    ]);
    expect(report.scope.declared).toEqual(['items']);
  });

  // Over a pack of three parts at Q235 2 mm, 40 pcs: the comments (the first ones reached), the
  // thickness of each part after, each reply's status and the parts it changed.
  const P = (id: string) => `part:${id}`;
  it.each<[string, 'en' | 'zh-CN', { body: string; target: string | null }[], number[], string[], string[][]]>([
    ['a thickness pin beside a whole-job move of the holes', 'zh-CN', [{ body: '板厚改为 3 mm', target: P('P-1') }, { body: '所有孔位向左移 5 mm', target: null }], [3, 2, 2], ['done', 'declined'], [[P('P-1')], []]],
    ['a whole-job thickness', 'en', [{ body: 'Make every part 3 mm thick', target: null }], [3, 3, 3], ['done'], [[P('P-1'), P('P-2'), P('P-3')]]],
    ['a part comment over a whole-job one', 'zh-CN', [{ body: '全部改为板厚 3 mm', target: null }, { body: '这一件厚度 1.5 mm', target: P('P-1') }], [1.5, 3, 3], ['partial', 'done'], [[P('P-2'), P('P-3')], [P('P-1')]]],
    ['a part the pack lacks', 'en', [{ body: 'thickness 3 mm', target: P('P-9') }], [2, 2, 2], ['declined'], [[]]],
    ['a thickness and a deburring in one comment', 'en', [{ body: 'Thickness 3 mm, and deburr every edge', target: P('P-2') }], [2, 3, 2], ['partial'], [[P('P-2')]]],
    ['a thickness the part already has', 'zh-CN', [{ body: '板厚 2 mm', target: P('P-3') }], [2, 2, 2], ['done'], [[]]],
    ['a quantity for one part', 'en', [{ body: '80 pcs of this part', target: P('P-1') }], [2, 2, 2], ['done'], [[P('P-1')]]],
  ])('answers %s truthfully, with its totals counted from its parts', async (_case, locale, comments, thicknesses, statuses, changed) => {
    const id = await submit({ title: 'Revised truthfully', builtin_agent: 'tobin', options: { locale, ask_wait_minutes: 0, notes: 'Q235, 2 mm, 40 pcs' } }, THREE_DRAWINGS);
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const basePack = parsePack(text(byName(id).get('pack.json')))!;
    const versionId = await revise(id, comments, locale);
    const outputs = byName(versionId);
    const pack = parsePack(text(outputs.get('pack.json')))!;
    expect(pack.parts.map((part) => part.thickness)).toEqual(thicknesses);
    // A part no reply changed is the base's, to the byte.
    const touched = new Set(changed.flat());
    for (const [i, part] of pack.parts.entries()) if (!touched.has(P(part.id))) expect(part).toEqual(basePack.parts[i]);
    // The pack's figures are those of its parts.
    const mass = pack.parts.reduce((sum, part) => sum + Number(part.flat.mass_kg) * part.quantity, 0);
    const pieces = pack.parts.reduce((sum, part) => sum + part.quantity, 0);
    expect(pack.totals).toEqual({ pieces, mass_kg: Number(mass.toFixed(2)) });
    const stock = pack.stock as { thickness: number; pieces: number; sheets: number }[];
    expect(stock.map((entry) => entry.thickness).sort()).toEqual([...new Set(thicknesses)].sort());
    expect(stock.reduce((sum, entry) => sum + entry.pieces, 0)).toBe(pieces);
    // So are the parts list's.
    const partsList = JSON.parse(text(outputs.get('parts-list.json') ?? outputs.get('零件清单.json'))) as { id: string; quantity: number }[];
    expect(partsList.map((entry) => [entry.id, entry.quantity])).toEqual(pack.parts.map((part) => [part.id, part.quantity]));
    const report = JSON.parse(text(outputs.get('revision.json'))) as { replies: Row[]; scope: { declared: string[] }; summary: Row[]; warnings: Row[] };
    expect(report.replies.map((reply) => reply.status)).toEqual(statuses);
    expect(report.replies.map((reply) => reply.changed)).toEqual(changed);
    expect(report.scope.declared.sort()).toEqual([...touched].sort());
    expect(report.summary.map((entry) => entry.target).sort()).toEqual([...touched].sort());
    // A declined reply says why, by name; nothing says it was done beside "not redone".
    for (const reply of report.replies.filter((r) => r.status === 'declined')) expect(reply.text).toMatch(/^(Not changed|未修改)/);
    expect(JSON.stringify(report)).not.toMatch(/not really|没有真正|Done as asked/);
    if (comments.some((c) => c.target === P('P-9'))) expect(report.replies[0]!.text).toContain('P-9');
  });

  it.each<[string, string, Record<string, string>, string]>([
    ['a quotation of no drawing it prices', 'tavelo', { 'rfq.pdf': '%PDF-1.4', 'photo.png': '\x89PNG' }, '本地试用的报价智能体按 DXF、DWG 和 STEP 图纸给零件报价，上传的文件中没有这类图纸（rfq.pdf, photo.png）。'],
    ['a quotation of no file', 'tavelo', {}, '上传的文件中没有找到客户资料。'],
    ['a pack of no drawing', 'tobin', { 'notes.txt': 'hello' }, '上传的文件中没有找到图纸（PDF、DXF、DWG 或图片）。'],
    ['a drawing check of no drawing', 'fennick', { 'notes.txt': 'hello' }, '上传的文件中没有找到图纸（PDF、DXF、DWG 或图片）。'],
  ])('fails %s with a text the Chinese page shows in Chinese', async (_case, agent, inputs, shown) => {
    const id = await submit({ title: 'Fails', builtin_agent: agent, options: { locale: 'en', ask_wait_minutes: 0 } }, inputs);
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('failed'), 5000);
    expect(await chineseError(run.standin, id)).toBe(shown);
  });

  // The notes, the options the question offers, and what the recommended answer quotes.
  it.each<[string, string[], [string, string, number]]>([
    ['板厚 2 mm', ['不锈钢 SUS304，2 mm', '碳钢 Q235，2 mm', '铝 AL5052，2 mm'], ['SUS304 2mm', 'SUS304', 2]],
    ['Q235', ['碳钢 Q235，1.5 mm', '碳钢 Q235，2 mm'], ['Q235 1.5mm', 'Q235', 1.5]],
  ])('quotes what the notes %j give, and asks only what they leave open', async (notes, offered, quoted) => {
    const id = await submit({ title: 'Notes material', builtin_agent: 'tavelo', options: { locale: 'zh-CN', ask_wait_minutes: 10, notes } }, { 'cabinet.dxf': '0\nEOF\n' });
    await eventually(() => expect(run.standin.db.rows('job_questions').find((q) => q.job_id === id)?.status).toBe('open'), 5000);
    const round = run.standin.db.rows('job_questions').find((q) => q.job_id === id)!;
    const [question] = round.questions as Row[];
    expect((question!.options as Row[]).map((option) => option.label)).toEqual(offered);
    expect(question!.if_unknown).toBe(offered[0]);
    expect((await client.rpc('answer_job_questions', { p_id: round.id, p_answers: [{ id: 'material', choice: 0, text: null }] })).error).toBeNull();
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const saved = JSON.parse(text(findQuotationOutputs(outputsOf(id)).data)) as Quote;
    expect(saved.draft.items!.map((item) => [item.material, item.sheet_parts![0]!.material, item.sheet_parts![0]!.thickness_mm])).toEqual([quoted]);
  });

  it('quotes and packs what the notes and the answers say, naming where it came from', async () => {
    // The notes give the whole material: the quotation asks nothing and quotes 50 of each.
    const quoted = await submit({ title: 'Told quotation', builtin_agent: 'tavelo', options: { locale: 'en', ask_wait_minutes: 10, notes: 'Q235 2 mm, 50 pcs' } }, { 'cabinet.dxf': '0\nEOF\n', 'door.dxf': '0\nEOF\n' });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', quoted)?.status).toBe('succeeded'), 5000);
    expect(run.standin.db.rows('job_questions').filter((q) => q.job_id === quoted)).toEqual([]);
    const saved = JSON.parse(text(findQuotationOutputs(outputsOf(quoted)).data)) as Quote;
    expect(saved.draft.items!.map((item) => [item.quantity, item.sheet_parts![0]!.material, item.sheet_parts![0]!.thickness_mm])).toEqual([[50, 'Q235', 2], [50, 'Q235', 2]]);
    expect(saved.draft.sources).toContainEqual({ file: 'job notes', content: 'Q235, 2 mm, 50 pcs' });

    // The notes give the grade and the quantity; the pack asks the thickness, answered in words.
    const packed = await submit({ title: 'Told pack', builtin_agent: 'tobin', options: { locale: 'zh-CN', ask_wait_minutes: 10, notes: 'SUS304，30 件' } }, { 'bracket.dxf': '0\nEOF\n' });
    await eventually(() => expect(run.standin.db.rows('job_questions').find((q) => q.job_id === packed)?.status).toBe('open'), 5000);
    const round = run.standin.db.rows('job_questions').find((q) => q.job_id === packed)!;
    expect((await client.rpc('answer_job_questions', { p_id: round.id, p_answers: [{ id: 'thickness', choice: null, text: '按 2.5 mm 做' }] })).error).toBeNull();
    await eventually(() => expect(run.standin.db.find('jobs', 'id', packed)?.status).toBe('succeeded'), 5000);
    const pack = parsePack(text(byName(packed).get('pack.json')))!;
    expect(pack.parts.map((part) => [part.material, part.thickness, part.quantity, part.category])).toEqual([['SUS304', 2.5, 30, '不锈钢']]);
    expect(pack.parts[0]!.sources).toEqual([
      { field: 'material', value: 'SUS304', source: 'notes' },
      { field: 'thickness', value: '2.5', source: 'answer' },
      { field: 'quantity', value: '30', source: 'notes' },
      // The drawing measures no outline: the flat's sizes are assumed, and said so.
      { field: 'size', value: '300 × 160', source: 'assumed' },
    ]);
    expect(text(byName(packed).get('工艺卡.html'))).toContain('SUS304 2.5 mm · 30 件');
  });

  it.each([
    // A first list of its own started from the built-in one: SUS304 is in it and priced.
    { from: true, status: 'succeeded' },
    // Q235 alone: the list takes the built-in one's place, and the failure says so.
    { from: false, status: 'failed' },
  ])('a SUS304 quotation after a first own list of Q235 (started from the built-in list: $from)', async ({ from, status }) => {
    const builtin = (JSON.parse(quoteEngine.default_pricing()) as { materials: Row[] }).materials;
    const q235 = { grade: 'Q235', density: 7.85, price_per_kg: 5 };
    const row = run.standin.db.find('org_settings', 'id', 1)!;
    const before = row.pricing;
    run.standin.db.update('org_settings', row, { pricing: { materials: from ? [...builtin.filter((material) => material.grade !== 'Q235'), q235] : [q235] } });
    try {
      const results = [];
      for (const locale of ['en', 'zh-CN']) {
        const id = await submit({ title: 'SUS304', builtin_agent: 'tavelo', options: { locale, ask_wait_minutes: 0, notes: 'SUS304 1.5 mm, 10 pcs' } }, { 'cabinet.dxf': '0\nEOF\n' });
        await eventually(() => expect(['succeeded', 'failed']).toContain(run.standin.db.find('jobs', 'id', id)?.status), 5000);
        results.push(run.standin.db.find('jobs', 'id', id)!);
      }
      expect(results.map((job) => job.status)).toEqual([status, status]);
      if (from) {
        const saved = JSON.parse(text(findQuotationOutputs(outputsOf(String(results[0]!.id))).data)) as Quote;
        expect(saved.lines[0]?.parts[0]).toMatchObject({ material: 'SUS304', price_per_kg: builtin.find((material) => material.grade === 'SUS304')!.price_per_kg });
        return;
      }
      const [en, zh] = results.map((job) => String(job.error));
      expect(en).toContain('the material “SUS304” of sheet part “cabinet” is not in the price list');
      expect(en).toContain("The organisation's own material list (Q235) takes the place of the built-in one");
      expect(zh).toContain('组织自己的材料表（Q235）代替了内置材料表');
    } finally {
      run.standin.db.update('org_settings', run.standin.db.find('org_settings', 'id', 1)!, { pricing: before });
    }
  });

  it('packs a part per drawing, named after it and showing it, from an archive too', async () => {
    // Its hole comes within 2 mm of the bend line, a third of the way up.
    const plate = dxfText({ entities: [line('0', [0, 0], [240, 0]), line('0', [240, 0], [240, 90]), line('0', [240, 90], [0, 90]), line('0', [0, 90], [0, 0]), circle('0', [120, 37], 5)] });
    const archive = zipSync({ 'parts/plate.dxf': strToU8(plate), 'parts/lid.pdf': strToU8('%PDF-1.4'), 'readme.txt': strToU8('hello') });
    const client2 = client;
    const { data } = await client2.from('jobs').insert({ title: 'Archive pack', builtin_agent: 'tobin', options: { locale: 'en', ask_wait_minutes: 0 } }).select('id').single();
    const id = String(data!.id);
    const inputs: [string, Uint8Array][] = [['drawings.zip', archive], ['cover.step', strToU8('ISO-10303-21;')], ['cover.dxf', strToU8('0\nEOF\n')]];
    for (const [name, bytes] of inputs) {
      const path = `${id}/input/${crypto.randomUUID()}-${name}`;
      expect((await client.storage.from('job-artifacts').upload(path, bytes)).error).toBeNull();
      expect((await client.from('job_artifacts').insert({ job_id: id, kind: 'input', name, storage_path: path, size_bytes: bytes.length })).error).toBeNull();
    }
    expect((await client.rpc('submit_job', { p_job_id: id })).error).toBeNull();
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const outputs = byName(id);
    const pack = parsePack(text(outputs.get('pack.json')))!;
    // The drawings in the archive name their parts; the model beside the drawing of its name is that drawing's part.
    expect(pack.parts.map((part) => [part.name, part.files.drawing])).toEqual([['plate', 'drawings/plate.dxf'], ['lid', 'drawings/lid.pdf'], ['cover', 'drawings/cover.dxf']]);
    expect(pack.others).toEqual([]);
    expect(text(outputs.get('drawings/plate.dxf'))).toBe(plate);
    for (const part of pack.parts) expect(outputs.has(part.files.drawing!)).toBe(true);
    // The part from the DXF has the sizes of its outline, and the one finding is of the hole it shows.
    expect(pack.parts[0]!.flat.size).toEqual([240, 90]);
    expect(pack.parts.map((part) => part.sources.find((source) => source.field === 'size')?.source)).toEqual(['dxf', 'assumed', 'assumed']);
    expect(pack.parts.map((part) => [part.status, part.findings.map((finding) => finding.code)])).toEqual([['warning', ['hole_close_to_bend']], ['ok', []], ['ok', []]]);
    // The timeline counts what the pack holds.
    const ready = run.standin.db.rows('job_events').find((e) => e.job_id === id && (e.payload as Row | null)?.code === 'pack_ready')!.payload as Row;
    expect([ready.sheet, ready.manual, ready.other]).toEqual([3, 0, 0]);
  });

  it('quotes every drawing it was given and names each file it did not price', async () => {
    const plate = dxfText({ entities: [line('0', [0, 0], [120, 0]), line('0', [120, 0], [120, 60]), line('0', [120, 60], [0, 60]), line('0', [0, 60], [0, 0]), circle('0', [30, 30], 5), circle('0', [90, 30], 5)] });
    const drawings = { 'plate.dxf': plate, 'door.dxf': '0\nEOF\n', 'hinge.dxf': '0\nEOF\n', 'panel.dwg': 'AC1032', 'frame.step': 'ISO-10303-21;', 'rail.stp': 'ISO-10303-21;' };
    const id = await submit({ title: 'Six drawings', builtin_agent: 'tavelo', options: { locale: 'en', ask_wait_minutes: 0, notes: 'Q235 2 mm, quote 40 different parts' } }, { ...drawings, 'rfq.pdf': '%PDF-1.4', 'photo.png': '\x89PNG' });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const saved = JSON.parse(text(findQuotationOutputs(outputsOf(id)).data)) as Quote;
    expect(saved.draft.items!.map((item) => item.name)).toEqual(['plate', 'door', 'hinge', 'panel', 'frame', 'rail']);
    expect(saved.lines).toHaveLength(6);
    // The one drawing it could measure is priced at its own sizes; the others are marked assumed.
    expect(saved.draft.items![0]!.sheet_parts![0]).toMatchObject({ length_mm: 120, width_mm: 60, pierces: 3, assumed: false });
    expect(saved.draft.items!.slice(1).map((item) => item.sheet_parts![0]!.assumed)).toEqual(Array(5).fill(true));
    const notPriced = 'Not priced as parts: rfq.pdf (a PDF document), photo.png (a picture).';
    expect(saved.draft.assumptions).toContain(notPriced);
    // No quantity was given: one quantity for every item, said among the assumptions.
    expect(saved.draft.items!.map((item) => item.quantity)).toEqual(Array(6).fill(10));
    expect(saved.draft.assumptions).toContain('No quantity was given: 10 pcs of each item are quoted.');
    // The message is Markdown, with the names escaped in it.
    const said = run.standin.db.rows('job_events').filter((e) => e.job_id === id && e.kind === 'agent_message').map((e) => String(e.message).replace(/\\(.)/g, '$1'));
    expect(said.some((message) => message.includes('for 6 item(s)') && message.includes(notPriced))).toBe(true);
  });

  it('reads price lists as spreadsheets write them and says which lines it did not take, in notes whose outside text stays text', async () => {
    const lines = Array.from({ length: 25 }, (_, i) => `"Q${300 + i}";"${i + 1},50"`);
    const hostile = '"[site](https://evil.example) **x** <b>y</b> www.evil.example";"7,25"';
    const semicolons = ['"牌号";"单价 (元/kg)"', ...lines, hostile, '"SUS304";"0x10"', '"Q300";"9,00"'].join('\r\n');
    const id = await submit({ title: 'Price lists', builtin_agent: 'data-import', options: { locale: 'en' } }, { 'eu.csv': semicolons, 'empty.csv': '', 'columns.csv': 'a,b\n1,2\n' });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const suggested = run.standin.db.rows('org_suggestions').filter((row) => row.job_id === id);
    // Every priced line of the list, none cut off; the decimal commas read as decimals.
    expect(suggested).toHaveLength(26);
    expect(suggested.slice(0, 2).map((row) => [row.key, (row.item as Row).price_per_kg])).toEqual([['Q300', 1.5], ['Q301', 2.5]]);
    const notes = text(byName(id).get('import-notes.md'));
    // The program's Markdown shows the grade cell as the text it is: no link, no emphasis, no markup.
    const html = renderToStaticMarkup(createElement(Markdown, { remarkPlugins: [remarkGfm] }, notes));
    expect(html).not.toMatch(/<a |<strong>|<em>|<b>/);
    const shown = html.replace(/<[^>]+>/g, '').replaceAll('\u2060', '').replaceAll('&quot;', '"').replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&amp;', '&');
    expect(shown).toContain('eu.csv (UTF-8, split by semicolons, decimal commas “,”; prices from “单价 (元/kg)”, per kg): 27 priced line(s) read, 1 not read, 0 with a price no sheet costs.');
    expect(shown).toContain('empty.csv: empty.');
    expect(shown).toContain('columns.csv: its first line names no grade column');
    expect(shown).toContain('eu.csv, line 28: “SUS304;0x10”: the price is no decimal number.');
    expect(shown).toContain('eu.csv: “Q300;9,00”: its grade is listed above it');
    expect(shown).toContain('[SITE](HTTPS://EVIL.EXAMPLE)**X**<B>Y</B>WWW.EVIL.EXAMPLE: The price list gives 7.25 per kg.');
  });

  it("reads nothing of another member's files: a row naming one is refused, and a run never reads one", async () => {
    const { client: ada } = await signUp(run.standin);
    const { client: bob, userId: bobId } = await signUp(run.standin);
    const secret = 'material,price_per_kg\nQ235,4.44\n';
    const adaJob = String((await ada.from('jobs').insert({ title: "Ada's list" }).select('id').single()).data!.id);
    const adaPath = `${adaJob}/input/list.csv`;
    expect((await ada.storage.from('job-artifacts').upload(adaPath, new TextEncoder().encode(secret))).error).toBeNull();

    const bobJob = String((await bob.from('jobs').insert({ title: 'Import', builtin_agent: 'data-import', options: { locale: 'en' } }).select('id').single()).data!.id);
    for (const path of [adaPath, `${bobJob}/../${adaPath}`, `${bobJob}//list.csv`]) {
      const { error } = await bob.from('job_artifacts').insert({ job_id: bobJob, kind: 'input', name: 'list.csv', storage_path: path });
      expect(error?.code, path).toBe('42501');
    }
    // A row that got past the rule (kept from before it) still reads nothing of Ada's.
    run.standin.seed('job_artifacts', { job_id: bobJob, kind: 'input', name: 'list.csv', storage_path: adaPath });
    expect((await bob.rpc('submit_job', { p_job_id: bobJob })).error).toBeNull();
    await eventually(() => expect(run.standin.db.find('jobs', 'id', bobJob)?.status).toBe('succeeded'), 5000);
    const written = [...outputsOf(bobJob).map(text), ...run.standin.db.rows('org_suggestions').filter((row) => row.job_id === bobJob).map((row) => JSON.stringify(row))];
    expect(written.filter((output) => output.includes('4.44'))).toEqual([]);
    expect(run.standin.db.find('jobs', 'id', bobJob)?.owner_id).toBe(bobId);
  });

  it('reads a tab-separated list and lists per tonne as the prices per kg they are, and says so in its notes', async () => {
    const unicodeText = new Uint8Array(Buffer.from('\ufeffGrade\tPrice\r\nQ235\t4.125\r\nSUS304\t21.5\r\n', 'utf16le'));
    const id = await submit({ title: 'Shop lists', builtin_agent: 'data-import', options: { locale: 'en' } }, {
      'unicode.txt': unicodeText,
      'tonnes.csv': '材质,单价（元/吨）\nAL5052,18500\nQ345,0.9\n',
      'two.csv': 'Grade,Price (USD/kg),Price (CNY/kg),Price date\nSPCC,0.8,5.6,2026-01-05\n',
      'which.csv': 'Grade,Price,Price\nSECC,6,7\n',
    });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const suggested = run.standin.db.rows('org_suggestions').filter((row) => row.job_id === id);
    expect(suggested.map((row) => [row.key, (row.item as Row).price_per_kg, row.note])).toEqual([
      ['Q235', 4.125, 'The price list gives 4.125 per kg.'],
      ['SUS304', 21.5, 'The price list gives 21.5 per kg.'],
      ['AL5052', 18.5, 'The price list gives 18500 per tonne: 18.5 per kg.'],
      ['SPCC', 5.6, 'The price list gives 5.6 per kg.'],
    ]);
    const notes = text(byName(id).get('import-notes.md')).replace(/\\(.)/g, '$1');
    expect(notes).toContain('- unicode.txt (UTF-16, split by tabs, decimal points “.”; prices from “Price”, no unit given, read per kg): 2 priced line(s) read, 0 not read, 0 with a price no sheet costs.');
    expect(notes).toContain('- tonnes.csv (UTF-8, split by commas, decimal points “.”; prices from “单价（元/吨）”, per tonne, read per kg): 1 priced line(s) read, 0 not read, 1 with a price no sheet costs.');
    expect(notes).toContain('- tonnes.csv, line 3: “Q345,0.9”: 0.0009 per kg is no price of sheet metal');
    expect(notes).toContain('  - “Price (USD/kg)”: not read, a price in USD, while the library keeps CNY.');
    expect(notes).toContain('- which.csv: no line was read, as 2 columns could be the price: “Price”, “Price”. Which one is it?');
    // The timeline's count is that of the suggestions.
    const counted = run.standin.db.rows('job_events').find((e) => e.job_id === id && (e.payload as Row | null)?.code === 'prices_suggested')!.payload as Row;
    expect(counted.count).toBe(4);
  });

  it('checks the libraries for what they lack, and suggests nothing they hold already', async () => {
    const kept = run.standin.db.find('org_settings', 'id', 1);
    const pricing = { holes: [{ kind: 'tapped', spec: 'M5', hole_mm: 4.2 }], bends: [{ category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.5 }], validity_days: 15 };
    if (kept) run.standin.db.update('org_settings', kept, { pricing });
    else run.standin.seed('org_settings', { id: 1, pricing });
    try {
      const id = await submit({ title: 'Check', builtin_agent: 'data-import', options: { locale: 'en' } }, {});
      await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
      expect(run.standin.db.rows('org_suggestions').filter((row) => row.job_id === id)).toEqual([]);
      expect(text(byName(id).get('import-notes.md'))).toMatch(/## Suggestions\n\nNone\./);
      const counted = run.standin.db.rows('job_events').find((e) => e.job_id === id && (e.payload as Row | null)?.code === 'prices_suggested')!.payload as Row;
      expect(counted.count).toBe(0);
    } finally {
      const now = run.standin.db.find('org_settings', 'id', 1)!;
      run.standin.db.update('org_settings', now, { pricing: kept ? kept.pricing : {} });
    }
  });

  it('suggests the prices of the list it was given, citing their lines', async () => {
    const list = 'material,thickness_mm,price_per_kg\nQ235,1.5,6.2\nSUS304,1.5,21.5\nAL5052,2,not priced\n';
    const id = await submit({ title: 'Price list', builtin_agent: 'data-import', options: { locale: 'en' } }, { 'price-list.csv': list });
    await eventually(() => expect(run.standin.db.find('jobs', 'id', id)?.status).toBe('succeeded'), 5000);
    const suggested = run.standin.db.rows('org_suggestions').filter((row) => row.job_id === id);
    expect(suggested.map((row) => [row.library, row.op, row.key, (row.item as Row).price_per_kg, row.source_kind])).toEqual([
      ['materials', 'add', 'Q235', 6.2, 'import'],
      ['materials', 'add', 'SUS304', 21.5, 'import'],
    ]);
    for (const row of suggested) {
      const cited = /^price-list\.csv: "(.*)"$/.exec(String(row.source))?.[1];
      expect(list.split('\n')).toContain(cited);
    }
  });
});
