// The quotation agent's run in the trial: it reads the customer's files, asks which material
// when it may, drafts one item per drawing, and prices the draft with the real quotation engine
// into the files the job page looks for: the client quotation, the internal cost breakdown, the
// workbook and the quotation data (the priced quote).
import type { Row } from '../db';
import { progress, toolCall } from '../jobScripts';
import type { JobScriptStep } from '../simulatedJobWorker';
import { applyCompany } from '../../src/quote/company';
import { effectivePricing, previewQuotation, quotationWorkbook } from '../../src/quote/engine';
import { quotationFileNames } from '../../src/quote/files';
import type { Draft, Item, PreviewIssue, SheetPart } from '../../src/quote/records';
import { toldFor, type Told } from './asked';
import { drawingsOf, textOf, type Drawing, type DrawingKind } from './drawings';
import { boundsOf, partOutline, readDxf } from './dxfReading';
import { kindOfGrade } from './grades';
import { agentMessage, agentThought, closing, localDate, markdownText, opening, say, stemOf, type Output, type RunContext } from './runContext';

/** The drawings the trial prices as parts. */
const PRICED = new Set<DrawingKind>(['dxf', 'dwg', 'model']);

/** The materials offered in the question, as the engine's library names them. */
const MATERIALS = [
  { grade: 'SUS304', thickness: 1.5 },
  { grade: 'Q235', thickness: 2 },
  { grade: 'AL5052', thickness: 2 },
];

/**
 * The materials the question offers: what the user said of the grade or the thickness stands in
 * every option (notes that say 2 mm are offered nothing but 2 mm), the offered materials give the
 * rest. Each label names its grade and thickness ("Stainless steel SUS304, 2 mm"), so that an
 * answer reads as the material it chose.
 */
function offeredMaterials(ctx: RunContext, told: Told): { grade: string; thickness: number; label: string }[] {
  const offered = MATERIALS.map((m) => ({ grade: told.grade?.value ?? m.grade, thickness: told.thickness?.value ?? m.thickness }));
  const labelled = offered.map(({ grade, thickness }) => {
    const kind = kindOfGrade(grade);
    const en = `${kind.en[0]!.toUpperCase()}${kind.en.slice(1)} ${grade}, ${thickness} mm`;
    return { grade, thickness, label: say(ctx, en, `${kind.zh} ${grade}，${thickness} mm`) };
  });
  return labelled.filter((option, i) => labelled.findIndex((other) => other.label === option.label) === i);
}

interface Material {
  grade: string;
  thickness: number;
  /** The quantity of every item, when the user gave one. */
  quantity: number | null;
  /** Where the material came from, when the user said it. */
  told: boolean;
}

/** The material and quantity the user asked for, the first offered material for what they did not say. */
function materialOf(told: Told): Material {
  return {
    grade: told.grade?.value ?? MATERIALS[0]!.grade,
    thickness: told.thickness?.value ?? MATERIALS[0]!.thickness,
    quantity: told.quantity?.value ?? null,
    told: told.grade !== null && told.thickness !== null,
  };
}

/** What the user said, as the quotation's sources list it. */
function toldSources(ctx: RunContext, told: Told): { file: string; content: string }[] {
  const said = [
    told.grade && { source: told.grade.source, text: told.grade.value },
    told.thickness && { source: told.thickness.source, text: `${told.thickness.value} mm` },
    told.quantity && { source: told.quantity.source, text: say(ctx, `${told.quantity.value} pcs`, `${told.quantity.value} 件`) },
  ].filter((entry): entry is { source: 'notes' | 'answer' | 'assumed'; text: string } => Boolean(entry));
  const from = (source: string) => (source === 'notes' ? say(ctx, 'job notes', '任务备注') : say(ctx, 'your answers', '你的答复'));
  return [...new Set(said.map((entry) => entry.source))].map((source) => ({ file: from(source), content: said.filter((entry) => entry.source === source).map((entry) => entry.text).join(', ') }));
}

