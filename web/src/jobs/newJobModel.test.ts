import { describe, expect, test, vi } from 'vitest';
import { jobRow } from '../../tests/jobFixtures';
import type { BuiltinAgent, JobArtifact, Worker } from '../data/records';
import {
  addFiles,
  automaticTitle,
  canSubmit,
  chooseAgent,
  effortChoices,
  engineFor,
  jobOptions,
  offeredWorkers,
  priorityOf,
  sentEffort,
  sentTitle,
  settingsFrom,
  shortcutKeys,
  shownEffort,
} from './newJobModel';

// The model is pure, but the workers feature it reads through also holds their live queries.
vi.mock('../data/backendClient', () => ({ backendClient: {} }));

function agent(id: string, fields: Partial<BuiltinAgent> = {}): BuiltinAgent {
  return {
    id,
    name: { en: id },
    summary: {},
    enabled: true,
    sort_order: 0,
    default_effort: 'high',
    efforts: ['low', 'medium', 'high'],
    input_extensions: ['.dxf'],
    inputs_optional: false,
    ...fields,
  };
}

const NOW = Date.parse('2026-03-01T12:00:00Z');
const beat = (msAgo: number) => new Date(NOW - msAgo).toISOString();

function worker(id: string, fields: Partial<Worker> = {}): Worker {
  return {
    id,
    name: id,
    owner_id: 'u1',
    owner_name: 'Ada',
    status: 'idle',
    last_heartbeat_at: beat(1000),
    engines: ['codex'],
    engine_status: {},
    capabilities: { builtin_agents: ['tobin'] },
    current_job_id: null,
    version: null,
    ...fields,
  };
}

function artifact(id: string, name: string, kind: JobArtifact['kind'] = 'input'): JobArtifact {
  return { id, job_id: 'r0', kind, name, storage_path: `r0/input/${id}`, mime_type: null, size_bytes: 3, created_at: '2026-01-01T00:00:00Z' };
}

describe('choosing the agent', () => {
  const agents = [agent('late', { sort_order: 2 }), agent('off', { enabled: false, sort_order: 0 }), agent('first', { sort_order: 1 })];
  test.each([
    ['custom', false, 'first'],
    ['custom', true, 'custom'],
    ['late', false, 'late'],
    ['off', false, 'first'],
    [null, true, 'first'],
  ])('%j for an administrator %j gives %j', (requested, admin, chosen) => {
    const choice = chooseAgent(requested, agents, admin);
    expect(choice.kind === 'agent' ? choice.agent.id : choice.kind).toBe(chosen);
  });
  test.each([
    [true, 'custom'],
    [false, 'none'],
  ])('with no enabled agent, an administrator %j gets %j', (admin, kind) => {
    expect(chooseAgent('x', [agent('off', { enabled: false })], admin).kind).toBe(kind);
  });
});

describe('adding files', () => {
  const dxf = agent('tobin');
  const file = (name: string) => ({ name });
  test('ignores names the agent does not take, case-insensitively, and lists a name once', () => {
    const first = addFiles([], [file('a.dxf'), file('B.DXF'), file('c.step')], dxf);
    expect(first).toEqual({ files: [file('a.dxf'), file('B.DXF')], ignored: ['c.step'] });
    const second = addFiles(first.files, [file('a.dxf'), file('d.dxf')], dxf);
    expect(second.files.map((f) => f.name)).toEqual(['a.dxf', 'B.DXF', 'd.dxf']);
    expect(second.ignored).toEqual([]);
  });
  test('the custom task takes every file', () => {
    expect(addFiles([], [file('x.bin')], null).files).toEqual([file('x.bin')]);
  });
});

