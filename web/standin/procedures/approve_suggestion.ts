import { approve, pendingSuggestions } from '../suggestionReview';
import { defineProcedure } from './procedure';

/** Approves one suggestion with a corrected entry in place of the proposed one. */
export default defineProcedure({
  name: 'approve_suggestion',
  args: ['p_id', 'p_item'],
  run: ({ p_id, p_item }, ctx) => {
    const { userId, rows } = pendingSuggestions(ctx, [p_id]);
    approve(ctx, userId, rows[0]!, p_item);
  },
});
