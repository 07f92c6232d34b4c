import { isJsonObject, requireAdmin, writeSettings } from '../orgSettings';
import { defineProcedure, raise } from './procedure';

/** Replaces the company profile: text fields only. */
export default defineProcedure({
  name: 'org_set_company',
  args: ['p_company'],
  run: ({ p_company }, ctx) => {
    const userId = requireAdmin(ctx);
    if (!isJsonObject(p_company) || Object.values(p_company).some((value) => typeof value !== 'string')) {
      raise('22023', 'p_company must be an object of texts');
    }
    return writeSettings(ctx, userId, { company: p_company });
  },
});
