// The local trial's store: what a restart brings back, what a crash cannot take, what the store
// never holds in the clear, the old data file carried over and left alone, kept files that are
// refused, a write that cannot be kept failing its request, and the command line.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, chownSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer, type AddressInfo } from 'node:net';
import { fileURLToPath } from 'node:url';
import { createClient } from '@supabase/supabase-js';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { STANDIN_PUBLISHABLE_KEY } from '../build-settings';
import type { Row } from './db';
import { stateText } from './keptState';
import { startStandin, type Standin, type StandinState } from './server';
import { SimulatedJobWorker, SUGGESTION_SLICE } from './simulatedJobWorker';
import { loadSqlite } from './sqlite';
import { clientOf, eventually, signedIn } from './testing';
import { startTrial } from './trial';
import { OBJECTS_FOLDER, OLD_DATA_FILE, STORE_FILE, trialFolder } from './trialData';
import { TrialStore } from './trialStore';

const root = mkdtempSync(join(tmpdir(), 'corvane-trial-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));
let folders = 0;
const newFolder = () => join(root, `run-${++folders}`, 'trial');

async function trial(folder: string) {
  const started = await startTrial({ port: 0, folder });
  if (!started.ok) throw new Error(started.reason);
  return started;
}

/** What the trial in the folder keeps, read by starting it once. */
async function keptIn(folder: string): Promise<StandinState> {
  const run = await trial(folder);
  const state = run.standin.state();
  await run.stop();
  return state;
}

/** A trial in which Ada signed up (its first account), made a job with an input file, and left. */
async function usedTrial(folder: string) {
  const run = await trial(folder);
  run.standin.seed('invitations', { code: 'TRIAL00001', max_uses: 5 });
  const client = clientOf(run.standin);
  const { data, error } = await client.auth.signUp({ email: 'ada@example.test', password: 'ada-password', options: { data: { invite_code: 'TRIAL00001' } } });
  if (error) throw error;
  const job = (await client.from('jobs').insert({ title: 'Bracket' }).select('id, created_at').single()).data!;
  await client.storage.from('job-artifacts').upload(`${job.id}/input/bracket.dxf`, new TextEncoder().encode('0\nSECTION'));
  run.standin.seed('job_events', [{ job_id: job.id, kind: 'progress' }, { job_id: job.id, kind: 'progress' }]);
  run.standin.db.delete('job_events', run.standin.db.find('job_events', 'id', 2)!);
  await client.rpc('org_set_company', { p_company: { name: 'Vorn' } });
  await run.stop();
  return { session: data.session!, job };
}

describe('a restart of the trial', () => {
  it('keeps the accounts, their sessions, the jobs, their files and the settings', async () => {
    const folder = newFolder();
    const { session, job } = await usedTrial(folder);
    const run = await trial(folder);
    const { standin } = run;

    // The program's kept session goes on: its access token still holds, its refresh token works.
    const jobs = await fetch(`${standin.url}/rest/v1/jobs?select=id,title,created_at`, { headers: { apikey: standin.publishableKey, authorization: `Bearer ${session.access_token}` } });
    expect(await jobs.json()).toEqual([{ ...job, title: 'Bracket' }]);
    expect((await clientOf(standin).auth.refreshSession({ refresh_token: session.refresh_token })).error).toBeNull();

    const client = clientOf(standin);
    expect((await client.auth.signInWithPassword({ email: 'ada@example.test', password: 'ada-password' })).data.user?.app_metadata.role).toBe('admin');
    expect(await (await client.storage.from('job-artifacts').download(`${job.id}/input/bracket.dxf`)).data?.text()).toBe('0\nSECTION');
    expect((await client.from('org_settings').select('company').single()).data).toEqual({ company: { name: 'Vorn' } });
    // A number once given is not given again, even when its row is gone.
    expect(standin.seed('job_events', { job_id: job.id, kind: 'progress' })[0]!.id).toBe(3);

    // Only the first account ever is made an administrator.
    const { data } = await clientOf(standin).auth.signUp({ email: 'bob@example.test', password: 'bob-password', options: { data: { invite_code: 'TRIAL00001' } } });
    expect(data.user?.app_metadata.role).toBeUndefined();
    await run.stop();
  });

  it('keeps no password or refresh token in the clear, in files only its user reads', async () => {
    const folder = newFolder();
    const { session } = await usedTrial(folder);
    const kept = readdirSync(folder).filter((name) => name.startsWith(STORE_FILE));
    const text = kept.map((name) => readFileSync(join(folder, name), 'latin1')).join('');
    expect(text).toContain('ada@example.test');
    expect(text).not.toContain('ada-password');
    expect(text).not.toContain(session.refresh_token);
    for (const name of kept) expect(statSync(join(folder, name)).mode & 0o777, name).toBe(0o600);
    expect(statSync(join(folder, OBJECTS_FOLDER)).mode & 0o777).toBe(0o700);
    for (const name of readdirSync(join(folder, OBJECTS_FOLDER))) expect(statSync(join(folder, OBJECTS_FOLDER, name)).mode & 0o777).toBe(0o600);
  });

  it('keeps a replaced or removed object as it was left, with one file per object', async () => {
    const folder = newFolder();
    const run = await trial(folder);
    const { client, userId } = await signedIn(run.standin);
    const [job] = run.standin.seed('jobs', { owner_id: userId, title: 'Files' });
    const bucket = client.storage.from('job-artifacts');
    await bucket.upload(`${job!.id}/a.txt`, new TextEncoder().encode('first'));
    await bucket.upload(`${job!.id}/a.txt`, new TextEncoder().encode('second'), { upsert: true });
    await bucket.upload(`${job!.id}/b.txt`, new TextEncoder().encode('gone'));
    await bucket.copy(`${job!.id}/a.txt`, `${job!.id}/c.txt`);
    await bucket.remove([`${job!.id}/b.txt`]);
    await run.stop();
    expect(readdirSync(join(folder, OBJECTS_FOLDER))).toHaveLength(2);
    const kept = (await keptIn(folder)).storage['job-artifacts']!;
    expect(Object.fromEntries(Object.entries(kept).map(([path, object]) => [path.slice(String(job!.id).length + 1), object.bytes.toString()]))).toEqual({ 'a.txt': 'second', 'c.txt': 'second' });
  });

  it('takes one of two uploads of one path at the same time, and refuses the other', async () => {
    const folder = newFolder();
    const run = await trial(folder);
    const { client, userId } = await signedIn(run.standin);
    const [job] = run.standin.seed('jobs', { owner_id: userId, title: 'Files' });
    const path = `${job!.id}/input/raced.txt`;
    const answers = await Promise.all(['left', 'right'].map((text) => client.storage.from('job-artifacts').upload(path, new TextEncoder().encode(text))));
    expect(answers.map((answer) => answer.error?.message ?? 'stored').sort()).toEqual(['The resource already exists', 'stored']);
    const stored = ['left', 'right'][answers.findIndex((answer) => answer.error === null)];
    expect(run.standin.storage.get('job-artifacts', path)?.toString()).toBe(stored);
    await run.stop();
    expect((await keptIn(folder)).storage['job-artifacts']![path]?.bytes.toString()).toBe(stored);
    expect(readdirSync(join(folder, OBJECTS_FOLDER))).toHaveLength(1);
  });

  it('answers other requests while a copy is being written, and keeps the copy', async () => {
    const folder = newFolder();
    const run = await trial(folder);
    const { standin } = run;
    const { client, userId } = await signedIn(standin);
    const [job] = standin.seed('jobs', { owner_id: userId, title: 'Files' });
    const bucket = client.storage.from('job-artifacts');
    await bucket.upload(`${job!.id}/input/a.dxf`, new TextEncoder().encode('0\nSECTION'));

    // The store's write of the copy's bytes waits until it is let go.
    const keeper = standin.storage.keeper;
    const stage = keeper.stage.bind(keeper);
    let letGo!: () => void;
    const held = new Promise<void>((resolve) => (letGo = resolve));
    keeper.stage = async (bytes) => {
      await held;
      return stage(bytes);
    };
    const copy = `${job!.id}/input/b.dxf`;
    const copying = bucket.copy(`${job!.id}/input/a.dxf`, copy);
    await eventually(() => expect(standin.calls('storage', 'object/copy').at(-1)?.body).toBeDefined());
    expect((await client.from('jobs').select('title')).data).toEqual([{ title: 'Files' }]);
    expect([standin.storage.has('job-artifacts', copy), standin.calls('storage', 'object/copy').at(-1)?.status]).toEqual([false, 0]);

    letGo();
    expect((await copying).error).toBeNull();
    await run.stop();
    expect((await keptIn(folder)).storage['job-artifacts']![copy]?.bytes.toString()).toBe('0\nSECTION');
  });
});

const web = fileURLToPath(new URL('..', import.meta.url));

/** The stand-in's command as a child process, as scripts/start.sh runs it; `as` runs it as another user (root's tests). */
function standinCommand(args: string[], dataHome: string, as?: number): ChildProcess {
  const command = [process.execPath, '--import', 'tsx', 'standin/main.ts', '--port', '0', ...args];
  const [file, ...rest] = as === undefined ? command : ['setpriv', `--reuid=${as}`, `--regid=${as}`, '--clear-groups', ...command];
  return spawn(file!, rest, { cwd: web, env: { ...process.env, XDG_DATA_HOME: dataHome } });
}

/** Runs the stand-in's command until it exits, or until it serves and is then told to stop. */
function standin(args: string[], dataHome: string, as?: number): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = standinCommand(args, dataHome, as);
    let stdout = '';
    let stderr = '';
    child.stdout!.on('data', (chunk: Buffer) => {
      stdout += chunk;
      if (stdout.includes('backend stand-in on ')) child.kill('SIGTERM');
    });
    child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk));
    child.on('error', reject);
    child.on('exit', (code) => resolve({ code, stdout, stderr }));
  });
}

