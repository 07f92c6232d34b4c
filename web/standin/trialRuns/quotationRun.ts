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
import type { Draft, Item } from '../../src/quote/records';
import { toldFor, type Told } from './asked';
import { agentMessage, agentThought, closing, extensionOf, localDate, opening, say, stemOf, type Output, type RunContext } from './runContext';

const DRAWINGS = new Set(['dxf', 'step', 'stp', 'pdf']);

/** The materials offered in the question, as the engine's library names them; each label names its grade and thickness. */
const MATERIALS = [
  { grade: 'SUS304', thickness: 1.5, en: 'Stainless steel SUS304, 1.5 mm', zh: '不锈钢 SUS304，1.5 mm' },
  { grade: 'Q235', thickness: 2, en: 'Carbon steel Q235, 2 mm', zh: '碳钢 Q235，2 mm' },
  { grade: 'AL5052', thickness: 2, en: 'Aluminium AL5052, 2 mm', zh: '铝 AL5052，2 mm' },
];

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

function draftOf(ctx: RunContext, material: Material, told: Told): Draft {
  const drawings = ctx.inputs.filter((name) => DRAWINGS.has(extensionOf(name)));
  const items = (drawings.length > 0 ? drawings : ctx.inputs).slice(0, 3).map(
    (name, i): Item => ({
      name: stemOf(name),
      drawing_no: stemOf(name).toUpperCase(),
      material: `${material.grade} ${material.thickness}mm`,
      quantity: material.quantity ?? 10 * (i + 1),
      unit: say(ctx, 'pcs', '件'),
      sources: [name],
      sheet_parts: [
        { name: stemOf(name), material: material.grade, thickness_mm: material.thickness, length_mm: 320 + 40 * i, width_mm: 180, qty: 1, cut_m: 1.4, pierces: 4, bends: 2, bend_level: 'normal', basis: name, assumed: !material.told },
      ],
    }),
  );
  return {
    customer: { company: say(ctx, 'The inquiring customer', '询价客户') },
    project: String(ctx.job.title ?? ''),
    inquiry_date: localDate(),
    summary: say(ctx, `${items.length} sheet-metal part(s) from the customer's drawings`, `按客户图纸加工钣金件 ${items.length} 项`),
    items,
    assumptions: [say(ctx, 'Tolerances not given on the drawings follow ISO 2768-m.', '图纸未注公差按 GB/T 1804-m。')],
    sources: [...ctx.inputs.map((file) => ({ file, content: say(ctx, 'customer file', '客户资料') })), ...toldSources(ctx, told)],
  };
}

export function* quotationRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  if (ctx.inputs.length === 0) {
    yield { kind: 'fail', error: 'No customer files were found in the uploaded files.', payload: { code: 'no_quote_inputs' } };
    return;
  }
  const pdfs = ctx.inputs.filter((name) => extensionOf(name) === 'pdf').length;
  yield progress('customer_files_found', `Found ${ctx.inputs.length} customer file(s)`, { count: ctx.inputs.length, digested: pdfs, files: ctx.inputs.join(', ') });
  yield agentThought(say(ctx, 'The drawings give the outlines and the bends; the material is not stated on every sheet.', '图纸给出了外形和折弯，但不是每张都注明了材料。'));
  yield* toolCall('read-1', { kind: 'read', title: say(ctx, `Read ${ctx.inputs[0]}`, `读取 ${ctx.inputs[0]}`), input: { path: ctx.inputs[0] }, output: say(ctx, 'outline, 2 bends, 4 holes', '外形、2 处折弯、4 个孔') });

  // It asks only for what the notes leave open.
  const fromNotes = toldFor(ctx.standin, ctx.job);
  if (ctx.askMinutes > 0 && (fromNotes.grade === null || fromNotes.thickness === null)) {
    yield {
      kind: 'ask',
      waitMinutes: ctx.askMinutes,
      announce: true,
      questions: [
        {
          id: 'material',
          question: say(ctx, 'Which material should the parts be quoted in?', '零件按哪种材料报价？'),
          context: say(ctx, 'The drawings do not state it on every sheet.', '部分图纸未注明材料。'),
          options: MATERIALS.map((m) => ({ label: say(ctx, m.en, m.zh) })),
          recommended: 0,
          if_unknown: say(ctx, MATERIALS[0]!.en, MATERIALS[0]!.zh),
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
    yield { kind: 'fail', error: 'The quotation engine is not built on the machine that runs the trial (scripts/build-quote.sh builds it).' };
    return;
  }
  const settings = ctx.standin.db.find('org_settings', 'id', 1);
  const options = (ctx.job.options ?? {}) as Row;
  const pricing = applyCompany(effectivePricing(engine, settings?.pricing as Row), settings?.company as Row, options.company as Row);
  const doc = { draft: draftOf(ctx, material, told), pricing };
  const date = localDate();
  const number = `${pricing.number_prefix ?? 'QT'}-${date.replaceAll('-', '')}-${String(ctx.job.id).slice(0, 4).toUpperCase()}`;
  const locale = ctx.english ? 'en' : 'zh-CN';
  const priced = previewQuotation(engine, doc, number, date, locale, false);
  if (priced.errors.length > 0 || !priced.quote || !priced.client_html || !priced.internal_html) {
    const details = priced.errors.map((issue) => (ctx.english ? issue.en : issue['zh-CN'])).join('; ');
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
  yield agentMessage(say(ctx, `Quotation **${number}** for ${doc.draft.items!.length} item(s) in ${material.grade} ${material.thickness} mm${quantities}.`, `报价单 **${number}**：共 ${doc.draft.items!.length} 项，材料 ${material.grade} ${material.thickness} mm${quantities}。`));
  yield* closing(outputs, say(ctx, `Quotation ${number}: total incl. VAT CNY ${total}.`, `报价单 ${number}：含税合计 ¥${total}。`));
}
