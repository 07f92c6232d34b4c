import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** Answers an open round of a running job, one answer per question; the job stops waiting. */
export default defineProcedure({
  name: 'answer_job_questions',
  args: ['p_id', 'p_answers'],
  run: ({ p_id, p_answers }, ctx) => {
    const round = ctx.db.find('job_questions', 'id', p_id);
    if (!round) raise('P0002', `question round ${String(p_id)} not found`);
    const job = ownJob(ctx, round.job_id);
    const expired = round.expires_at !== null && Date.parse(String(round.expires_at)) <= Date.now();
    if (round.status !== 'open' || expired) raise('22023', 'this round of questions is no longer open');
    const questions = (round.questions ?? []) as { id?: unknown }[];
    const answers = Array.isArray(p_answers) ? (p_answers as { id?: unknown }[]) : null;
    if (!answers || answers.length !== questions.length || answers.some((answer, i) => answer?.id !== questions[i]?.id)) {
      raise('22023', 'the answers must name every question of the round, in its order');
    }
    const answered = ctx.db.update('job_questions', round, { status: 'answered', answers });
    ctx.db.update('jobs', job, { waiting_until: null });
    return answered;
  },
});