describe('a crash of the stand-in', { timeout: 30_000 }, () => {
  it('loses nothing it acknowledged: killed while writing, it starts again with every row and object it answered for', async () => {
    const dataHome = join(root, 'crash-home');
    const child = standinCommand(['--trial', '--first-invite', 'crash00001'], dataHome);
    const url = await new Promise<string>((resolve, reject) => {
      let out = '';
      child.stdout!.on('data', (chunk: Buffer) => {
        out += chunk;
        const served = /backend stand-in on (\S+)/.exec(out);
        if (served) resolve(served[1]!);
      });
      child.on('exit', () => reject(new Error(`the stand-in ended: ${out}`)));
    });
    const client = createClient(url, STANDIN_PUBLISHABLE_KEY, { auth: { persistSession: false, autoRefreshToken: false } });
    const { error } = await client.auth.signUp({ email: 'crash@example.test', password: 'crash-password', options: { data: { invite_code: 'CRASH00001' } } });
    expect(error).toBeNull();

    // Four writers at once, each a job row and then an object in its folder, until the kill.
    const acknowledged: { job: string; bytes: string }[] = [];
    const killed = new Promise<void>((resolve) => child.on('exit', () => resolve()));
    const writer = async (n: number) => {
      for (let i = 0; child.exitCode === null && child.signalCode === null; i++) {
        const { data, error: insertError } = await client.from('jobs').insert({ title: `writer ${n} job ${i}` }).select('id').single();
        if (insertError) return;
        const bytes = `${n}-${i}-`.repeat(5000);
        const { error: uploadError } = await client.storage.from('job-artifacts').upload(`${data.id}/input/part.dxf`, new TextEncoder().encode(bytes));
        if (uploadError) return;
        acknowledged.push({ job: String(data.id), bytes });
        if (acknowledged.length === 40) child.kill('SIGKILL');
      }
    };
    await Promise.all([0, 1, 2, 3].map(writer));
    await killed;
    expect(child.signalCode).toBe('SIGKILL');

    const kept = await keptIn(trialFolder({ XDG_DATA_HOME: dataHome }));
    const jobs = new Set(kept.db.rows.jobs!.map((row) => row.id));
    for (const { job, bytes } of acknowledged) {
      expect(jobs.has(job), job).toBe(true);
      expect(kept.storage['job-artifacts']![`${job}/input/part.dxf`]?.bytes.toString(), job).toBe(bytes);
    }
    expect(acknowledged.length).toBeGreaterThanOrEqual(40);
  });
});

