import { approve, pendingSuggestions } from '../suggestionReview';
import { defineProcedure } from './procedure';

/** Approves suggestions as they were proposed. */
export default defineProcedure({
  name: 'approve_suggestions',
  args: ['p_ids'],
  run: ({ p_ids }, ctx) => {
    const { userId, rows } = pendingSuggestions(ctx, p_ids);
    for (const row of rows) approve(ctx, userId, row, row.item);
  },
});
