// The data-import agent's run in the trial: it reads the price lists it was given (a CSV, or a
// spreadsheet's "Unicode text", with a grade column and a price column, as spreadsheets write
// them), suggests each listed price per kg for the material library and cites the line it came
// from; given no file it looks over the present libraries. Its import notes say how it read each
// file (its delimiter, decimal separator and the price column with its unit), every column and
// line it did not take and why, and the suggestions wait for an administrator.
import type { Row } from '../db';
import { progress, toolCall } from '../jobScripts';
import { isJsonObject, PRICING_PRESET } from '../orgSettings';
import type { JobScriptStep } from '../simulatedJobWorker';
import type { LibraryKind } from '../../src/quote/libraryKinds';
import { libraryRowKey } from '../../src/quote/pricingModel';
import { kindOfGrade } from './grades';
import { LIBRARY_CURRENCY, type PriceColumn, type RefusedColumn } from './priceColumns';
import { PLAUSIBLE_PER_KG, readPriceList, type PriceList, type SkippedLine } from './priceList';
import { agentMessage, agentThought, closing, extensionOf, inputBytes, markdownText, opening, say, type Output, type RunContext } from './runContext';

/** Files the agent does not read for prices. */
const DRAWINGS = new Set(['dxf', 'dwg', 'step', 'stp']);
/** Files it reads as price lists: CSV, and the tab-separated "Unicode text" a spreadsheet saves. */
const LISTS = new Set(['csv', 'txt']);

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
  /** The price as the list gives it. */
  listed: number;
  /** The unit the list gave the price in (null: none, per kg taken). */
  unit: PriceColumn['unit'];
}

/** What the agent made of one price list it was given. */
interface ListRead {
  file: string;
  list: PriceList | null;
}

/** The price lists among the inputs, each read whole (null: its bytes could not be had). */
function priceLists(ctx: RunContext): ListRead[] {
  return ctx.inputs.filter((name) => LISTS.has(extensionOf(name))).map((file) => {
    const bytes = inputBytes(ctx, file);
    return { file, list: bytes ? readPriceList(new Uint8Array(bytes)) : null };
  });
}

/** Every priced line of the lists, in file order. */
const listedPrices = (lists: readonly ListRead[]): ListedPrice[] =>
  lists.flatMap(({ file, list }) => (list?.ok ? list.lines.map((line) => ({ file, line: line.text, grade: line.grade, price: line.price, listed: line.listed, unit: list.column.unit })) : []));

/** A priced line that makes no suggestion: its grade was listed above it, or the library holds that price already. */
interface Unsuggested {
  price: ListedPrice;
  why: 'repeated' | 'same';
}

/** Each listed price the material library does not hold already, as a suggestion citing its line. */
function priceSuggestions(ctx: RunContext, listed: readonly ListedPrice[]): { suggested: Row[]; unsuggested: Unsuggested[] } {
  const library = libraryRows(ctx, 'materials');
  const suggested = new Map<string, Row>();
  const unsuggested: Unsuggested[] = [];
  for (const price of listed) {
    const { file, line, grade } = price;
    const key = libraryRowKey('materials', { grade });
    const before = library.find((row) => libraryRowKey('materials', row) === key);
    if (suggested.has(key) || before?.price_per_kg === price.price) {
      unsuggested.push({ price, why: suggested.has(key) ? 'repeated' : 'same' });
      continue;
    }
    const kind = kindOfGrade(grade);
    const item = { ...(before ?? { grade, density: kind.density, category: kind.zh }), price_per_kg: price.price };
    suggested.set(key, {
      library: 'materials',
      op: before ? 'change' : 'add',
      key,
      item,
      before: before ?? null,
      note:
        price.unit === 't'
          ? say(ctx, `The price list gives ${price.listed} per tonne: ${price.price} per kg.`, `价格表给出的单价为每吨 ${price.listed}，即每千克 ${price.price}。`)
          : say(ctx, `The price list gives ${price.price} per kg.`, `价格表给出的单价为每千克 ${price.price}。`),
      source: `${file}: "${line}"`,
      source_kind: 'import',
    });
  }
  return { suggested: [...suggested.values()], unsuggested };
}

