// The questions the open version waits on, above the review panel.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { OpenQuestions, useJobQuestions } from '../jobs';

export function ReviewQuestions({ job }: { job: Job }) {
  const { t } = useTranslation();
  const { data: rounds, refetch, isError } = useJobQuestions(job.id, { refetchOnMount: 'always' });
  useEffect(() => {
    void refetch();
  }, [job.waiting_until, refetch]);
  // The job says it waits: rounds that could not be read are told (by the questions' own block).
  if (!isError && !rounds?.some((round) => round.status === 'open')) return null;
  return (
    <div id="review-questions" className="rk-review-questions">
      <p>{t('review.questions', { n: revisionNo(job) })}</p>
      <OpenQuestions job={job} />
    </div>
  );
}
