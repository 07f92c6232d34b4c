import { isDeepStrictEqual } from 'node:util';
import { isJsonObject, requireAdmin, writeSettings } from '../orgSettings';
import { defineProcedure, raise } from './procedure';

/**
 * Replaces whole top-level keys of the pricing library (null drops a key), but only while every
 * key of `p_base` still holds the value the writer read (null for an absent key); otherwise
 * PT409 and nothing changes. Keys outside the patch stay as they are.
 */
export default defineProcedure({
  name: 'org_set_pricing',
  args: ['p_patch'],
  optional: ['p_base'],
  run: ({ p_patch, p_base }, ctx) => {
    const userId = requireAdmin(ctx);
    if (!isJsonObject(p_patch)) raise('22023', 'p_patch must be an object');
    if (p_base !== undefined && p_base !== null && !isJsonObject(p_base)) raise('22023', 'p_base must be an object');
    const stored = ctx.db.find('org_settings', 'id', 1)?.pricing;
    const pricing: Record<string, unknown> = isJsonObject(stored) ? structuredClone(stored) : {};
    for (const [key, value] of Object.entries(p_base ?? {})) {
      if (!isDeepStrictEqual(pricing[key] ?? null, value ?? null)) raise('PT409', `pricing key ${key} was changed meanwhile`, 409);
    }
    for (const [key, value] of Object.entries(p_patch)) {
      if (value === null) delete pricing[key];
      else pricing[key] = value;
    }
    return writeSettings(ctx, userId, { pricing });
  },
});