describe('a write the store cannot keep', () => {
  it('fails the request that made it, and nothing of it is left in the answers', async () => {
    const folder = newFolder();
    const run = await trial(folder);
    const { client, userId } = await signedIn(run.standin);

    // Another process holding the store's write lock: the row cannot be kept.
    const other = new (loadSqlite().DatabaseSync)(join(folder, STORE_FILE));
    other.exec('BEGIN IMMEDIATE');
    const held = await client.from('jobs').insert({ title: 'Not kept' }).select('id').single();
    other.exec('ROLLBACK');
    other.close();
    expect(held.error?.message).toMatch(/^the local trial could not keep this change: database is locked/);
    expect((await client.from('jobs').select('title')).data).toEqual([]);

    // A folder the objects cannot be written into.
    const [job] = run.standin.seed('jobs', { owner_id: userId, title: 'Files' });
    rmSync(join(folder, OBJECTS_FOLDER), { recursive: true });
    writeFileSync(join(folder, OBJECTS_FOLDER), 'in the way');
    const upload = await client.storage.from('job-artifacts').upload(`${job!.id}/input/a.dxf`, new TextEncoder().encode('0\nEOF'));
    expect(upload.error?.message).toMatch(/^the local trial could not keep this change: ENOTDIR/);
    expect((await client.storage.from('job-artifacts').download(`${job!.id}/input/a.dxf`)).error).not.toBeNull();
    await run.stop();
  });
});

describe('a sign-up the store cannot keep whole', () => {
  it('leaves no account, no profile and no use of its invitation, now or after a restart', async () => {
    const folder = newFolder();
    const run = await trial(folder);
    run.standin.seed('invitations', { code: 'WHOLE00001', max_uses: 5 });
    const session = vi.spyOn(TrialStore.prototype, 'session').mockImplementationOnce(() => {
      throw new Error('the local trial could not keep this change: disk I/O error');
    });
    const signUp = () => clientOf(run.standin).auth.signUp({ email: 'whole@example.test', password: 'whole-password', options: { data: { invite_code: 'WHOLE00001' } } });
    expect((await signUp()).error?.message).toMatch(/disk I\/O error/);
    session.mockRestore();
    const left = () => [run.standin.auth.accountCount, run.standin.db.rows('profiles').length, run.standin.db.find('invitations', 'code', 'WHOLE00001')?.uses];
    expect(left()).toEqual([0, 0, 0]);
    await run.stop();
    const kept = await keptIn(folder);
    expect([kept.auth.users.length, kept.db.rows.profiles, kept.db.rows.invitations![0]!.uses]).toEqual([0, [], 0]);
  });
});

