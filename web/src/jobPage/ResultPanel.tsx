// The result tab of a finished version: its error, its quotation, the agent's answer to a
// revision, the agent's reply, or that there is no result.
import { IxEmptyState } from '../ui/kit';
import { Suspense, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { Job, JobArtifact, JobEvent } from '../data/records';
import type { QuotationOutputs } from '../quote';
import { ArtifactViewer, MarkdownView } from '../viewers';
import { errorShown } from './errorShown';
import type { EventTranslate } from '../jobs/eventText';
import { lazyParts } from './lazyParts';
import { versionFileName } from '../ui/fileNames';
import { ReadFailed, type FailedRead } from '../ui/ReadFailed';

export interface ResultPanelProps {
  task: Job;
  versions: readonly Job[];
  shown: Job;
  events: readonly JobEvent[];
  /** The events could not be read: the error shown may lack the text of its code. */
  eventsFailed: FailedRead | null;
  quotation: QuotationOutputs;
  outputs: readonly JobArtifact[];
}

export function ResultPanel({ task, versions, shown, events, eventsFailed, quotation, outputs }: ResultPanelProps) {
  const { t } = useTranslation();
  const translate = useMemo<EventTranslate>(() => (key, options) => String(t(key, options as never)), [t]);
  const RevisionResult = lazyParts.revisionResult;
  const page = quotation.page;
  const hasResult = Boolean(shown.result_summary) || Boolean(shown.error) || outputs.length > 0 || page !== undefined;

  return (
    <div className="rk-result-stack">
      {shown.error && (
        <section className="rk-panel rk-result rk-result--error" id="job-error">
          <h2 className="rk-panel__title">{t('job.error')}</h2>
          <p className="rk-result__text">{errorShown(shown, events, translate)}</p>
          {eventsFailed && <ReadFailed id="job-error-events-failed" read={eventsFailed} />}
        </section>
      )}
      {page && (
        <section className="rk-panel rk-result">
          <h2 className="rk-panel__title">{quotation.revision > 0 ? `${t('job.quotation')} · R${quotation.revision}` : t('job.quotation')}</h2>
          <ArtifactViewer artifact={page} id={`quotation-${page.id}`} saveAs={versionFileName(task.title, quotation.revision, page.name)} />
        </section>
      )}
      {shown.revision_kind === 'agent' && shown.status === 'succeeded' && (
        <Suspense fallback={null}>
          <RevisionResult task={task} versions={versions} shown={shown} />
        </Suspense>
      )}
      {shown.result_summary && (
        <section className="rk-panel rk-result" id="job-agent-reply">
          <h2 className="rk-panel__title">{t('job.agentReply')}</h2>
          <MarkdownView>{shown.result_summary}</MarkdownView>
        </section>
      )}
      {!hasResult && <IxEmptyState className="rk-empty" header={t('job.noResult')} subHeader={t('job.noResultSub')} />}
    </div>
  );
}