/** With no list it can read: the gaps and stale values it finds in the present libraries, none that they hold already. */
function librarySuggestions(ctx: RunContext): Row[] {
  const source = say(ctx, 'the present libraries', '现有价格库');
  const sourceKind = 'library';
  const bends = libraryRows(ctx, 'bends');
  const bend = bends.find((row) => libraryRowKey('bends', row) === libraryRowKey('bends', { category: '冷轧板', thickness_mm: 1.5 }));
  const changedBend = { category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.5 };
  const hole = { kind: 'tapped', spec: 'M5', hole_mm: 4.2 };
  const holeHeld = libraryRows(ctx, 'holes').some((row) => libraryRowKey('holes', row) === libraryRowKey('holes', hole));
  const pricing = ctx.standin.db.find('org_settings', 'id', 1)?.pricing;
  const validity = isJsonObject(pricing) && typeof pricing.validity_days === 'number' ? pricing.validity_days : null;
  const found: (Row | null)[] = [
    bend?.deduction_mm === changedBend.deduction_mm && bend.v_mm === changedBend.v_mm ? null : { library: 'bends', op: bend ? 'change' : 'add', key: libraryRowKey('bends', changedBend), item: changedBend, before: bend ?? null, note: say(ctx, 'Cold-rolled sheet of 1.5 mm usually takes a bend deduction of 2.5 mm.', '1.5 mm 冷轧板的折弯扣除常用 2.5 mm。'), source, source_kind: sourceKind },
    holeHeld ? null : { library: 'holes', op: 'add', key: libraryRowKey('holes', hole), item: hole, before: null, note: say(ctx, 'M5 tapped holes are common but missing from the library.', 'M5 攻丝孔很常用，库里却没有。'), source, source_kind: sourceKind },
    validity === 15 ? null : { library: 'settings', op: validity === null ? 'add' : 'change', key: 'validity_days', item: { name: 'validity_days', value: 15 }, before: validity === null ? null : { name: 'validity_days', value: validity }, note: say(ctx, 'Quotations are commonly valid for 15 days.', '报价有效期通常为 15 天。'), source, source_kind: sourceKind },
  ];
  return found.filter((row): row is Row => row !== null);
}

const [LEAST, MOST] = PLAUSIBLE_PER_KG;

/** Why a line made no suggestion, in English and Chinese. */
function skippedWhy(line: SkippedLine | { why: Unsuggested['why'] }): [string, string] {
  switch (line.why) {
    case 'no_grade':
      return ['no grade', '没有牌号'];
    case 'no_price':
      return ['no price', '没有单价'];
    case 'not_a_number':
      return ['the price is no decimal number', '单价不是十进制数字'];
    case 'out_of_range':
      return ['the price is not above 0', '单价不大于 0'];
    case 'implausible': {
      const price = 'price' in line ? line.price : undefined;
      return [
        `${price} per kg is no price of sheet metal (${LEAST} to ${MOST} per kg): does the header name the list's unit (such as 元/吨 or /t for a price per tonne)?`,
        `每千克 ${price} 不是板材的价格（每千克 ${LEAST} 到 ${MOST}）：表头是否写明了单位（如每吨价写“元/吨”或“/t”）？`,
      ];
    }
    case 'repeated':
      return ['its grade is listed above it: the first price is suggested', '牌号在前面已列出：采用第一个单价'];
    case 'same':
      return ['the library holds this price already', '价格库里已是这个单价'];
  }
}

const ENCODINGS: Readonly<Record<string, string>> = { 'utf-8': 'UTF-8', 'utf-16le': 'UTF-16', 'utf-16be': 'UTF-16', gbk: 'GBK' };
const DELIMITER_NAMES: Readonly<Record<string, [string, string]>> = { ',': ['commas', '逗号'], ';': ['semicolons', '分号'], '\t': ['tabs', '制表符'] };

const quoted = (headers: readonly { header: string }[]) => headers.map(({ header }) => `“${markdownText(header)}”`).join(', ');

/** Why a column that names a price was not read, in English and Chinese. */
const refusedWhy = ({ why, named }: RefusedColumn): [string, string] =>
  why === 'unit'
    ? [`a price per ${markdownText(named)}, which is no price per kg or per tonne`, `按“${markdownText(named)}”计价，不是每千克或每吨的价格`]
    : [`a price in ${named}, while the library keeps ${LIBRARY_CURRENCY}`, `币种是 ${named}，而价格库用人民币`];

