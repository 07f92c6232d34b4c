import { expect, test } from 'vitest';
import { jobRow } from '../../tests/jobFixtures';
import type { BuiltinAgent, Job } from '../data/records';
import { overviewRows } from './overviewRows';

const t = (key: string) => `<${key}>`;
const agentsById = new Map([['tobin', { id: 'tobin', name: { en: 'Pack', 'zh-CN': '资料包' } } as unknown as BuiltinAgent]]);
const workersById = new Map([['w1', { name: 'bench' }]]);
const rows = (task: Job, shown: Job = task) =>
  overviewRows(task, shown, { agentsById, workersById, t }).map((row) => [row.label, row.value.replace(/\d+/g, '#')]);

test('a custom job that waits: the rows it has', () => {
  expect(rows(jobRow('r0', { status: 'queued', priority: -1 }))).toEqual([
    ['job.agent', '<newJob.customAgent>'],
    ['job.engine', '<job.engineAny>'],
    ['job.worker', '—'],
    ['job.priority', '<newJob.priorityLow>'],
    ['job.created', expect.any(String)],
    ['job.duration', '—'],
  ]);
});

test('an agent’s version that ran: the agent’s name, the version’s engine, workers, effort, language and times', () => {
  const task = jobRow('r0', { builtin_agent: 'tobin' });
  const shown = jobRow('r1', {
    builtin_agent: 'tobin',
    engine: 'codex',
    target_worker_id: 'gone',
    worker_id: 'w1',
    options: { effort: 'high', locale: 'en' },
    priority: 1,
    started_at: '2026-01-01T10:00:00Z',
    finished_at: '2026-01-01T10:01:02Z',
  });
  expect(rows(task, shown)).toEqual([
    ['job.agent', '资料包'],
    ['job.engine', 'Codex'],
    ['job.targetWorker', '<common.unknown>'],
    ['job.effort', '高'],
    ['job.reportLanguage', 'English'],
    ['job.worker', 'bench'],
    ['job.priority', '<newJob.priorityHigh>'],
    ['job.created', expect.any(String)],
    ['job.started', expect.any(String)],
    ['job.finished', expect.any(String)],
    ['job.duration', '#分#秒'],
  ]);
});
