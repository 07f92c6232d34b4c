// The sheet-metal pack agent's run in the trial: three bent parts named after the first
// drawings or models, each with its 3D model (STEP) and flat pattern (plain DXF), a part it
// leaves to the shop by hand, and the pack document with its companions: process cards, review
// notes, the cut list and the parts list. The grade, thickness and quantity are what the notes,
// the answers or a revision's comments say, where they say it; in a revision a part keeps what
// the handed pack made of it unless a comment on it (or on the whole job) asks otherwise.
import { stepFile } from '../../tests/stepWriter';
import type { Row } from '../db';
import { progress, toolCall } from '../jobScripts';
import { dxfDrawing, rectangle, type DxfLine } from '../madeFiles/dxfDrawing';
import { xlsxSheet } from '../madeFiles/xlsxSheet';
import type { JobScriptStep } from '../simulatedJobWorker';
import { kindOfGrade } from './grades';
import { askedOver, NOTHING_ASKED, reachedAsks, toldFor, type Asked, type Fact, type Told } from './asked';
import { agentMessage, agentThought, closing, extensionOf, opening, say, stemOf, type Output, type RunContext } from './runContext';

const PART_SOURCES = new Set(['dxf', 'step', 'stp']);
const THICKNESSES = [1.5, 2];
const GRADE = 'Q235';
const QUANTITY = 2;
const SHEET: [number, number] = [1250, 2500];
const PART_COUNT = 3;

/** The sheet a part is made of and how many of it, with where each value came from. */
interface Sheet {
  grade: Fact<string>;
  thickness: Fact<number>;
  quantity: Fact<number>;
}

interface Part {
  id: string;
  name: string;
  source: string;
  width: number;
  height: number;
  warning: boolean;
  sheet: Sheet;
}

const escapeHtml = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;');
const round = (value: number, decimals: number) => Number(value.toFixed(decimals));
const isObject = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The parts of the pack a revision was handed, by id: what earlier versions made of them. */
function handedParts(ctx: RunContext): Map<string, Row> {
  const row = ctx.standin.db.rows('job_artifacts').find((a) => a.job_id === ctx.job.id && a.kind === 'input' && a.name === '_redo/pack.json');
  const bytes = row ? ctx.standin.storage.get('job-artifacts', String(row.storage_path)) : undefined;
  if (!bytes) return new Map();
  try {
    const parts = (JSON.parse(bytes.toString('utf8')) as { parts?: unknown }).parts;
    return new Map((Array.isArray(parts) ? parts : []).filter(isObject).map((part) => [String(part.id), part]));
  } catch {
    return new Map();
  }
}

/** A value of a handed part, with the source that part gave it. */
function handedFact<T>(part: Row | undefined, field: string, value: unknown, valid: (value: unknown) => value is T): Fact<T> | null {
  if (!part || !valid(value)) return null;
  const source = (Array.isArray(part.sources) ? part.sources : []).filter(isObject).find((entry) => entry.field === field)?.source;
  return { value, source: source === 'notes' || source === 'answer' ? source : 'assumed' };
}

const isGrade = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isAmount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

/**
 * A part's sheet: what this revision's comments on it (or on the whole job) ask, over what the
 * handed pack made of it, over what the notes and answers said, over the run's defaults.
 */
function sheetOf(told: Told, handed: Row | undefined, asked: Asked): Sheet {
  const fact = <T>(value: T | null): Fact<T> | null => (value === null ? null : { value, source: 'answer' });
  return {
    grade: fact(asked.grade) ?? handedFact(handed, 'material', handed?.material, isGrade) ?? told.grade ?? { value: GRADE, source: 'assumed' },
    thickness: fact(asked.thickness) ?? handedFact(handed, 'thickness', handed?.thickness, isAmount) ?? told.thickness ?? { value: THICKNESSES[0]!, source: 'assumed' },
    quantity: fact(asked.quantity) ?? handedFact(handed, 'quantity', handed?.quantity, isAmount) ?? told.quantity ?? { value: QUANTITY, source: 'assumed' },
  };
}

