import { IxCard, IxCardContent, IxMessageBar, IxSelect, IxSelectItem, IxTypography } from '../ui/kit';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { ASK_WAIT_MINUTES, engineName } from '../data/jobModel';
import type { ReportLanguage, Worker } from '../data/records';
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES } from '../i18n/languages';
import { effortLabel } from '../ui/format';
import { engineStatusOf, usableEngines, workerStatusOf } from '../workers';
import { ANY_CHOICE, type EffortChoice } from './newJobModel';
import { markBidiControls } from '../ui/outsideText';

export interface NewJobOptionsProps {
  isAgent: boolean;
  disabled: boolean;
  workers: readonly Worker[];
  workersLoaded: boolean;
  /** False once the workers are read and none of them, own or shared, runs the agent. */
  someWorkerRuns: boolean;
  /** The listed worker the choice names, or null for any worker. */
  worker: Worker | null;
  engine: string | null;
  efforts: readonly EffortChoice[];
  effort: string | null;
  engineReportsEfforts: boolean;
  locale: ReportLanguage;
  askWaitMinutes: number;
  priority: string;
  onWorker: (id: string) => void;
  onEngine: (engine: string) => void;
  onEffort: (effort: string) => void;
  onLocale: (locale: ReportLanguage) => void;
  onAskWait: (minutes: number) => void;
  onPriority: (priority: string) => void;
  /** What the chosen worker reports about its engines' usage. */
  usage?: ReactNode;
}

const onText = (set: (value: string) => void) => (event: unknown) => set(fieldValue(event));

export function NewJobOptions(props: NewJobOptionsProps) {
  const { t } = useTranslation();
  const { worker, engine, disabled } = props;
  const usable = worker ? usableEngines(worker) : [];
  const status = worker ? workerStatusOf(worker) : null;

  const workerLabel = (candidate: Worker) =>
    [markBidiControls(candidate.name), t(`workerStatus.${workerStatusOf(candidate)}`), usableEngines(candidate).length === 0 ? t('newJob.workerNoEngines') : null]
      .filter(Boolean)
      .join(' · ');
  const engineLabel = (id: string) => `${engineName(id)} · ${engineStatusOf(worker, id)?.subscription?.label || t('newJob.planNotReported')}`;
  const workerHelp = worker
    ? status === 'offline'
      ? t('newJob.workerOffline')
      : t('newJob.workerChosen')
    : props.workersLoaded && !props.someWorkerRuns
      ? t('newJob.noWorkers')
      : t('newJob.workerAnyHelp');

  return (
    <IxCard className="rk-panel">
      <IxCardContent className="rk-stack">
        <IxTypography format="h4">{t('newJob.options')}</IxTypography>
        {props.isAgent && (
          <IxSelect
            id="new-job-report-locale"
            label={t('newJob.reportLanguage')}
            value={props.locale}
            disabled={disabled}
            onValueChange={onText((value) => props.onLocale(value === 'en' ? 'en' : 'zh-CN'))}
          >
            {SUPPORTED_LANGUAGES.map((language) => (
              <IxSelectItem key={language} value={language} label={LANGUAGE_NAMES[language]} />
            ))}
          </IxSelect>
        )}
        <IxSelect
          id="new-job-ask-wait"
          label={t('newJob.askWait')}
          value={String(props.askWaitMinutes)}
          disabled={disabled}
          helperText={t('newJob.askWaitHelp')}
          onValueChange={onText((value) => props.onAskWait(Number(value)))}
        >
          {ASK_WAIT_MINUTES.map((minutes) => (
            <IxSelectItem
              key={minutes}
              value={String(minutes)}
              label={minutes === 0 ? t('newJob.askWaitOff') : t('newJob.askWaitMinutes', { count: minutes })}
            />
          ))}
        </IxSelect>
        <IxSelect
          id="new-job-worker"
          label={t('newJob.worker')}
          value={worker?.id ?? ANY_CHOICE}
          disabled={disabled}
          helperText={workerHelp}
          onValueChange={onText(props.onWorker)}
        >
          <IxSelectItem value={ANY_CHOICE} label={t('newJob.workerAny')} />
          {props.workers.map((candidate) => (
            <IxSelectItem key={candidate.id} value={candidate.id} label={workerLabel(candidate)} />
          ))}
        </IxSelect>
        {worker && usable.length === 0 && (
          <IxMessageBar id="new-job-no-engine" type="warning" persistent>
            {t('newJob.noUsableEngine')}
          </IxMessageBar>
        )}
        {worker && usable.length > 0 && (
          <IxSelect
            id="new-job-engine"
            label={t('newJob.engine')}
            value={engine ?? ''}
            disabled={disabled}
            helperText={t('newJob.engineHelp')}
            onValueChange={onText(props.onEngine)}
          >
            {usable.map((id) => (
              <IxSelectItem key={id} value={id} label={engineLabel(id)} />
            ))}
          </IxSelect>
        )}
        {engine && (
          <IxSelect
            id="new-job-effort"
            label={t('newJob.effort')}
            value={props.effort ?? ''}
            disabled={disabled}
            helperText={props.engineReportsEfforts ? t('newJob.effortEngineHelp', { engine: engineName(engine) }) : t('newJob.effortGenericHelp')}
            onValueChange={onText(props.onEffort)}
          >
            {props.efforts.map((choice) => (
              <IxSelectItem key={choice.value} value={choice.value} label={effortLabel(choice.value, choice.fallback)} />
            ))}
          </IxSelect>
        )}
        {worker && props.usage && (
          <section id="new-job-subscription" className="rk-stack">
            <IxTypography format="label">{t('newJob.subscription')}</IxTypography>
            {props.usage}
          </section>
        )}
        <IxSelect id="new-job-priority" label={t('newJob.priority')} value={props.priority} disabled={disabled} onValueChange={onText(props.onPriority)}>
          <IxSelectItem value="-1" label={t('newJob.priorityLow')} />
          <IxSelectItem value="0" label={t('newJob.priorityNormal')} />
          <IxSelectItem value="1" label={t('newJob.priorityHigh')} />
        </IxSelect>
      </IxCardContent>
    </IxCard>
  );
}
