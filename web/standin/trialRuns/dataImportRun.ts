// The data-import agent's run in the trial: it reads the price lists it was given (a CSV with a
// grade column and a price column), suggests each listed price for the material library and
// cites the line it came from; with no list it can read it looks over the present libraries.
// It leaves its import notes, and the suggestions wait for an administrator.
import type { Row } from '../db';
import { progress, toolCall } from '../jobScripts';
import { isJsonObject, PRICING_PRESET } from '../orgSettings';
import type { JobScriptStep } from '../simulatedJobWorker';
import { libraryRowKey } from '../../src/org/pricingModel';
import type { LibraryKind } from '../../src/org/suggestions';
import { kindOfGrade } from './grades';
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

/** One priced line of a list the agent was given, as the file has it. */
interface ListedPrice {
  file: string;
  line: string;
  grade: string;
  price: number;
}

const GRADE_HEADER = /grade|material|牌号|材质|材料/i;
const PRICE_HEADER = /price|单价|价格/i;
const MAX_LISTED = 20;

/** The stored text of an input, or null. */
function inputText(ctx: RunContext, name: string): string | null {
  const row = ctx.standin.db.rows('job_artifacts').find((a) => a.job_id === ctx.job.id && a.kind === 'input' && a.name === name);
  const bytes = row ? ctx.standin.storage.get('job-artifacts', String(row.storage_path)) : undefined;
  return bytes ? bytes.toString('utf8').replace(/^\uFEFF/, '') : null;
}

/** The priced lines of the CSV lists among the inputs: the first line names the columns. */
function listedPrices(ctx: RunContext): ListedPrice[] {
  const listed: ListedPrice[] = [];
  for (const file of ctx.inputs.filter((name) => extensionOf(name) === 'csv')) {
    const lines = (inputText(ctx, file) ?? '').split(/\r?\n/).filter((line) => line.trim() !== '');
    const header = (lines[0] ?? '').split(/[,;\t]/).map((cell) => cell.trim());
    const gradeAt = header.findIndex((cell) => GRADE_HEADER.test(cell));
    const priceAt = header.findIndex((cell) => PRICE_HEADER.test(cell));
    if (gradeAt < 0 || priceAt < 0) continue;
    for (const line of lines.slice(1)) {
      const cells = line.split(/[,;\t]/).map((cell) => cell.trim());
      const price = Number(cells[priceAt]);
      const grade = cells[gradeAt] ?? '';
      if (grade !== '' && Number.isFinite(price) && price > 0) listed.push({ file, line: line.trim(), grade, price });
    }
  }
  return listed.slice(0, MAX_LISTED);
}

/** Each listed price the material library does not hold already, as a suggestion citing its line. */
function priceSuggestions(ctx: RunContext, listed: readonly ListedPrice[]): Row[] {
  const library = libraryRows(ctx, 'materials');
  const suggested = new Map<string, Row>();
  for (const { file, line, grade, price } of listed) {
    const key = libraryRowKey('materials', { grade });
    const before = library.find((row) => libraryRowKey('materials', row) === key);
    if (suggested.has(key) || before?.price_per_kg === price) continue;
    const kind = kindOfGrade(grade);
    const item = { ...(before ?? { grade, density: kind.density, category: kind.zh }), price_per_kg: price };
    suggested.set(key, {
      library: 'materials',
      op: before ? 'change' : 'add',
      key,
      item,
      before: before ?? null,
      note: say(ctx, `The price list gives ${price} per kg.`, `价格表给出的单价为每千克 ${price}。`),
      source: `${file}: "${line}"`,
      source_kind: 'import',
    });
  }
  return [...suggested.values()];
}

/** With no list it can read: the gaps and stale values it finds in the present libraries. */
function librarySuggestions(ctx: RunContext): Row[] {
  const source = say(ctx, 'the present libraries', '现有价格库');
  const sourceKind = 'library';
  const bends = libraryRows(ctx, 'bends');
  const bend = bends.find((row) => libraryRowKey('bends', row) === libraryRowKey('bends', { category: '冷轧板', thickness_mm: 1.5 }));
  const changedBend = { category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.5 };
  const hole = { kind: 'tapped', spec: 'M5', hole_mm: 4.2 };
  const pricing = ctx.standin.db.find('org_settings', 'id', 1)?.pricing;
  const validity = isJsonObject(pricing) && typeof pricing.validity_days === 'number' ? pricing.validity_days : null;
  return [
    { library: 'bends', op: bend ? 'change' : 'add', key: libraryRowKey('bends', changedBend), item: changedBend, before: bend ?? null, note: say(ctx, 'Cold-rolled sheet of 1.5 mm usually takes a bend deduction of 2.5 mm.', '1.5 mm 冷轧板的折弯扣除常用 2.5 mm。'), source, source_kind: sourceKind },
    { library: 'holes', op: 'add', key: libraryRowKey('holes', hole), item: hole, before: null, note: say(ctx, 'M5 tapped holes are common but missing from the library.', 'M5 攻丝孔很常用，库里却没有。'), source, source_kind: sourceKind },
    { library: 'settings', op: validity === null ? 'add' : 'change', key: 'validity_days', item: { name: 'validity_days', value: 15 }, before: validity === null ? null : { name: 'validity_days', value: validity }, note: say(ctx, 'Quotations are commonly valid for 15 days.', '报价有效期通常为 15 天。'), source, source_kind: sourceKind },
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
    const rows = listedPrices(ctx).length;
    yield* toolCall('read-list', { kind: 'read', title: say(ctx, `Read ${read[0] ?? ctx.inputs[0]}`, `读取 ${read[0] ?? ctx.inputs[0]}`), input: { path: read[0] ?? ctx.inputs[0] }, output: say(ctx, `${rows} priced row(s)`, `${rows} 行价格`) });
  } else {
    yield agentThought(say(ctx, 'No files: I look over the libraries for gaps and stale values.', '没有文件：检查价格库里的缺项和过时的值。'));
  }
  yield progress('step_compute', 'Running computations');
  const listed = listedPrices(ctx);
  const suggested = listed.length > 0 ? priceSuggestions(ctx, listed) : librarySuggestions(ctx);
  yield { kind: 'suggest', suggestions: suggested };
  const prices = suggested.filter((row) => row.library !== 'settings').length;
  yield progress('prices_suggested', `Suggested ${prices} price(s)`, { count: prices });
  if (suggested.length > prices) yield progress('settings_suggested', `Suggested ${suggested.length - prices} change(s) to the settings`, { count: suggested.length - prices });
  const outputs: Output[] = [{ kind: 'output', name: say(ctx, 'import-notes.md', '导入说明.md'), bytes: importNotes(ctx, read, leftOut, suggested), mimeType: 'text/markdown' }];
  yield agentMessage(say(ctx, `${suggested.length} suggestion(s) wait for an administrator on the Organization page.`, `${suggested.length} 条建议已提交，等待管理员在“组织”页审核。`));
  yield* closing(outputs, say(ctx, `Made ${suggested.length} suggestion(s) for the pricing library.`, `为价格库提交了 ${suggested.length} 条建议。`));
}