/** The price column's unit as the notes say it. */
const unitText = (ctx: RunContext, column: PriceColumn) =>
  column.unit === 't' ? say(ctx, 'per tonne, read per kg', '每吨价，换算为每千克') : column.unit === 'kg' ? say(ctx, 'per kg', '每千克') : say(ctx, 'no unit given, read per kg', '未写单位，按每千克读取');

/** What the notes say of one list: how it was read and how many priced lines it gave, or why it gave none. */
function listLines(ctx: RunContext, { file, list }: ListRead): string[] {
  const name = markdownText(file);
  if (!list) return [say(ctx, `- ${name}: could not be read.`, `- ${name}：无法读取。`)];
  const refused = (columns: readonly RefusedColumn[]) =>
    columns.map((column) => {
      const [en, zh] = refusedWhy(column);
      return say(ctx, `  - ${quoted([column])}: not read, ${en}.`, `  - ${quoted([column])}：未读取，${zh}。`);
    });
  if (!list.ok) {
    switch (list.why) {
      case 'empty':
        return [say(ctx, `- ${name}: empty.`, `- ${name}：文件是空的。`)];
      case 'no_columns':
        return [say(ctx, `- ${name}: its first line names no grade column and no price column (such as "grade" and "price", "牌号" and "单价"), so no line was read.`, `- ${name}：第一行没有牌号列和单价列（如“牌号”和“单价”、grade 和 price），没有读取任何一行。`)];
      case 'refused':
        return [say(ctx, `- ${name}: no line was read, as no column holds a price per kg:`, `- ${name}：没有读取任何一行，因为没有一列是每千克单价：`), ...refused(list.refused)];
      case 'which_price':
        return [
          say(
            ctx,
            `- ${name}: no line was read, as ${list.candidates.length} columns could be the price: ${quoted(list.candidates)}. Which one is it? Keep the one price column, with its unit and currency in its header (such as "单价（元/kg）"), and import the list again.`,
            `- ${name}：没有读取任何一行，因为有 ${list.candidates.length} 列都可能是单价：${quoted(list.candidates)}。是哪一列？请只保留那一列单价，并在表头写明单位和币种（如“单价（元/kg）”），再导入一次。`,
          ),
          ...refused(list.refused),
        ];
    }
  }
  const [en, zh] = DELIMITER_NAMES[list.delimiter]!;
  const encoding = ENCODINGS[list.encoding] ?? list.encoding;
  const [point, comma] = list.decimal === '.' ? [say(ctx, 'decimal points', '小数点'), '.'] : [say(ctx, 'decimal commas', '小数逗号'), ','];
  const implausible = list.skipped.filter((line) => line.why === 'implausible').length;
  const notRead = list.skipped.length - implausible;
  return [
    say(
      ctx,
      `- ${name} (${encoding}, split by ${en}, ${point} “${comma}”; prices from ${quoted([list.column])}, ${unitText(ctx, list.column)}): ${list.lines.length} priced line(s) read, ${notRead} not read, ${implausible} with a price no sheet costs.`,
      `- ${name}（${encoding}，按${zh}分列，${point}“${comma}”；单价取自 ${quoted([list.column])}，${unitText(ctx, list.column)}）：读取 ${list.lines.length} 行价格，${notRead} 行未读取，${implausible} 行单价不像板材价格。`,
    ),
    ...list.passedOver.map((column) => say(ctx, `  - ${quoted([column])}: not read, the column above was taken as the price.`, `  - ${quoted([column])}：未读取，单价取自上面那一列。`)),
    ...refused(list.refused),
  ];
}

