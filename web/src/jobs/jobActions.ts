// Submitting, cancelling and answering: procedures whose answers go straight into the caches.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { applyJobQuestion, applyJobRow } from '../data/cacheMerges';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { BuiltinAgent, Job, JobQuestion, QuestionAnswer } from '../data/records';
import { builtinAgentsByIdAtom } from '../ui/builtinAgents';
import { jobArtifactsQuery } from './jobQueries';

/** `submit_job` or `cancel_job` on one job: the job's row as the backend left it. */
export async function callJobProcedure(name: 'submit_job' | 'cancel_job', jobId: string): Promise<Job> {
  const { data, error } = await backendClient.rpc(name, { p_job_id: jobId });
  if (error) throw error;
  return data as Job;
}

async function changeJob(client: QueryClient, name: 'submit_job' | 'cancel_job', jobId: string): Promise<Job> {
  const job = await callJobProcedure(name, jobId);
  applyJobRow(client, job);
  return job;
}

/** A draft that the new-job page would not have submitted: its agent needs inputs and it has none. */
export class DraftWithoutInputsError extends Error {
  constructor(readonly jobId: string) {
    super(`The draft ${jobId} has no inputs, which its agent needs`);
    this.name = 'DraftWithoutInputsError';
  }
}

/**
 * Whether a draft lacks the inputs the new-job page asks of its agent (a creation whose uploads
 * failed leaves such a draft). An agent not known here counts as needing inputs.
 */
export function draftLacksInputs(
  job: Pick<Job, 'builtin_agent'>,
  agent: Pick<BuiltinAgent, 'inputs_optional'> | undefined,
  artifacts: readonly { kind: string }[],
): boolean {
  if (job.builtin_agent === null || agent?.inputs_optional) return false;
  return !artifacts.some((artifact) => artifact.kind === 'input');
}

/** Submits a draft, unless it lacks its inputs (`DraftWithoutInputsError`); the inputs are read afresh. */
export const submitJobAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.submit,
  mutationFn: async (job: Pick<Job, 'id' | 'builtin_agent'>) => {
    const client = get(queryClientAtom);
    if (job.builtin_agent !== null) {
      const artifacts = await client.fetchQuery({ ...jobArtifactsQuery(job.id), staleTime: 0 });
      if (draftLacksInputs(job, get(builtinAgentsByIdAtom).get(job.builtin_agent), artifacts)) throw new DraftWithoutInputsError(job.id);
    }
    return changeJob(client, 'submit_job', job.id);
  },
}));

export const cancelJobAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.cancel,
  mutationFn: (jobId: string) => changeJob(get(queryClientAtom), 'cancel_job', jobId),
}));

/**
 * Answers a round of questions. The job stops showing as waiting at once, before its own
 * change arrives through the feed.
 */
export async function answerQuestions(client: QueryClient, id: string, answers: readonly QuestionAnswer[]): Promise<JobQuestion> {
  const { data, error } = await backendClient.rpc('answer_job_questions', { p_id: id, p_answers: answers });
  if (error) throw error;
  const round = data as JobQuestion;
  applyJobQuestion(client, round);
  const job = client.getQueryData<Job | null>(queryKeys.job(round.job_id));
  if (job) applyJobRow(client, { ...job, waiting_until: null });
  return round;
}

export const answerQuestionsAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.answerQuestions,
  mutationFn: ({ id, answers }: { id: string; answers: readonly QuestionAnswer[] }) => answerQuestions(get(queryClientAtom), id, answers),
}));