describe('workers and engines offered', () => {
  test('own workers that run the agent, busy first, then by status and name', () => {
    const workers = [
      worker('zeta'),
      worker('alpha'),
      worker('gone', { last_heartbeat_at: beat(90_001), status: 'busy' }),
      worker('busy', { status: 'busy' }),
      worker('draining', { status: 'draining' }),
      worker('shared', { owner_id: 'u2' }),
      worker('other-agent', { capabilities: { builtin_agents: ['tavelo'] } }),
    ];
    expect(offeredWorkers(workers, 'u1', agent('tobin'), NOW).map((w) => w.id)).toEqual(['busy', 'alpha', 'zeta', 'draining', 'gone']);
    expect(offeredWorkers(workers, 'u1', null, NOW)).toHaveLength(6);
  });

  const signedOut = { subscription: { kind: 'none' } };
  test.each([
    [null, 'codex', null],
    [worker('w', { engines: ['codex', 'claude-code'] }), 'claude-code', 'claude-code'],
    [worker('w', { engines: ['codex', 'claude-code'], engine_status: { codex: signedOut } }), 'codex', 'claude-code'],
    [worker('w', { engines: ['codex'], engine_status: { codex: signedOut } }), 'codex', null],
  ])('engine of %j with %j chosen: %j', (w, chosen, engine) => {
    expect(engineFor(w, chosen)).toBe(engine);
  });

  test('a worker whose only engine is signed out blocks submitting', () => {
    const base = { creating: false, choice: { kind: 'agent', agent: agent('tobin') } as const, title: '', instructions: '', fileCount: 1 };
    expect(canSubmit({ ...base, worker: worker('w') })).toBe(true);
    expect(canSubmit({ ...base, worker: worker('w', { engine_status: { codex: signedOut } }) })).toBe(false);
    expect(canSubmit({ ...base, worker: null, fileCount: 0 })).toBe(false);
    expect(canSubmit({ ...base, worker: null, fileCount: 0, choice: { kind: 'agent', agent: agent('x', { inputs_optional: true }) } })).toBe(true);
    expect(canSubmit({ ...base, worker: null, choice: { kind: 'custom' }, title: 'T', instructions: '  ' })).toBe(false);
    expect(canSubmit({ ...base, worker: null, creating: true })).toBe(false);
  });
});

describe('effort', () => {
  const reporting = worker('w', { engine_status: { codex: { efforts: ['minimal', 'xhigh'], effort_default: 'xhigh' } } });
  test('the fixed engine’s own levels replace the agent’s', () => {
    expect(effortChoices(agent('tobin'), reporting, 'codex').map((c) => c.value)).toEqual(['minimal', 'xhigh']);
    expect(effortChoices(agent('tobin'), worker('w'), 'codex').map((c) => c.value)).toEqual(['low', 'medium', 'high']);
    expect(effortChoices(null, null, null).map((c) => c.value)).toEqual(['low', 'medium', 'high', 'max']);
  });
  test.each([
    ['the user’s pick', 'low', agent('tobin'), worker('w'), 'low'],
    ['the agent’s default', null, agent('tobin'), worker('w'), 'high'],
    ['medium without an agent default', null, agent('tobin', { default_effort: null }), worker('w'), 'medium'],
    ['the engine’s default when nothing else is offered', 'low', agent('tobin'), reporting, 'xhigh'],
  ])('shown: %s', (_case, picked, a, w, shown) => {
    expect(shownEffort(effortChoices(a, w, 'codex'), picked, a, w, 'codex')).toBe(shown);
  });
  test('without a fixed engine the agent’s default is sent, whatever was picked', () => {
    expect(sentEffort('low', null, agent('tobin'))).toBe('high');
    expect(sentEffort('low', null, null)).toBe('medium');
    expect(sentEffort('low', 'codex', agent('tobin'))).toBe('low');
  });
});