function importNotes(ctx: RunContext, lists: readonly ListRead[], notRead: readonly { name: string; en: string; zh: string }[], suggested: readonly Row[], unsuggested: readonly Unsuggested[]): string {
  const skipped = lists.flatMap(({ file, list }) => (list?.ok ? list.skipped.map((line) => ({ file, lineNo: line.lineNo, text: line.text, line })) : []));
  const left = [
    ...skipped.map(({ file, lineNo, text, line }) => ({ file, lineNo, text, why: skippedWhy(line) })),
    ...unsuggested.map(({ price, why }) => ({ file: price.file, lineNo: null, text: price.line, why: skippedWhy({ why }) })),
  ];
  const at = (file: string, lineNo: number | null) => (lineNo === null ? markdownText(file) : say(ctx, `${markdownText(file)}, line ${lineNo}`, `${markdownText(file)} 第 ${lineNo} 行`));
  const lines = [
    `# ${say(ctx, 'Import notes', '导入说明')}`,
    '',
    ...(lists.length > 0 ? [say(ctx, 'Price lists:', '价格表：'), ...lists.flatMap((list) => listLines(ctx, list))] : []),
    ...(ctx.inputs.length === 0 ? [say(ctx, 'No files given: the present libraries were checked.', '未提供文件：检查了现有的价格库。')] : []),
    ...notRead.map((file) => say(ctx, `- ${markdownText(file.name)}: not read (${file.en}).`, `- ${markdownText(file.name)}：未读取（${file.zh}）。`)),
    '',
    ...(left.length > 0
      ? [`## ${say(ctx, 'Lines that made no suggestion', '未提交建议的行')}`, '', ...left.map(({ file, lineNo, text, why }) => say(ctx, `- ${at(file, lineNo)}: “${markdownText(text)}”: ${why[0]}.`, `- ${at(file, lineNo)}：“${markdownText(text)}”：${why[1]}。`)), '']
      : []),
    `## ${say(ctx, 'Suggestions', '建议')}`,
    '',
    ...(suggested.length > 0 ? suggested.map((row) => `- ${String(row.library)} · ${markdownText(String(row.key))}: ${String(row.note)}`) : [say(ctx, 'None.', '无。')]),
    '',
  ];
  return lines.join('\n');
}

export function* dataImportRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const lists = priceLists(ctx);
  const notRead = ctx.inputs
    .filter((name) => !LISTS.has(extensionOf(name)))
    .map((name) => (DRAWINGS.has(extensionOf(name)) ? { name, en: 'a drawing or a model', zh: '图纸或模型' } : { name, en: 'the trial reads price lists in CSV or tab-separated text only', zh: '试用版只读取 CSV 或制表符分隔文本格式的价格表' }));
  const listed = listedPrices(lists);
  if (ctx.inputs.length > 0) {
    const leftOut = ctx.inputs.filter((name) => DRAWINGS.has(extensionOf(name))).length;
    // The trial converts nothing for reading: the files it does not read are named in the notes.
    yield progress('import_files_found', `Found ${ctx.inputs.length} file(s) to import`, { count: ctx.inputs.length, digested: 0, left_out: leftOut });
    for (const [i, { file, list }] of lists.entries()) {
      const rows = list?.ok ? list.lines.length : 0;
      yield* toolCall(`read-list-${i + 1}`, { kind: 'read', title: say(ctx, `Read ${file}`, `读取 ${file}`), input: { path: file }, output: say(ctx, `${rows} priced row(s)`, `${rows} 行价格`) });
    }
  } else {
    yield agentThought(say(ctx, 'No files: I look over the libraries for gaps and stale values.', '没有文件：检查价格库里的缺项和过时的值。'));
  }
  yield progress('step_compute', 'Running computations');
  // The present libraries are looked over only when no file was given: a list that gave no
  // price is reported as such, not answered with suggestions from elsewhere.
  const { suggested, unsuggested } = ctx.inputs.length === 0 ? { suggested: librarySuggestions(ctx), unsuggested: [] } : priceSuggestions(ctx, listed);
  if (suggested.length > 0) yield { kind: 'suggest', suggestions: suggested };
  const prices = suggested.filter((row) => row.library !== 'settings').length;
  yield progress('prices_suggested', `Suggested ${prices} price(s)`, { count: prices });
  if (suggested.length > prices) yield progress('settings_suggested', `Suggested ${suggested.length - prices} change(s) to the settings`, { count: suggested.length - prices });
  const outputs: Output[] = [{ kind: 'output', name: say(ctx, 'import-notes.md', '导入说明.md'), bytes: importNotes(ctx, lists, notRead, suggested, unsuggested), mimeType: 'text/markdown' }];
  const read = say(ctx, ` from ${listed.length} priced line(s)`, `（来自 ${listed.length} 行价格）`);
  yield agentMessage(say(ctx, `${suggested.length} suggestion(s)${ctx.inputs.length > 0 ? read : ''} wait for an administrator on the Organization page.`, `${suggested.length} 条建议${ctx.inputs.length > 0 ? read : ''}已提交，等待管理员在“组织”页审核。`));
  yield* closing(ctx, outputs, say(ctx, `Made ${suggested.length} suggestion(s) for the pricing library.`, `为价格库提交了 ${suggested.length} 条建议。`));
}