describe('the keys of kept rows', () => {
  /** What a write that breaks a key answers, or null when it was taken. */
  function refusal(write: () => unknown): unknown {
    try {
      write();
      return null;
    } catch (error) {
      return (error as { status?: number; body?: unknown }).body === undefined ? error : { status: (error as { status: number }).status, ...(error as { body: object }).body };
    }
  }
  const clash = (constraint: string, key: string) => ({
    status: 409,
    code: '23505',
    message: `duplicate key value violates unique constraint "${constraint}"`,
    details: `Key ${key} already exists.`,
    hint: null,
  });

  it('refuses a clash on inserts and updates, takes a key an update, a delete or its cascade freed, and refuses the same after a restart', async () => {
    const folder = newFolder();
    let run = await trial(folder);
    const [job, other] = run.standin.seed('jobs', [{ title: 'Asked' }, { title: 'Other' }]);
    const [first, second] = run.standin.seed('job_questions', [
      { job_id: job!.id, round: 1 },
      { job_id: job!.id, round: 2 },
    ]);
    const round = (standin: Standin, id: unknown) => standin.db.find('job_questions', 'id', id)!;
    const ofJob = (n: number) => clash('job_questions_job_id_round_key', `(job_id, round)=(${String(job!.id)}, ${n})`);
    /** Rows of the job in rounds 1 and 2 (`first`'s id in the first), and `second` in round `at`. */
    const clashes = (standin: Standin, at: number) => {
      const { db } = standin;
      expect(
        [
          () => db.insert('job_questions', { id: first!.id, job_id: other!.id, round: 1 }),
          () => db.insert('job_questions', { job_id: job!.id, round: 2 }),
          () => db.update('job_questions', round(standin, second!.id), { round: 1 }),
          () => db.update('job_questions', round(standin, second!.id), { id: first!.id }),
          // A row keeps its own key.
          () => db.update('job_questions', round(standin, second!.id), { round: at }),
        ].map(refusal),
      ).toEqual([clash('job_questions_pkey', `(id)=(${String(first!.id)})`), ofJob(2), ofJob(1), clash('job_questions_pkey', `(id)=(${String(first!.id)})`), null]);
    };
    clashes(run.standin, 2);
    const { db } = run.standin;
    // A key an update or a delete freed is taken; the key the update took is held.
    const moved = [
      () => db.update('job_questions', round(run.standin, second!.id), { round: 3 }),
      () => db.insert('job_questions', { job_id: job!.id, round: 2 }),
      () => db.update('job_questions', db.rows('job_questions').at(-1)!, { round: 3 }),
      () => db.delete('job_questions', round(run.standin, first!.id)),
      () => db.insert('job_questions', { id: first!.id, job_id: job!.id, round: 1 }),
    ];
    expect(moved.map(refusal)).toEqual([null, null, ofJob(3), null, null]);
    await run.stop();

    run = await trial(folder);
    clashes(run.standin, 3);
    // The rows its job's deletion takes with it free their keys.
    run.standin.db.delete('jobs', run.standin.db.find('jobs', 'id', job!.id)!);
    expect(run.standin.db.rows('job_questions')).toEqual([]);
    expect([
      refusal(() => run.standin.db.insert('job_questions', { id: second!.id, job_id: job!.id, round: 2 })),
      refusal(() => run.standin.db.insert('job_questions', { job_id: job!.id, round: 2 })),
    ]).toEqual([null, ofJob(2)]);
    await run.stop();
  });
});

describe('a batch of rows', () => {
  const suggestion = (key: string): Row => ({ library: 'materials', op: 'add', key, item: { grade: key }, source_kind: 'import' });
  const keys = (standin: Standin) => standin.db.rows('org_suggestions').map((row) => row.key);

  it('is kept in one transaction, or not at all: memory and the store agree after a failure', async () => {
    const folder = newFolder();
    let run = await trial(folder);
    const store = run.standin.db.keeper as TrialStore;
    const exec = vi.spyOn(store['db'], 'exec');
    const batch = Array.from({ length: 500 }, (_, i) => suggestion(`Q${i}`));
    run.standin.db.insertMany('org_suggestions', batch);
    expect(exec.mock.calls.filter(([sql]) => sql === 'COMMIT')).toHaveLength(1);

    // The store failing at the batch's third row, and a batch that repeats a key within itself.
    const insertRow = store['insertRow'].bind(store);
    let rowsKept = 0;
    store['insertRow'] = (table, row) => {
      if (++rowsKept === 3) throw new Error('disk I/O error');
      insertRow(table, row);
    };
    expect(() => run.standin.db.insertMany('org_suggestions', [suggestion('A'), suggestion('B'), suggestion('C'), suggestion('D')])).toThrow(
      'the local trial could not keep this change: disk I/O error',
    );
    store['insertRow'] = insertRow;
    const id = crypto.randomUUID();
    expect(() => run.standin.db.insertMany('org_suggestions', [{ ...suggestion('E'), id }, suggestion('F'), { ...suggestion('G'), id }])).toThrow(
      'duplicate key value violates unique constraint "org_suggestions_pkey"',
    );
    expect(keys(run.standin)).toEqual(batch.map((row) => row.key));
    // Nothing of the failed batches holds a key: the same rows go in whole.
    run.standin.db.insertMany('org_suggestions', [suggestion('A'), { ...suggestion('E'), id }]);
    const inMemory = structuredClone(run.standin.db.rows('org_suggestions'));
    await run.stop();

    run = await trial(folder);
    expect(run.standin.db.rows('org_suggestions')).toEqual(inMemory);
    expect(keys(run.standin).slice(-2)).toEqual(['A', 'E']);
    await run.stop();
  });

  it("of a run's suggestions is written in slices, each kept at once, with other requests answered between them", async () => {
    const folder = newFolder();
    let run = await trial(folder);
    const { standin } = run;
    const { client, userId } = await signedIn(standin);
    const count = 2 * SUGGESTION_SLICE + 7;
    const worker = new SimulatedJobWorker(standin, { script: [{ kind: 'suggest', suggestions: Array.from({ length: count }, (_, i) => suggestion(`Q${i}`)) }, { kind: 'succeed' }] });
    // Claimed by this worker already: the trial's own worker leaves it alone.
    const [job] = standin.seed('jobs', { owner_id: userId, title: 'Import', status: 'claimed', worker_id: worker.workerId });
    const slices = vi.spyOn(standin.db.keeper!, 'insertedMany');

    // The run waits after its first slice until it is let go.
    const between = worker['betweenSlices'].bind(worker);
    let reached!: () => void;
    const atFirstPause = new Promise<void>((resolve) => (reached = resolve));
    let letGo!: () => void;
    const held = new Promise<void>((resolve) => (letGo = resolve));
    let pauses = 0;
    worker['betweenSlices'] = async () => {
      if (++pauses === 1) {
        reached();
        await held;
      }
      return between();
    };
    const running = worker.run(job!);
    await atFirstPause;
    expect((await client.from('jobs').select('title')).data).toEqual([{ title: 'Import' }]);
    expect(standin.db.rows('org_suggestions')).toHaveLength(SUGGESTION_SLICE);
    letGo();
    await running;

    expect([standin.db.find('jobs', 'id', job!.id)?.status, slices.mock.calls.map(([, rows]) => rows.length)]).toEqual(['succeeded', [SUGGESTION_SLICE, SUGGESTION_SLICE, 7]]);
    await run.stop();
    run = await trial(folder);
    expect(run.standin.db.rows('org_suggestions').map((row) => [row.key, row.status, row.job_id])).toEqual(Array.from({ length: count }, (_, i) => [`Q${i}`, 'pending', job!.id]));
    await run.stop();
  });
});

