// The data-import agent's run in the trial: it reads the price lists it was given (or, with
// none, looks over the present libraries) and leaves its import notes and a few suggestions
// for the pricing library, which wait for an administrator.
import type { Row } from '../db';
import { progress, toolCall } from '../jobScripts';
import { isJsonObject, PRICING_PRESET } from '../orgSettings';
import type { JobScriptStep } from '../simulatedJobWorker';
import { libraryRowKey } from '../../src/org/pricingModel';
import type { LibraryKind } from '../../src/org/suggestions';
import { agentMessage, agentThought, closing, extensionOf, opening, say, type Output, type RunContext } from './runContext';

/** Files the agent does not read for prices. */
const DRAWINGS = new Set(['dxf', 'dwg', 'step', 'stp']);

/** The organisation's rows of a library, or the preset ones while it has none. */
function libraryRows(ctx: RunContext, library: LibraryKind): Row[] {
  const pricing = ctx.standin.db.find('org_settings', 'id', 1)?.pricing;
  const own = isJsonObject(pricing) ? pricing[library] : undefined;
  const rows = Array.isArray(own) ? own : ((PRICING_PRESET as Record<string, readonly unknown[]>)[library] ?? []);
  return rows.filter(isJsonObject);
}

function suggestions(ctx: RunContext): Row[] {
  const source = ctx.inputs[0] ? `${ctx.inputs[0]}: "${say(ctx, 'bend deduction 1.5 mm cold-rolled: 2.5', '冷轧板 1.5 折弯扣除 2.5')}"` : say(ctx, 'the present bend table', '现有折弯表');
  const sourceKind = ctx.inputs.length > 0 ? 'import' : 'library';
  const bends = libraryRows(ctx, 'bends');
  const bend = bends.find((row) => libraryRowKey('bends', row) === libraryRowKey('bends', { category: '冷轧板', thickness_mm: 1.5 }));
  const changedBend = { category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.5 };
  const hole = { kind: 'tapped', spec: 'M5', hole_mm: 4.2 };
  const pricing = ctx.standin.db.find('org_settings', 'id', 1)?.pricing;
  const validity = isJsonObject(pricing) && typeof pricing.validity_days === 'number' ? pricing.validity_days : null;
  return [
    { library: 'bends', op: bend ? 'change' : 'add', key: libraryRowKey('bends', changedBend), item: changedBend, before: bend ?? null, note: say(ctx, 'The price list gives a smaller deduction.', '价格表给出的扣除值更小。'), source, source_kind: sourceKind },
    { library: 'holes', op: 'add', key: libraryRowKey('holes', hole), item: hole, before: null, note: say(ctx, 'M5 tapped holes appear in the list but not in the library.', '清单里有 M5 攻丝孔，库里没有。'), source, source_kind: sourceKind },
    { library: 'settings', op: validity === null ? 'add' : 'change', key: 'validity_days', item: { name: 'validity_days', value: 15 }, before: validity === null ? null : { name: 'validity_days', value: validity }, note: say(ctx, 'Quotations in the list are valid for 15 days.', '清单中的报价有效期为 15 天。'), source, source_kind: sourceKind },
  ];
}

function importNotes(ctx: RunContext, read: readonly string[], leftOut: readonly string[], suggested: readonly Row[]): string {
  const lines = [
    `# ${say(ctx, 'Import notes', '导入说明')}`,
    '',
    read.length > 0 ? `${say(ctx, 'Read', '已读取')}: ${read.join(', ')}` : say(ctx, 'No files given: the present libraries were checked.', '未提供文件：检查了现有的价格库。'),
    ...(leftOut.length > 0 ? [`${say(ctx, 'Left out (drawings or models)', '未读取（图纸或模型）')}: ${leftOut.join(', ')}`] : []),
    '',
    `## ${say(ctx, 'Suggestions', '建议')}`,
    '',
    ...suggested.map((row) => `- ${String(row.library)} · ${String(row.key)}: ${String(row.note)}`),
    '',
  ];
  return lines.join('\n');
}

export function* dataImportRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const leftOut = ctx.inputs.filter((name) => DRAWINGS.has(extensionOf(name)));
  const read = ctx.inputs.filter((name) => !leftOut.includes(name));
  if (ctx.inputs.length > 0) {
    const digested = read.filter((name) => ['pdf', 'xlsx', 'xls', 'docx'].includes(extensionOf(name))).length;
    yield progress('import_files_found', `Found ${ctx.inputs.length} file(s) to import`, { count: ctx.inputs.length, digested, left_out: leftOut.length });
    yield* toolCall('read-list', { kind: 'read', title: say(ctx, `Read ${read[0] ?? ctx.inputs[0]}`, `读取 ${read[0] ?? ctx.inputs[0]}`), input: { path: read[0] ?? ctx.inputs[0] }, output: say(ctx, '42 rows, 3 sheets', '42 行，3 个工作表') });
  } else {
    yield agentThought(say(ctx, 'No files: I look over the libraries for gaps and stale values.', '没有文件：检查价格库里的缺项和过时的值。'));
  }
  yield progress('step_compute', 'Running computations');
  const suggested = suggestions(ctx);
  yield { kind: 'suggest', suggestions: suggested };
  const prices = suggested.filter((row) => row.library !== 'settings').length;
  yield progress('prices_suggested', `Suggested ${prices} price(s)`, { count: prices });
  yield progress('settings_suggested', `Suggested ${suggested.length - prices} change(s) to the settings`, { count: suggested.length - prices });
  const outputs: Output[] = [{ kind: 'output', name: say(ctx, 'import-notes.md', '导入说明.md'), bytes: importNotes(ctx, read, leftOut, suggested), mimeType: 'text/markdown' }];
  yield agentMessage(say(ctx, `${suggested.length} suggestion(s) wait for an administrator on the Organization page.`, `${suggested.length} 条建议已提交，等待管理员在“组织”页审核。`));
  yield* closing(outputs, say(ctx, `Made ${suggested.length} suggestion(s) for the pricing library.`, `为价格库提交了 ${suggested.length} 条建议。`));
}