/** The file names of a version: without a number for the task itself, with -R<n> for a revision. */
function fileNames(ctx: RunContext) {
  const n = Number(ctx.job.revision_no ?? 0);
  if (n >= 1) return quotationFileNames(ctx.english ? 'en' : 'zh-CN', n);
  const client = ctx.english ? 'quotation' : '报价单';
  return { client: `${client}.html`, internal: `${ctx.english ? 'cost-breakdown' : '成本核算'}.html`, workbook: `${client}.xlsx`, data: 'quotation.json' };
}

/** What the run priced and what it left out, each left-out file with why. */
interface Priced {
  drawings: Drawing[];
  leftOut: { name: string; en: string; zh: string }[];
}

/**
 * Every drawing in CAD form (DXF, DWG) and every model is priced as a part; a PDF (an inquiry,
 * or a drawing on paper the trial cannot measure), a picture, any other file and an archive
 * that cannot be opened are left out, each named with why.
 */
function pricedOf(ctx: RunContext): Priced {
  const { drawings, others, unreadable } = drawingsOf(ctx);
  const why = { pdf: ['a PDF document', 'PDF 文件'], image: ['a picture', '图片'] } as const;
  return {
    drawings: drawings.filter((drawing) => PRICED.has(drawing.kind)),
    leftOut: [
      ...drawings.filter((drawing) => !PRICED.has(drawing.kind)).map((drawing) => {
        const [en, zh] = why[drawing.kind as 'pdf' | 'image'];
        return { name: drawing.name, en, zh };
      }),
      ...others.map((name) => ({ name, en: 'not a drawing', zh: '不是图纸' })),
      ...unreadable.map((name) => ({ name, en: 'an archive that could not be opened', zh: '无法打开的压缩包' })),
    ],
  };
}

/** The quantity of each item when the user gave none, said among the assumptions. */
const ASSUMED_QUANTITY = 10;

const leftOutText = (ctx: RunContext, leftOut: Priced['leftOut']) =>
  leftOut.map((file) => say(ctx, `${file.name} (${file.en})`, `${file.name}（${file.zh}）`)).join(say(ctx, ', ', '、'));

const round = (value: number, decimals: number) => Number(value.toFixed(decimals));

/** What a DXF drawing's outline and holes measure, or null for a drawing the trial cannot measure. */
function measured(drawing: Drawing): { length_mm: number; width_mm: number; cut_m: number; holes: number } | null {
  const reading = drawing.kind === 'dxf' ? readDxf(textOf(drawing)) : null;
  const part = reading && partOutline(reading);
  if (!part) return null;
  const [x0, y0, x1, y1] = boundsOf(part.outline.points)!;
  const [dx, dy] = [x1 - x0, y1 - y0];
  const cut = part.outline.length + part.holes.reduce((sum, hole) => sum + hole.length, 0);
  return { length_mm: round(Math.max(dx, dy), 1), width_mm: round(Math.min(dx, dy), 1), cut_m: round(cut / 1000, 3), holes: part.holes.length };
}

/** The sheet part a drawing shows: as measured from a DXF, else the sizes of a typical bracket, marked assumed. */
function sheetPartOf(drawing: Drawing, material: Material, i: number): SheetPart {
  const common = { name: stemOf(drawing.name), material: material.grade, thickness_mm: material.thickness, qty: 1, bend_level: 'normal' as const, basis: drawing.name };
  const size = measured(drawing);
  if (size) return { ...common, length_mm: size.length_mm, width_mm: size.width_mm, cut_m: size.cut_m, pierces: 1 + size.holes, bends: 0, assumed: !material.told };
  return { ...common, length_mm: 320 + 40 * (i % 5), width_mm: 180, cut_m: 1.4, pierces: 4, bends: 2, assumed: true };
}