describe('the data file of earlier versions', () => {
  /** Writes the old data file of a trial in which Ada made a job with a file. */
  async function oldFile(folder: string): Promise<{ text: string; job: string }> {
    const memory = await startStandin({ firstAccountAdmin: true });
    const { client, userId } = await signedIn(memory);
    const [job] = memory.seed('jobs', { owner_id: userId, title: 'Old bracket' });
    await client.storage.from('job-artifacts').upload(`${job!.id}/input/old.dxf`, new TextEncoder().encode('0\nOLD'));
    const text = stateText(memory.state());
    await memory.close();
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, OLD_DATA_FILE), text);
    return { text, job: String(job!.id) };
  }

  it('is carried over at the first start and left as it was; later starts read the store', async () => {
    const folder = newFolder();
    const { text, job } = await oldFile(folder);
    const first = await trial(folder);
    expect(first.standin.db.find('jobs', 'id', job)?.title).toBe('Old bracket');
    expect(first.standin.storage.get('job-artifacts', `${job}/input/old.dxf`)?.toString()).toBe('0\nOLD');
    first.standin.db.update('jobs', first.standin.db.find('jobs', 'id', job)!, { title: 'Changed since' });
    await first.stop();

    const kept = await keptIn(folder);
    expect(kept.db.rows.jobs!.map((row) => row.title)).toEqual(['Changed since']);
    expect(Object.keys(kept.storage['job-artifacts']!)).toEqual([`${job}/input/old.dxf`]);
    expect(readFileSync(join(folder, OLD_DATA_FILE), 'utf8')).toBe(text);
  });

  it.each([
    ['cut short', (good: string) => good.slice(0, good.length / 2), /^not valid JSON/],
    ['of another layout', (good: string) => JSON.stringify({ ...JSON.parse(good), version: 2 }), /^layout 2 is not 1/],
    ['with a password hash that is not base64', (good: string) => good.replace(/"passwordHash":"[^"]*"/, '"passwordHash":"not base64!"'), /^auth\.users\[0\]\.passwordHash is not base64$/],
    ['with a row its table refuses', (good: string) => good.replace('"title":"Old bracket"', '"title":{"en":"Bracket"}'), /^invalid input syntax for type text/],
  ])('%s is refused and left as it is, and tried again at the next start', async (_name, damage, reason) => {
    const folder = newFolder();
    const { text } = await oldFile(folder);
    const damaged = damage(text);
    writeFileSync(join(folder, OLD_DATA_FILE), damaged);
    expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: expect.stringMatching(reason), unreadable: true });
    expect(readFileSync(join(folder, OLD_DATA_FILE), 'utf8')).toBe(damaged);
    expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: expect.stringMatching(reason), unreadable: true });
  });
});

describe('kept files that are not what they should be', { timeout: 30_000 }, () => {
  it.each<[string, (folder: string) => void, RegExp]>([
    ['an old data file that is a FIFO', (folder) => execFileSync('mkfifo', [join(folder, OLD_DATA_FILE)]), /^standin\.json is a FIFO, not a file$/],
    ['a store that is a folder', (folder) => mkdirSync(join(folder, STORE_FILE)), /^trial\.sqlite is a folder, not a file$/],
    ['a store that is a link', (folder) => symlinkSync('/etc/hostname', join(folder, STORE_FILE)), /^trial\.sqlite is a link, not a file$/],
    ['an objects folder that is a link', (folder) => symlinkSync('/tmp', join(folder, OBJECTS_FOLDER)), /^objects is a link, not a folder$/],
  ])('refuses %s, saying why, and leaves it alone', async (_name, plant, reason) => {
    const folder = newFolder();
    mkdirSync(folder, { recursive: true });
    plant(folder);
    expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: expect.stringMatching(reason), unreadable: true });
  });

  it("refuses a kept file that belongs to another user, or that its user cannot read, in one line", async () => {
    const folder = newFolder();
    await usedTrial(folder);
    const store = join(folder, STORE_FILE);
    if (process.getuid!() === 0) chownSync(store, 65534, 65534);
    else symlinkSync('/etc/passwd', join(folder, OLD_DATA_FILE));
    expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: expect.stringMatching(/belongs to another user|is a link/), unreadable: true });

    // Unreadable to its own user: root reads every file, so that user is another one then.
    const dataHome = join(root, 'unreadable-home');
    const own = trialFolder({ XDG_DATA_HOME: dataHome });
    mkdirSync(own, { recursive: true });
    writeFileSync(join(own, OLD_DATA_FILE), '{}', { mode: 0o000 });
    const as = process.getuid!() === 0 ? 65534 : undefined;
    if (as !== undefined) {
      chmodSync(root, 0o711);
      execFileSync('chown', ['-R', `${as}:${as}`, dataHome]);
    }
    const refused = await standin(['--trial'], dataHome, as);
    expect(refused.code).toBe(1);
    expect(refused.stderr.trim().split('\n')).toEqual([expect.stringMatching(/^stand-in: cannot read the trial's data in .*\(standin\.json cannot be read and written: EACCES.*\).*--reset/)]);
  });
});

