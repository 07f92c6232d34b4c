// What the organisation procedures share: the administrator check, the one settings row and the
// preset rows an organisation starts from.
import type { Row } from './db';
import { raise, requireUser, type ProcedureContext } from './procedures/procedure';

/** The caller's id when the caller is an administrator; members are refused as the backend does. */
export function requireAdmin(ctx: ProcedureContext): string {
  const userId = requireUser(ctx);
  if (!ctx.caller.admin) raise('42501', 'only administrators may change the organization settings', 403);
  return userId;
}

export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The settings row as the procedures answer it. */
export function settingsAnswer(row: Row): Row {
  const { company, pricing, updated_at, updated_by } = row;
  return { company, pricing, updated_at, updated_by };
}

/** Writes the one settings row, making it when the organisation has none yet. */
export function writeSettings(ctx: ProcedureContext, userId: string, changes: { company?: unknown; pricing?: unknown }): Row {
  const row = ctx.db.find('org_settings', 'id', 1);
  const written = row
    ? ctx.db.update('org_settings', row, { ...changes, updated_by: userId })
    : ctx.db.insert('org_settings', { id: 1, ...changes, updated_by: userId });
  return settingsAnswer(written);
}

/** The preset rows of the libraries the agents use, for organisations without lists of their own. */
export const PRICING_PRESET = {
  bends: [
    { category: '冷轧板', thickness_mm: 1, v_mm: 6, deduction_mm: 1.8, note: '常用值' },
    { category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.6, note: '常用值' },
    { category: '不锈钢', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.8 },
  ],
  holes: [
    { kind: 'tapped', spec: 'M4', hole_mm: 3.3 },
    { kind: 'pem_nut', spec: 'M4', aliases: ['S-M4'], hole_mm: 5.4 },
  ],
  finishes: [
    { name: '喷粉', aliases: ['喷塑'], stage: 'last', outsourced: true },
    { name: '镀锌', stage: 'before_fasteners', outsourced: true },
  ],
  sheets: [{ category: '冷轧板', thickness_mm: 1, sizes_mm: [[1250, 2500]] }],
} as const;
