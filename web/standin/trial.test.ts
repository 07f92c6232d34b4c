// The local trial's data file: what a restart brings back, what the file never holds in the
// clear, a damaged file that is refused and left alone, and --reset on the command line.
import { spawn } from 'node:child_process';
import { chmodSync, chownSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { parseState } from './keptState';
import { startTrial } from './trial';
import { clientOf, eventually } from './testing';
import { trialDataFile, writeTrialData } from './trialData';

const folder = mkdtempSync(join(tmpdir(), 'corvane-trial-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
let files = 0;
const newFile = () => join(folder, `run-${++files}`, 'trial', 'standin.json');

async function trial(file: string) {
  const started = await startTrial({ port: 0, file, saveDelayMs: 10 });
  if (!started.ok) throw new Error(started.reason);
  return started;
}

/** A trial in which Ada signed up (its first account), made a job with an input file, and left. */
async function usedTrial(file: string) {
  const run = await trial(file);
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
    const file = newFile();
    const { session, job } = await usedTrial(file);
    const run = await trial(file);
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

  it('keeps no password or refresh token in the clear, in a file only its user reads', async () => {
    const file = newFile();
    const { session } = await usedTrial(file);
    const text = readFileSync(file, 'utf8');
    expect(text).toContain('ada@example.test');
    expect(text).not.toContain('ada-password');
    expect(text).not.toContain(session.refresh_token);
    expect(statSync(file).mode & 0o777).toBe(0o600);
  });

  it('saves a change soon, not only at exit', async () => {
    const file = newFile();
    const run = await trial(file);
    run.standin.seed('invitations', { code: 'SOON000001', max_uses: 1 });
    await eventually(() => expect(parseState(readFileSync(file, 'utf8')).db.rows.invitations).toEqual([expect.objectContaining({ code: 'SOON000001' })]));
    await run.stop();
  });
});

describe('a damaged data file', () => {
  it.each([
    ['cut short', (good: string) => good.slice(0, good.length / 2), /^not valid JSON/],
    ['of another layout', (good: string) => JSON.stringify({ ...JSON.parse(good), version: 2 }), /^layout 2 is not 1/],
    ['with a password hash that is not base64', (good: string) => good.replace(/"passwordHash":"[^"]*"/, '"passwordHash":"not base64!"'), /^auth\.users\[0\]\.passwordHash is not base64$/],
    ['with a row its table refuses', (good: string) => good.replace('"title":"Bracket"', '"title":{"en":"Bracket"}'), /^invalid input syntax for type text/],
  ])('%s is refused and left as it is', async (_name, damage, reason) => {
    const file = newFile();
    await usedTrial(file);
    const damaged = damage(readFileSync(file, 'utf8'));
    writeFileSync(file, damaged);
    const started = await startTrial({ port: 0, file });
    expect(started).toEqual({ ok: false, reason: expect.stringMatching(reason) });
    expect(readFileSync(file, 'utf8')).toBe(damaged);
  });
});

describe('files planted beside the data', () => {
  it.each([
    ['a link to another file', (temporary: string, target: string) => symlinkSync(target, temporary)],
    ['a world-writable leftover', (temporary: string) => {
      writeFileSync(temporary, 'left over');
      chmodSync(temporary, 0o666);
    }],
  ])('a save is never written through %s under the temporary name', async (_name, plant) => {
    const file = newFile();
    const run = await trial(file);
    await run.stop();
    const target = join(dirname(file), 'elsewhere');
    writeFileSync(target, 'not the trial');
    chmodSync(target, 0o644);
    plant(`${file}.tmp`, target);

    writeTrialData(file, run.standin.state());
    expect(readFileSync(target, 'utf8')).toBe('not the trial');
    expect(statSync(target).mode & 0o777).toBe(0o644);
    expect(lstatSync(file).isSymbolicLink()).toBe(false);
    expect(statSync(file).mode & 0o777).toBe(0o600);
    expect(parseState(readFileSync(file, 'utf8')).auth.signingKey.length).toBeGreaterThan(0);
  });

  it('refuses a kept file that belongs to another user, and leaves it alone', async () => {
    const file = newFile();
    await (await trial(file)).stop();
    const kept = readFileSync(file, 'utf8');
    if (process.getuid!() === 0) chownSync(file, 65534, 65534);
    else {
      // Without the right to give a file away, a link to one of root's files stands in.
      rmSync(file);
      symlinkSync('/etc/passwd', file);
    }
    const started = await startTrial({ port: 0, file });
    expect(started).toEqual({ ok: false, reason: expect.stringMatching(/^the file belongs to another user/) });
    if (process.getuid!() === 0) expect(readFileSync(file, 'utf8')).toBe(kept);
  });
});

describe('the command line', () => {
  const web = fileURLToPath(new URL('..', import.meta.url));

  /** Runs the stand-in's command until it exits, or until it serves and is then told to stop. */
  function standin(args: string[], dataHome: string): Promise<{ code: number | null; stdout: string; stderr: string }> {
    return new Promise((resolve, reject) => {
      const child = spawn(process.execPath, ['--import', 'tsx', 'standin/main.ts', '--port', '0', ...args], { cwd: web, env: { ...process.env, XDG_DATA_HOME: dataHome } });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (chunk: Buffer) => {
        stdout += chunk;
        if (stdout.includes('backend stand-in on ')) child.kill('SIGTERM');
      });
      child.stderr.on('data', (chunk: Buffer) => (stderr += chunk));
      child.on('error', reject);
      child.on('exit', (code) => resolve({ code, stdout, stderr }));
    });
  }

  it('refuses to start over a damaged file in one line, and starts afresh with --reset', async () => {
    const dataHome = join(folder, 'data-home');
    const file = trialDataFile({ XDG_DATA_HOME: dataHome });
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, '{"version":1,');

    const refused = await standin(['--trial'], dataHome);
    expect(refused.code).toBe(1);
    expect(refused.stderr.trim().split('\n')).toEqual([expect.stringMatching(/^stand-in: cannot read the trial's data in .*standin\.json \(not valid JSON.*\).*--reset/)]);
    expect(refused.stderr).toContain(file);
    expect(readFileSync(file, 'utf8')).toBe('{"version":1,');

    const reset = await standin(['--trial', '--reset', '--invite', 'fresh00001'], dataHome);
    expect(reset).toMatchObject({ code: 0, stderr: expect.not.stringContaining('stand-in:') });
    expect(reset.stdout).toContain(`trial data in ${file}`);
    const kept = parseState(readFileSync(file, 'utf8'));
    expect(kept.auth.users).toEqual([]);
    expect(kept.db.rows.invitations).toEqual([expect.objectContaining({ code: 'FRESH00001' })]);
  });

  it('offers the first invitation and the administrator line only while the trial has no account', async () => {
    const dataHome = join(folder, 'first-invite-home');
    const first = await standin(['--trial', '--first-invite', 'first00001'], dataHome);
    expect(first.code).toBe(0);
    expect(first.stdout).toContain('invitation code FIRST00001; the first account is the administrator.');

    // Once an account exists, a start with a new code makes no invitation and says to sign in.
    const file = trialDataFile({ XDG_DATA_HOME: dataHome });
    const kept = parseState(readFileSync(file, 'utf8'));
    const trial = await startTrial({ port: 0, file, saveDelayMs: 0 });
    if (!trial.ok) throw new Error(trial.reason);
    trial.standin.createUser({ email: 'owner@example.test', password: 'owner-password', admin: true });
    await trial.stop();
    expect(kept.db.rows.invitations).toEqual([expect.objectContaining({ code: 'FIRST00001' })]);

    const again = await standin(['--trial', '--first-invite', 'second0001'], dataHome);
    expect(again.code).toBe(0);
    expect(again.stdout).not.toContain('the first account is the administrator');
    expect(again.stdout).toContain('Sign in with an account of the trial');
    expect(parseState(readFileSync(file, 'utf8')).db.rows.invitations.map((row) => row.code)).toEqual(['FIRST00001']);
  });

  it('keeps its data in memory only without --trial, and takes --reset only with it', async () => {
    const dataHome = join(folder, 'untouched-home');
    expect((await standin([], dataHome)).code).toBe(0);
    const misused = await standin(['--reset'], dataHome);
    expect(misused.code).toBe(1);
    expect(misused.stderr.trim()).toBe('stand-in: --reset goes with --trial, whose data it discards');
    expect(() => statSync(join(dataHome, 'com.vorn.corvane'))).toThrow(/ENOENT/);
  });
});