describe('a damaged store', { timeout: 30_000 }, () => {
  const ada = { email: 'ada@example.test', password: 'ada-password' };
  /** Ada, signed in to the running trial. */
  async function adaIn(standin: Standin) {
    const client = clientOf(standin);
    const { error } = await client.auth.signInWithPassword(ada);
    if (error) throw error;
    return client;
  }
  /** A trial in which Ada made a job with two files, and left; answers the files' paths and where their bytes lie. */
  async function twoFiles(folder: string) {
    const run = await trial(folder);
    const { id } = run.standin.createUser(ada);
    const [job] = run.standin.seed('jobs', { owner_id: id, title: 'Files' });
    const paths = ['a', 'b'].map((name) => `${String(job!.id)}/input/${name}.dxf`);
    const client = await adaIn(run.standin);
    for (const path of paths) expect((await client.storage.from('job-artifacts').upload(path, new TextEncoder().encode(`bytes of ${path}`))).error).toBeNull();
    await run.stop();
    const store = new (loadSqlite().DatabaseSync)(join(folder, STORE_FILE));
    const files = paths.map((path) => join(folder, OBJECTS_FOLDER, (store.prepare('SELECT file FROM objects WHERE path = ?').get(path) as { file: string }).file));
    store.close();
    return { job: String(job!.id), paths, files };
  }
  const download = async (standin: Standin, path: string) => {
    const { data, error } = await (await adaIn(standin)).storage.from('job-artifacts').download(path);
    return error ? `refused: ${error.message}` : await data.text();
  };

  it.each<[string, (folder: string) => void, RegExp]>([
    ['emptied', (folder) => writeFileSync(join(folder, STORE_FILE), ''), /^trial\.sqlite is empty while objects\/ holds 2 stored file\(s\) of \d+ bytes$/],
    ['removed', (folder) => rmSync(join(folder, STORE_FILE)), /^trial\.sqlite is missing while objects\/ holds 2 stored file\(s\) of \d+ bytes$/],
    ['overwritten', (folder) => writeFileSync(join(folder, STORE_FILE), Buffer.alloc(8192, 7)), /^trial\.sqlite: file is not a database$/],
  ])('%s while its files remain, is no new trial: the start refuses, and every file stays', async (_name, damage, reason) => {
    const folder = newFolder();
    const { files } = await twoFiles(folder);
    damage(folder);
    const before = existsSync(join(folder, STORE_FILE)) ? readFileSync(join(folder, STORE_FILE)) : null;
    for (let start = 0; start < 2; start++) expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: expect.stringMatching(reason), unreadable: true });
    expect(files.map((file) => readFileSync(file, 'utf8'))).toEqual([expect.stringMatching(/^bytes of /), expect.stringMatching(/^bytes of /)]);
    expect(existsSync(join(folder, STORE_FILE)) ? readFileSync(join(folder, STORE_FILE)) : null).toEqual(before);
  });

  it.each<[string, (files: string[], folder: string) => void, RegExp | null, RegExp, RegExp | null]>([
    ['one file missing', (files) => rmSync(files[0]!), /^1 stored file\(s\) cannot be read .*: objects\/\S+ \(job-artifacts\/\S+\/a\.dxf\) is missing$/, /is missing$/, null],
    ['the objects folder removed', (_files, folder) => rmSync(join(folder, OBJECTS_FOLDER), { recursive: true }), /^2 stored file\(s\) cannot be read .*is missing, and 1 more$/, /is missing$/, /is missing$/],
    ['one file cut short', (files) => writeFileSync(files[0]!, '0'), /^1 stored file\(s\) cannot be read .*holds 1 bytes, not the \d+ kept$/, /holds 1 bytes, not the \d+ kept$/, null],
    ['one file of the right size with other bytes', (files) => writeFileSync(files[0]!, readFileSync(files[0]!, 'utf8').replace('bytes', 'BYTES')), null, /holds other bytes than were kept \(its checksum differs\)$/, null],
  ])('with %s starts, and refuses only what it cannot read when asked for it', async (_name, damage, note, first, second) => {
    const folder = newFolder();
    const { paths, files } = await twoFiles(folder);
    damage(files, folder);
    const run = await trial(folder);
    expect(run.notes).toEqual(note ? [expect.stringMatching(note)] : []);
    const refusal = (pattern: RegExp) => expect.stringMatching(new RegExp(`^refused: The local trial cannot read the stored file job-artifacts/\\S+: objects/\\S+ ${pattern.source}`));
    expect(await download(run.standin, paths[0]!)).toEqual(refusal(first));
    expect(await download(run.standin, paths[1]!)).toEqual(second ? refusal(second) : `bytes of ${paths[1]}`);
    // The rest of the trial goes on: its account, its job, new files.
    const client = await adaIn(run.standin);
    expect((await client.from('jobs').select('title')).data).toEqual([{ title: 'Files' }]);
    expect((await client.storage.from('job-artifacts').upload(paths[0]!, new TextEncoder().encode('again'), { upsert: true })).error).toBeNull();
    expect(await download(run.standin, paths[0]!)).toBe('again');
    await run.stop();
  });

  it('sets aside the files no kept row names, saying so, and removes only a write cut short', async () => {
    const folder = newFolder();
    await twoFiles(folder);
    writeFileSync(join(folder, OBJECTS_FOLDER, 'stray'), 'kept by nobody');
    writeFileSync(join(folder, OBJECTS_FOLDER, 'half.tmp'), 'cut short');
    const run = await trial(folder);
    expect(run.notes).toEqual([`1 file(s) in objects/ that no kept row names were set aside in ${join(folder, 'set-aside')}`]);
    await run.stop();
    expect([readFileSync(join(folder, 'set-aside', 'stray'), 'utf8'), existsSync(join(folder, OBJECTS_FOLDER, 'half.tmp')), readdirSync(join(folder, OBJECTS_FOLDER))]).toEqual(['kept by nobody', false, [expect.any(String), expect.any(String)]]);
    const again = await trial(folder);
    expect(again.notes).toEqual([]);
    await again.stop();
  });

  it('reads a store kept before files had checksums: its files as they are, new ones checked', async () => {
    const folder = newFolder();
    const { paths, files } = await twoFiles(folder);
    const store = new (loadSqlite().DatabaseSync)(join(folder, STORE_FILE));
    store.exec("ALTER TABLE objects DROP COLUMN sha256; UPDATE meta SET value = CAST('1' AS BLOB) WHERE key = 'layout'");
    store.close();
    writeFileSync(files[0]!, readFileSync(files[0]!, 'utf8').replace('bytes', 'BYTES'));
    const run = await trial(folder);
    expect(await download(run.standin, paths[0]!)).toBe(`BYTES of ${paths[0]}`);
    const client = await adaIn(run.standin);
    expect((await client.storage.from('job-artifacts').upload(paths[1]!, new TextEncoder().encode('checked'), { upsert: true })).error).toBeNull();
    await run.stop();
    const reopened = new (loadSqlite().DatabaseSync)(join(folder, STORE_FILE));
    const { file } = reopened.prepare('SELECT file FROM objects WHERE path = ?').get(paths[1]!) as { file: string };
    expect(Buffer.from((reopened.prepare("SELECT value FROM meta WHERE key = 'layout'").get() as { value: Uint8Array }).value).toString()).toBe('2');
    reopened.close();
    writeFileSync(join(folder, OBJECTS_FOLDER, file), 'CHECKED');
    const again = await trial(folder);
    expect(await download(again.standin, paths[1]!)).toMatch(/its checksum differs/);
    await again.stop();
  });

  it('takes a job\'s files with its row, through the gateway too, and those of jobs gone before at the next start', async () => {
    const folder = newFolder();
    const { job, paths } = await twoFiles(folder);
    let run = await trial(folder);
    const client = await adaIn(run.standin);
    expect((await client.from('jobs').delete().eq('id', job).select('id')).data).toEqual([{ id: job }]);
    expect(paths.map((path) => run.standin.storage.has('job-artifacts', path))).toEqual([false, false]);
    await run.stop();
    expect(readdirSync(join(folder, OBJECTS_FOLDER))).toEqual([]);

    // A store whose job row went while its files stayed (as a removal that failed leaves it).
    const left = newFolder();
    await twoFiles(left);
    const store = new (loadSqlite().DatabaseSync)(join(left, STORE_FILE));
    store.exec("DELETE FROM rows WHERE tbl = 'jobs'");
    store.close();
    run = await trial(left);
    expect(run.notes).toEqual(['2 stored file(s) of jobs deleted before were removed']);
    expect(run.standin.storage.paths('job-artifacts')).toEqual([]);
    await run.stop();
    expect(readdirSync(join(left, OBJECTS_FOLDER))).toEqual([]);
  });

  it('says in one line why a start failed that could read its store (a full disk)', async () => {
    const folder = newFolder();
    await twoFiles(folder);
    const attach = vi.spyOn(TrialStore.prototype, 'attach').mockImplementation(() => {
      throw new Error('the local trial could not keep this change: database or disk is full');
    });
    try {
      expect(await startTrial({ port: 0, folder })).toEqual({ ok: false, reason: 'the local trial could not keep this change: database or disk is full', unreadable: false });
    } finally {
      attach.mockRestore();
    }
    // Nothing was lost: the next start has it all.
    const run = await trial(folder);
    expect(run.standin.db.rows('jobs')).toHaveLength(1);
    await run.stop();
  });
});