/** The files the parts are named after: the drawings and models, else any input. */
function partSources(ctx: RunContext): string[] {
  const sources = ctx.inputs.filter((name) => PART_SOURCES.has(extensionOf(name)));
  return sources.length > 0 ? sources : ctx.inputs;
}

function partsOf(ctx: RunContext): Part[] {
  const named = partSources(ctx);
  const told = toldFor(ctx.standin, ctx.job);
  const handed = handedParts(ctx);
  const comments = reachedAsks(ctx.job);
  return Array.from({ length: PART_COUNT }, (_, i) => {
    const id = `P-${i + 1}`;
    const source = named[i % named.length]!;
    const asked = comments.filter((comment) => comment.target === null || comment.target === `part:${id}`).reduce((sum, comment) => askedOver(sum, comment.asked), NOTHING_ASKED);
    return {
      id,
      name: i < named.length ? stemOf(source) : `${stemOf(source)}-${i + 1}`,
      source,
      width: 300 + 60 * i,
      height: 160 + 20 * i,
      warning: i === 0,
      sheet: sheetOf(told, handed.get(id), asked),
    };
  });
}

/** The bent part: its profile (a flange a third of the flat's height up) drawn across its width. */
function partModel(part: Part, thickness: number): string {
  const base = (part.height * 2) / 3;
  const flange = part.height / 3;
  const t = thickness;
  const outline = [[0, 0], [base, 0], [base, t], [t, t], [t, flange], [0, flange]] as const;
  return stepFile({ name: part.id, description: `${part.id} ${part.name}`, solids: [{ outline, height: part.width, name: part.id }] });
}

/** The flat pattern: the outline on CUT and one bend line across on BEND. */
function flatPattern(part: Part): string {
  const bend: DxfLine = { from: [0, part.height / 3], to: [part.width, part.height / 3], layer: 'BEND' };
  return dxfDrawing([...rectangle(part.width, part.height), bend], [{ at: [5, 5], height: 5, text: part.id, layer: 'TEXT' }]);
}

const massOf = (part: Part) => round((part.width * part.height * part.sheet.thickness.value * kindOfGrade(part.sheet.grade.value).density) / 1e6, 2);

/** What the parts of one sheet (grade and thickness) add up to in the stock list. */
function stockOf(parts: readonly Part[]) {
  const sheets = new Map<string, Part[]>();
  for (const part of parts) {
    const key = `${part.sheet.grade.value}|${part.sheet.thickness.value}`;
    sheets.set(key, [...(sheets.get(key) ?? []), part]);
  }
  return [...sheets.values()].map((same) => {
    const area = same.reduce((sum, part) => sum + (part.width * part.height * part.sheet.quantity.value) / 1e6, 0);
    const { grade, thickness } = same[0]!.sheet;
    return {
      material: grade.value,
      thickness: thickness.value,
      pieces: same.reduce((sum, part) => sum + part.sheet.quantity.value, 0),
      area_m2: round(area, 3),
      sheet: SHEET,
      sheets: Math.max(1, Math.ceil(area / ((SHEET[0] * SHEET[1]) / 1e6))),
    };
  });
}

