// The rows of a version's overview card.
import { engineName, type Translate } from '../data/jobModel';
import type { BuiltinAgent, Job, Worker } from '../data/records';
import { jobAgentName } from '../ui/builtinAgents';
import { effortLabel, formatDateTime, formatDuration } from '../ui/format';

export interface OverviewRow {
  /** The label's key, which also names the row. */
  label: string;
  value: string;
}

export interface OverviewSources {
  agentsById: ReadonlyMap<string, BuiltinAgent>;
  workersById: ReadonlyMap<string, Pick<Worker, 'name'>>;
  t: Translate;
}

export function overviewRows(task: Job, shown: Job, { agentsById, workersById, t }: OverviewSources): OverviewRow[] {
  const workerName = (id: string) => workersById.get(id)?.name ?? t('common.unknown');
  const rows: OverviewRow[] = [
    { label: 'job.agent', value: jobAgentName(task, agentsById, t('newJob.customAgent')) },
    { label: 'job.engine', value: shown.engine ? engineName(shown.engine) : t('job.engineAny') },
  ];
  if (shown.target_worker_id) rows.push({ label: 'job.targetWorker', value: workerName(shown.target_worker_id) });
  const { effort, locale } = shown.options ?? {};
  if (effort) rows.push({ label: 'job.effort', value: effortLabel(effort) });
  if (task.builtin_agent && locale) rows.push({ label: 'job.reportLanguage', value: locale === 'en' ? 'English' : '简体中文' });
  rows.push({ label: 'job.worker', value: shown.worker_id ? workerName(shown.worker_id) : '—' });
  rows.push({ label: 'job.priority', value: t(shown.priority > 0 ? 'newJob.priorityHigh' : shown.priority < 0 ? 'newJob.priorityLow' : 'newJob.priorityNormal') });
  rows.push({ label: 'job.created', value: formatDateTime(shown.created_at, 'short') });
  if (shown.started_at) rows.push({ label: 'job.started', value: formatDateTime(shown.started_at, 'short') });
  if (shown.finished_at) rows.push({ label: 'job.finished', value: formatDateTime(shown.finished_at, 'short') });
  rows.push({ label: 'job.duration', value: formatDuration(shown.started_at, shown.finished_at) });
  return rows;
}