// Each start of the command is a process of its own, which a loaded machine starts slowly.
describe('the command line', { timeout: 30_000 }, () => {
  it.each<[string, (file: string) => void, RegExp]>([
    ['a damaged file', (file) => writeFileSync(file, '{"version":1,'), /\(not valid JSON.*\)/],
    ['a FIFO, which never hangs it', (file) => execFileSync('mkfifo', [file]), /\(standin\.json is a FIFO, not a file\)/],
  ])('refuses to start over %s in one line, leaving it as it is', async (name, plant, reason) => {
    const dataHome = join(root, `refused-${name.split(' ')[1]}-home`);
    const folder = trialFolder({ XDG_DATA_HOME: dataHome });
    mkdirSync(folder, { recursive: true });
    plant(join(folder, OLD_DATA_FILE));
    const refused = await standin(['--trial'], dataHome);
    expect(refused.code).toBe(1);
    expect(refused.stderr.trim().split('\n')).toEqual([expect.stringMatching(/^stand-in: cannot read the trial's data in .*trial \(.*\), so it was left as it is;.*--reset/)]);
    expect(refused.stderr).toMatch(reason);
    expect(refused.stderr).toContain(folder);
    const file = join(folder, OLD_DATA_FILE);
    expect(lstatSync(file).isFIFO() || readFileSync(file, 'utf8') === '{"version":1,').toBe(true);
  });

  it('refuses a store emptied while its files remain in one line, saying what --reset would throw away', async () => {
    const dataHome = join(root, 'emptied-home');
    const folder = trialFolder({ XDG_DATA_HOME: dataHome });
    await usedTrial(folder);
    writeFileSync(join(folder, STORE_FILE), '');
    const refused = await standin(['--trial'], dataHome);
    expect(refused.code).toBe(1);
    expect(refused.stderr.trim().split('\n')).toEqual([
      expect.stringMatching(
        /^stand-in: cannot read the trial's data in \S+ \(trial\.sqlite is empty while objects\/ holds 1 stored file\(s\) of 9 bytes\), so it was left as it is; .*--reset.*, which throws away trial\.sqlite \(0 bytes: every account, job and setting\) and 1 stored file\(s\) of 9 bytes in objects\/$/,
      ),
    ]);
  });

  it.each<[string, string[], RegExp]>([
    ['the trial', ['--trial'], /^stand-in: the trial in \S+ did not start \(listen EADDRINUSE.*\); its data was left as it is$/],
    ['the stand-in in memory', [], /^stand-in: did not start: listen EADDRINUSE/],
  ])('says in one line that %s did not start on a port another holds', async (name, args, line) => {
    const dataHome = join(root, `taken-${args.length}-home`);
    await usedTrial(trialFolder({ XDG_DATA_HOME: dataHome }));
    const holder = createServer();
    await new Promise<void>((resolve) => holder.listen(0, '127.0.0.1', resolve));
    try {
      const refused = await standin([...args, '--port', String((holder.address() as AddressInfo).port)], dataHome);
      expect([refused.code, refused.stderr.trim().split('\n')], name).toEqual([1, [expect.stringMatching(line)]]);
    } finally {
      holder.close();
    }
  });

  it('starts afresh with --reset, without a word on its error output', async () => {
    const dataHome = join(root, 'data-home');
    const folder = trialFolder({ XDG_DATA_HOME: dataHome });
    await usedTrial(folder);
    writeFileSync(join(folder, OLD_DATA_FILE), '{"version":1,');
    const reset = await standin(['--trial', '--reset', '--invite', 'fresh00001'], dataHome);
    expect(reset).toMatchObject({ code: 0, stderr: '' });
    expect(reset.stdout).toContain(`trial data in ${folder}`);
    // The old data file goes too: kept, it would be carried over again at the next start.
    expect(existsSync(join(folder, OLD_DATA_FILE))).toBe(false);
    const kept = await keptIn(folder);
    expect(kept.auth.users).toEqual([]);
    expect(kept.storage['job-artifacts']).toEqual({});
    expect(kept.db.rows.jobs).toEqual([]);
    expect(kept.db.rows.invitations).toEqual([expect.objectContaining({ code: 'FRESH00001' })]);
  });

  it('offers the first invitation and the administrator line only while the trial has no account', async () => {
    const dataHome = join(root, 'first-invite-home');
    const first = await standin(['--trial', '--first-invite', 'first00001'], dataHome);
    expect(first).toMatchObject({ code: 0, stderr: '' });
    expect(first.stdout).toContain('invitation code FIRST00001; the first account is the administrator.');

    // Once an account exists, a start with a new code makes no invitation and says to sign in.
    const folder = trialFolder({ XDG_DATA_HOME: dataHome });
    const run = await trial(folder);
    run.standin.createUser({ email: 'owner@example.test', password: 'owner-password', admin: true });
    await run.stop();

    const again = await standin(['--trial', '--first-invite', 'second0001'], dataHome);
    expect(again.code).toBe(0);
    expect(again.stdout).not.toContain('the first account is the administrator');
    expect(again.stdout).toContain('Sign in with an account of the trial');
    expect((await keptIn(folder)).db.rows.invitations!.map((row) => row.code)).toEqual(['FIRST00001']);
  });

  it('keeps its data in memory only without --trial, and takes --reset only with it', async () => {
    const dataHome = join(root, 'untouched-home');
    expect((await standin([], dataHome)).code).toBe(0);
    const misused = await standin(['--reset'], dataHome);
    expect(misused.code).toBe(1);
    expect(misused.stderr.trim()).toBe('stand-in: --reset goes with --trial, whose data it discards');
    expect(() => statSync(join(dataHome, 'com.vorn.corvane'))).toThrow(/ENOENT/);
  });
});