function packDocument(ctx: RunContext, parts: readonly Part[]) {
  const separator = ctx.english ? ': ' : '\uff1a';
  return {
    version: 1,
    locale: ctx.english ? 'en' : 'zh-CN',
    parts: parts.map((part) => {
      const { grade, thickness, quantity } = part.sheet;
      const kind = kindOfGrade(grade.value);
      return {
        id: part.id,
        name: part.name,
        status: part.warning ? 'warning' : 'ok',
        material: grade.value,
        category: say(ctx, kind.en, kind.zh),
        finish: '',
        thickness: thickness.value,
        quantity: quantity.value,
        summary: [say(ctx, 'Flat part with one bend', '单折弯平板件')],
        sources: [
          { field: 'material', value: grade.value, source: grade.source },
          { field: 'thickness', value: String(thickness.value), source: thickness.source },
          ...(quantity.source === 'assumed' ? [] : [{ field: 'quantity', value: String(quantity.value), source: quantity.source }]),
        ],
        flags: [],
        findings: part.warning ? [{ code: 'hole_close_to_bend', level: 'shop', zh: '孔距折弯线太近', en: 'A hole is close to the bend line' }] : [],
        flat: { size: [part.width, part.height], mass_kg: massOf(part) },
        files: { dxf: `flats/${part.id}.dxf`, step: `models/${part.id}.step` },
      };
    }),
    others: [{ id: 'W-1', kind: 'manual', name: say(ctx, 'Rolled tube', '卷圆管'), reason: say(ctx, 'Rolled by hand in the shop', '车间手工卷圆'), constructs: ['rolled'] }],
    stock: stockOf(parts),
    notes: parts.filter((part) => part.warning).map((part) => ({ text: `${part.id}${separator}${say(ctx, 'confirm the hole position with the customer', '孔位请与客户确认')}`, level: 'customer' })),
    missing_processes: [],
    totals: { pieces: parts.reduce((sum, part) => sum + part.sheet.quantity.value, 0), mass_kg: round(parts.reduce((sum, part) => sum + massOf(part) * part.sheet.quantity.value, 0), 2) },
  };
}

/** A part's sheet in words: "Q235 2 mm · 50 pcs". */
const sheetText = (ctx: RunContext, { grade, thickness, quantity }: Sheet) => `${grade.value} ${thickness.value} mm · ${quantity.value} ${say(ctx, 'pcs', '件')}`;

function processCards(ctx: RunContext, parts: readonly Part[]): string {
  const steps = [say(ctx, 'Laser cutting', '激光切割'), say(ctx, 'Bending', '折弯'), say(ctx, 'Deburring', '去毛刺')];
  const cards = parts.map(
    (part) =>
      `<section class="tb-card"><h2><span class="tb-id">${escapeHtml(part.id)}</span> ${escapeHtml(part.name)}</h2>` +
      `<p>${escapeHtml(sheetText(ctx, part.sheet))} · ${part.width} × ${part.height} mm</p><ol>${steps.map((step) => `<li>${step}</li>`).join('')}</ol></section>`,
  );
  return [
    '<!doctype html>',
    `<html lang="${ctx.english ? 'en' : 'zh-CN'}"><head><meta charset="utf-8"><title>${say(ctx, 'Process cards', '工艺卡')}</title>`,
    '<style>.tb-card{border:1px solid #888;padding:8px;margin:8px 0}.tb-id{font-weight:bold}</style></head><body>',
    '<article class="pq tb">',
    ...cards,
    '</article></body></html>',
    '',
  ].join('\n');
}

function reviewNotes(ctx: RunContext, parts: readonly Part[]): string {
  const lines = parts.map((part) => `- **${part.id}** (${part.source}): ${part.warning ? say(ctx, 'a hole is close to the bend line; confirm its position.', '孔距折弯线太近，请确认孔位。') : say(ctx, 'no findings.', '无问题。')}`);
  return `# ${say(ctx, 'Review notes', '审图意见')}\n\n${lines.join('\n')}\n`;
}

