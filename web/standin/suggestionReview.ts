// What the suggestion procedures share: finding pending suggestions and writing an approved
// entry into the pricing library (a library list starts from the preset while the organisation
// has none of its own).
import type { Row } from './db';
import { isJsonObject, PRICING_PRESET, requireAdmin, writeSettings } from './orgSettings';
import { raise, type ProcedureContext } from './procedures/procedure';
import type { LibraryKind } from '../src/quote/libraryKinds';
import { libraryRowKey } from '../src/quote/pricingModel';

/** The pending suggestions of the ids, for an administrator; an id that is not pending is P0002. */
export function pendingSuggestions(ctx: ProcedureContext, ids: unknown): { userId: string; rows: Row[] } {
  const userId = requireAdmin(ctx);
  if (!Array.isArray(ids)) raise('22023', 'p_ids must be a list');
  const rows = ids.map((id) => {
    const row = ctx.db.find('org_suggestions', 'id', String(id).toLowerCase());
    if (!row || row.status !== 'pending') raise('P0002', `no pending suggestion ${String(id)}`, 404);
    return row;
  });
  return { userId, rows };
}

/** Writes the suggestion (or its corrected item) into the pricing library and marks it approved. */
export function approve(ctx: ProcedureContext, userId: string, suggestion: Row, item: unknown): void {
  const stored = ctx.db.find('org_settings', 'id', 1)?.pricing;
  const pricing: Record<string, unknown> = isJsonObject(stored) ? structuredClone(stored) : {};
  const library = String(suggestion.library) as LibraryKind;
  const deleting = suggestion.op === 'delete';
  if (library === 'settings') {
    const name = String(suggestion.key);
    if (deleting) delete pricing[name];
    else if (isJsonObject(item)) pricing[name] = item.value;
    else raise('22023', 'a settings suggestion carries a name and a value');
  } else {
    const preset = (PRICING_PRESET as Record<string, unknown>)[library];
    const current = pricing[library] ?? preset ?? [];
    const rows = (Array.isArray(current) ? structuredClone(current) : []) as Record<string, unknown>[];
    const kept = rows.filter((row) => libraryRowKey(library, row) !== suggestion.key);
    if (!deleting) {
      if (!isJsonObject(item)) raise('22023', 'the entry must be an object');
      const at = rows.findIndex((row) => libraryRowKey(library, row) === suggestion.key);
      kept.splice(at < 0 ? kept.length : at, 0, item);
    }
    pricing[library] = kept;
  }
  writeSettings(ctx, userId, { pricing });
  ctx.db.update('org_suggestions', suggestion, { status: 'approved' });
}