function draftOf(ctx: RunContext, material: Material, told: Told, priced: Priced): Draft {
  const items = priced.drawings.map(
    (drawing, i): Item => ({
      name: stemOf(drawing.name),
      drawing_no: stemOf(drawing.name).toUpperCase(),
      material: `${material.grade} ${material.thickness}mm`,
      quantity: material.quantity ?? ASSUMED_QUANTITY,
      unit: say(ctx, 'pcs', '件'),
      sources: [drawing.input === drawing.name ? drawing.name : `${drawing.input}: ${drawing.name}`],
      sheet_parts: [sheetPartOf(drawing, material, i)],
    }),
  );
  const leftOut = priced.leftOut.length > 0 ? [say(ctx, `Not priced as parts: ${leftOutText(ctx, priced.leftOut)}.`, `未作为零件报价：${leftOutText(ctx, priced.leftOut)}。`)] : [];
  const quantity = material.quantity === null ? [say(ctx, `No quantity was given: ${ASSUMED_QUANTITY} pcs of each item are quoted.`, `未给出数量：每项按 ${ASSUMED_QUANTITY} 件报价。`)] : [];
  return {
    customer: { company: say(ctx, 'The inquiring customer', '询价客户') },
    project: String(ctx.job.title ?? ''),
    inquiry_date: localDate(),
    summary: say(ctx, `${items.length} sheet-metal part(s) from the customer's drawings`, `按客户图纸加工钣金件 ${items.length} 项`),
    items,
    assumptions: [say(ctx, 'Tolerances not given on the drawings follow ISO 2768-m.', '图纸未注公差按 GB/T 1804-m。'), ...quantity, ...leftOut],
    sources: [...ctx.inputs.map((file) => ({ file, content: say(ctx, 'customer file', '客户资料') })), ...toldSources(ctx, told)],
  };
}

/**
 * Where a part's material is missing from the organisation's own material list, why: that list
 * takes the place of the built-in one whole, so a grade only the built-in list has is not priced.
 */
function ownListNote(ctx: RunContext, pricing: Row | undefined, errors: readonly PreviewIssue[]): string {
  const own = pricing?.materials;
  if (!Array.isArray(own) || !errors.some((issue) => /\.sheet_parts\.\d+\.material$/u.test(issue.path ?? ''))) return '';
  const grades = own.map((material) => String((material as Row | null)?.grade ?? '')).filter(Boolean);
  const listed = grades.length > 0 ? grades.join(', ') : say(ctx, 'empty', '空');
  return say(
    ctx,
    `The organisation's own material list (${listed}) takes the place of the built-in one: add the material to it on the organisation page, or start the list from the built-in one.`,
    `组织自己的材料表（${grades.length > 0 ? grades.join('、') : listed}）代替了内置材料表：请在组织页把这种材料加进去，或从内置材料表开始这张表。`,
  );
}

