import { PRICING_PRESET } from '../orgSettings';
import { defineProcedure, requireUser } from './procedure';

/** The rows an organisation starts from in the libraries it has no list of its own for. */
export default defineProcedure({
  name: 'pricing_preset',
  args: [],
  run: (_args, ctx) => {
    requireUser(ctx);
    return structuredClone(PRICING_PRESET);
  },
});