export function* sheetMetalPackRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  if (partSources(ctx).length === 0) {
    yield { kind: 'fail', error: 'No drawings (PDF, DXF, DWG or images) were found in the uploaded files.', payload: { code: 'no_drawing_inputs' } };
    return;
  }
  yield progress('tobin_files_found', `Found ${ctx.inputs.length} file(s)`, { count: ctx.inputs.length, drawings: PART_COUNT, pages: PART_COUNT, limit_min: 60 });
  yield agentThought(say(ctx, 'One part per drawing; the thickness is not written on the drawings.', '每张图纸一个零件；图纸上没有标注板厚。'));
  // It asks only for what the notes leave open, and never in a revision (the handed pack says it).
  if (ctx.askMinutes > 0 && toldFor(ctx.standin, ctx.job).thickness === null) {
    yield {
      kind: 'ask',
      waitMinutes: ctx.askMinutes,
      announce: true,
      questions: [
        {
          id: 'thickness',
          question: say(ctx, 'Which sheet thickness do the parts have?', '零件的板厚是多少？'),
          options: THICKNESSES.map((t) => ({ label: `${t} mm` })),
          recommended: 0,
          if_unknown: `${THICKNESSES[0]} mm`,
        },
      ],
    };
  }
  // Made once answered: an answer stands over the notes.
  const parts = partsOf(ctx);
  const thicknesses = [...new Set(parts.map((part) => part.sheet.thickness.value))];
  yield* toolCall('unfold', { kind: 'execute', title: say(ctx, 'Unfold the parts', '展开零件'), input: { parts: parts.map((part) => part.id), thickness: thicknesses.length === 1 ? thicknesses[0] : thicknesses }, output: say(ctx, `${parts.length} flat pattern(s)`, `${parts.length} 个展开图`) });
  yield progress('step_pack', 'Building the pack');
  const pack = packDocument(ctx, parts);
  const warning = parts.filter((part) => part.warning).length;
  const outputs: Output[] = [
    { kind: 'output', name: 'pack.json', bytes: JSON.stringify(pack, null, 2), mimeType: 'application/json' },
    ...parts.map((part): Output => ({ kind: 'output', name: `flats/${part.id}.dxf`, bytes: flatPattern(part), mimeType: 'image/vnd.dxf' })),
    ...parts.map((part): Output => ({ kind: 'output', name: `models/${part.id}.step`, bytes: partModel(part, part.sheet.thickness.value), mimeType: 'model/step' })),
    { kind: 'output', name: say(ctx, 'process-cards.html', '工艺卡.html'), bytes: processCards(ctx, parts), mimeType: 'text/html' },
    { kind: 'output', name: say(ctx, 'review-notes.md', '审图意见.md'), bytes: reviewNotes(ctx, parts), mimeType: 'text/markdown' },
    {
      kind: 'output',
      name: say(ctx, 'cut-list.xlsx', '下料清单.xlsx'),
      bytes: xlsxSheet(say(ctx, 'Cut list', '下料清单'), [
        [say(ctx, 'Part', '零件'), say(ctx, 'Material', '材料'), say(ctx, 'Thickness (mm)', '板厚 (mm)'), say(ctx, 'Flat (mm)', '展开尺寸 (mm)'), say(ctx, 'Quantity', '数量')],
        ...parts.map((part) => [part.id, part.sheet.grade.value, part.sheet.thickness.value, `${part.width} × ${part.height}`, part.sheet.quantity.value]),
      ]),
      mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
    },
    { kind: 'output', name: say(ctx, 'parts-list.json', '零件清单.json'), bytes: JSON.stringify(parts.map(({ id, name, source, sheet }) => ({ id, name, source, quantity: sheet.quantity.value })), null, 2), mimeType: 'application/json' },
  ];
  yield progress('pack_ready', 'Pack ready', { sheet: parts.length, warning, other: 0, manual: pack.others.length, unfinished: 0, steps_failed: 0 });
  const sheets = [...new Set(parts.map((part) => sheetText(ctx, part.sheet)))].join(say(ctx, '; ', '；'));
  yield agentMessage(say(ctx, `The pack holds ${parts.length} sheet part(s) in ${sheets}; ${warning} to confirm.`, `资料包共 ${parts.length} 个钣金件，${sheets}；${warning} 个待确认。`));
  const thickness = thicknesses.map((t) => `${t} mm`).join(say(ctx, ', ', '、'));
  yield* closing(outputs, say(ctx, `Pack of ${parts.length} sheet part(s), ${thickness}.`, `资料包：${parts.length} 个钣金件，板厚 ${thickness}。`));
}