export function* quotationRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  if (ctx.inputs.length === 0) {
    yield { kind: 'fail', error: 'No customer files were found in the uploaded files.', payload: { code: 'no_quote_inputs' } };
    return;
  }
  const given = pricedOf(ctx);
  if (given.drawings.length === 0) {
    const files = given.leftOut.map((file) => file.name).join(', ');
    yield { kind: 'fail', error: `The local trial's quotation agent prices parts from DXF, DWG and STEP drawings, and none was given (${files}).`, payload: { code: 'trial_no_priced_drawings', files } };
    return;
  }
  // The trial converts no file for reading: the PDFs are named as not priced.
  yield progress('customer_files_found', `Found ${ctx.inputs.length} customer file(s)`, { count: ctx.inputs.length, digested: 0, files: ctx.inputs.join(', ') });
  yield agentThought(say(ctx, `One item per drawing or model: ${given.drawings.length}; the material is not stated on the drawings.`, `每张图纸或模型一项：共 ${given.drawings.length} 项；图纸上没有注明材料。`));
  for (const [i, drawing] of given.drawings.entries()) {
    const size = measured(drawing);
    const read = size
      ? say(ctx, `${size.length_mm} × ${size.width_mm} mm, ${size.holes} hole(s), ${size.cut_m} m cut`, `${size.length_mm} × ${size.width_mm} mm，${size.holes} 个孔，切割 ${size.cut_m} m`)
      : say(ctx, 'not measured: sizes assumed', '无法测量：尺寸按假定');
    yield* toolCall(`read-${i + 1}`, { kind: 'read', title: say(ctx, `Read ${drawing.name}`, `读取 ${drawing.name}`), input: { path: drawing.input === drawing.name ? drawing.name : `${drawing.input}/${drawing.name}` }, output: read });
  }

  // It asks only for what the notes leave open.
  const fromNotes = toldFor(ctx.standin, ctx.job);
  if (ctx.askMinutes > 0 && (fromNotes.grade === null || fromNotes.thickness === null)) {
    const offered = offeredMaterials(ctx, fromNotes);
    yield {
      kind: 'ask',
      waitMinutes: ctx.askMinutes,
      announce: true,
      questions: [
        {
          id: 'material',
          // The notes gave the grade: only the thickness is open.
          question: fromNotes.grade !== null ? say(ctx, `Which thickness of ${fromNotes.grade.value} should the parts be quoted in?`, `零件按多厚的 ${fromNotes.grade.value} 报价？`) : say(ctx, 'Which material should the parts be quoted in?', '零件按哪种材料报价？'),
          context: say(ctx, 'The drawings do not state it on every sheet.', '部分图纸未注明材料。'),
          options: offered.map((m) => ({ label: m.label })),
          recommended: 0,
          if_unknown: offered[0]!.label,
        },
      ],
    };
  }
  // Read again once answered: an answer stands over the notes.
  const told = toldFor(ctx.standin, ctx.job);
  const material = materialOf(told);

  yield progress('step_compute', 'Running computations');
  const { engine } = ctx;
  if (!engine) {
    yield { kind: 'fail', error: 'The quotation engine is not built on the machine that runs the local trial (scripts/build-quote.sh builds it).', payload: { code: 'trial_engine_missing' } };
    return;
  }
  const settings = ctx.standin.db.find('org_settings', 'id', 1);
  const options = (ctx.job.options ?? {}) as Row;
  const pricing = applyCompany(effectivePricing(engine, settings?.pricing as Row), settings?.company as Row, options.company as Row);
  const doc = { draft: draftOf(ctx, material, told, given), pricing };
  const date = localDate();
  const number = `${pricing.number_prefix ?? 'QT'}-${date.replaceAll('-', '')}-${String(ctx.job.id).slice(0, 4).toUpperCase()}`;
  const locale = ctx.english ? 'en' : 'zh-CN';
  const priced = previewQuotation(engine, doc, number, date, locale, false);
  if (priced.errors.length > 0 || !priced.quote || !priced.client_html || !priced.internal_html) {
    const details = [priced.errors.map((issue) => (ctx.english ? issue.en : issue['zh-CN'])).join('; '), ownListNote(ctx, settings?.pricing as Row, priced.errors)].filter(Boolean).join(' ');
    yield { kind: 'fail', error: `The quotation draft is not valid: ${details}`, payload: { code: 'quote_invalid', details } };
    return;
  }
  const names = fileNames(ctx);
  const outputs: Output[] = [
    { kind: 'output', name: names.client, bytes: priced.client_html, mimeType: 'text/html' },
    { kind: 'output', name: names.internal, bytes: priced.internal_html, mimeType: 'text/html' },
    { kind: 'output', name: names.workbook, bytes: quotationWorkbook(engine, doc, number, date, locale), mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' },
    { kind: 'output', name: names.data, bytes: JSON.stringify(priced.quote), mimeType: 'application/json' },
  ];
  const total = priced.quote.totals.incl_tax.toFixed(2);
  yield progress('quote_ready', 'Quotation ready', { files: `${names.client}, ${names.workbook}`, total });
  const quantities = material.quantity === null ? '' : say(ctx, `, ${material.quantity} pcs each`, `，每项 ${material.quantity} 件`);
  // The message is Markdown: the files' names stay text in it.
  const leftOutNames = leftOutText(ctx, given.leftOut.map((file) => ({ ...file, name: markdownText(file.name) })));
  const notPriced = given.leftOut.length > 0 ? say(ctx, ` Not priced as parts: ${leftOutNames}.`, `未作为零件报价：${leftOutNames}。`) : '';
  yield agentMessage(say(ctx, `Quotation **${number}** for ${doc.draft.items!.length} item(s) in ${material.grade} ${material.thickness} mm${quantities}.${notPriced}`, `报价单 **${number}**：共 ${doc.draft.items!.length} 项，材料 ${material.grade} ${material.thickness} mm${quantities}。${notPriced}`));
  yield* closing(ctx, outputs, say(ctx, `Quotation ${number}: total incl. VAT CNY ${total}.`, `报价单 ${number}：含税合计 ¥${total}。`));
}
