import { pendingSuggestions } from '../suggestionReview';
import { defineProcedure } from './procedure';

/** Rejects suggestions: they stay as rows, no longer pending. */
export default defineProcedure({
  name: 'reject_suggestions',
  args: ['p_ids'],
  run: ({ p_ids }, ctx) => {
    const { rows } = pendingSuggestions(ctx, p_ids);
    for (const row of rows) ctx.db.update('org_suggestions', row, { status: 'rejected' });
  },
});