describe('titles', () => {
  const optional = agent('data-import', { inputs_optional: true });
  test.each([
    ['the first new file', agent('tobin'), [{ name: 'new.dxf' }], [{ name: 'kept.dxf' }], 'Tobin · new.dxf'],
    ['the first kept input', agent('tobin'), [], [{ name: 'kept.dxf' }], 'Tobin · kept.dxf'],
    ['the date for optional inputs', optional, [], [], 'Tobin 2026-03-01'],
    ['nothing without files', agent('tobin'), [], [], ''],
    ['nothing for the custom task', null, [{ name: 'a' }], [], ''],
  ])('automatic: %s', (_case, a, files, kept, title) => {
    expect(automaticTitle('Tobin', a, files, kept, '2026-03-01')).toBe(title);
  });
  test('an agent job’s title is cut to 200 characters; a custom task’s is not', () => {
    const long = `  ${'x'.repeat(250)}  `;
    expect(sentTitle(long, 'auto', agent('tobin'))).toBe('x'.repeat(200));
    expect(sentTitle(long, '', null)).toBe('x'.repeat(250));
    expect(sentTitle('   ', 'Tobin · a.dxf', agent('tobin'))).toBe('Tobin · a.dxf');
  });
  // "📐" is two UTF-16 units; a cut between them would leave half a character at the end.
  test.each([
    ['typed, the cut falling inside a character', `${'x'.repeat(199)}📐`, '', 'x'.repeat(199)],
    ['automatic, the cut falling inside a character', '', `${'x'.repeat(199)}📐.dxf`, 'x'.repeat(199)],
    ['a character that ends at the cut', `${'x'.repeat(198)}📐y`, '', `${'x'.repeat(198)}📐`],
  ])('an agent job’s title cut: %s', (_case, typed, automatic, title) => {
    expect(sentTitle(typed, automatic, agent('tobin'))).toBe(title);
  });
});

describe('the options sent', () => {
  test.each([
    ['an agent job', true, { effort: 'high', locale: 'en', notes: 'Use 2 mm', ask_wait_minutes: 10 }],
    ['a custom task', false, { effort: 'high', ask_wait_minutes: 10 }],
  ])('%s', (_case, isAgent, options) => {
    expect(jobOptions({ effort: 'high', locale: 'en', notes: '  Use 2 mm ', askWaitMinutes: 10, isAgent })).toEqual(options);
  });
  test('blank notes and no effort are left out', () => {
    expect(jobOptions({ effort: '', locale: 'zh-CN', notes: '   ', askWaitMinutes: 0, isAgent: true })).toEqual({ locale: 'zh-CN', ask_wait_minutes: 0 });
  });
  test.each([
    ['1', 1],
    ['-1', -1],
    ['0', 0],
    ['7', 0],
    ['', 0],
  ])('priority %j is %j', (text, priority) => expect(priorityOf(text)).toBe(priority));
});

describe('filling in from the task run again', () => {
  test('takes the root’s settings and its non-reserved inputs; an unknown ask-wait is ignored', () => {
    const root = jobRow('r0', {
      title: 'Bracket',
      target_worker_id: 'w1',
      engine: 'codex',
      priority: 1,
      options: { effort: 'max', locale: 'en', notes: 'n', ask_wait_minutes: 45 },
    });
    const files = [artifact('a', 'a.dxf'), artifact('b', '_redo/a.dxf'), artifact('c', '_review/shot.png'), artifact('d', 'out.json', 'output')];
    expect(settingsFrom(root, files)).toEqual({
      title: 'Bracket',
      instructions: '',
      worker: 'w1',
      engine: 'codex',
      priority: '1',
      effort: 'max',
      locale: 'en',
      notes: 'n',
      askWaitMinutes: null,
      kept: [files[0]],
    });
    expect(settingsFrom(jobRow('r1', { options: { ask_wait_minutes: 120 } }), []).askWaitMinutes).toBe(120);
    expect(settingsFrom(jobRow('r2'), [])).toMatchObject({ worker: 'any', engine: 'any', effort: null, locale: null });
  });
});

test.each([
  ['MacIntel', '⌘ Enter'],
  ['iPad', '⌘ Enter'],
  ['Linux x86_64', 'Ctrl Enter'],
  ['Win32', 'Ctrl Enter'],
])('the shortcut on %j reads %j', (platform, keys) => expect(shortcutKeys(platform)).toBe(keys));
