// The sheet-metal pack agent's run in the trial: a bent part per drawing or model it was given
// (inside a ZIP archive too; a model beside the drawing of its name is that drawing's part),
// named after it and showing it (its drawing among the outputs, under drawings/), each with its
// 3D model (STEP) and flat pattern (plain DXF) at the sizes a DXF's outline measures, and nothing
// the drawings do not show; and the pack document, its totals and sheet estimate counted from its
// parts, with its companions: process cards, review notes, the cut list and the parts list. The grade, thickness and quantity are what the
// notes, the answers or a revision's comments say, where they say it; in a revision a part keeps
// what the handed pack made of it unless a comment on it (or on the whole job) asks otherwise.
import { stepFile } from '../../tests/stepWriter';
import type { Row } from '../db';
import { ownerInputNamed } from '../jobInputs';
import { progress, toolCall } from '../jobScripts';
import { dxfDrawing, rectangle, type DxfLine } from '../madeFiles/dxfDrawing';
import { xlsxSheet } from '../madeFiles/xlsxSheet';
import type { JobScriptStep } from '../simulatedJobWorker';
import { drawingsOf, textOf, type Drawing, type DrawingKind } from './drawings';
import { boundsOf, partOutline, readDxf } from './dxfReading';
import { kindOfGrade } from './grades';
import { stockOf, totalsOf } from './packFigures';
import { askedOver, NOTHING_ASKED, reachedAsks, toldFor, type Asked, type Fact, type Told } from './asked';
import { agentMessage, agentThought, closing, extensionOf, markdownText, opening, say, stemOf, type Output, type RunContext } from './runContext';

const THICKNESSES = [1.5, 2];
const GRADE = 'Q235';
const QUANTITY = 2;

/** The sheet a part is made of and how many of it, with where each value came from. */
interface Sheet {
  grade: Fact<string>;
  thickness: Fact<number>;
  quantity: Fact<number>;
}

interface Part {
  id: string;
  name: string;
  /** The name of the drawing or model it was made from. */
  source: string;
  /** The output holding the drawing it shows, or null. */
  drawing: string | null;
  width: number;
  height: number;
  /** Whether the flat's sizes were measured from the drawing's outline, or assumed (said so among its sources). */
  measured: boolean;
  warning: boolean;
  sheet: Sheet;
}

const escapeHtml = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;');
const round = (value: number, decimals: number) => Number(value.toFixed(decimals));
const isObject = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The parts of the pack a revision was handed, by id: what earlier versions made of them. */
function handedParts(ctx: RunContext): Map<string, Row> {
  const bytes = ownerInputNamed(ctx.standin, ctx.job, '_redo/pack.json');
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

/** The customer's drawing a part shows in the pack, as an output of its own. */
interface ShownDrawing {
  /** Its name among the outputs: `drawings/` and the drawing's own name. */
  output: string;
  drawing: Drawing;
}

const MIME_TYPES: Readonly<Record<string, string>> = { dxf: 'image/vnd.dxf', dwg: 'image/vnd.dwg', pdf: 'application/pdf', png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp', bmp: 'image/bmp', tif: 'image/tiff', tiff: 'image/tiff' };
const mimeTypeOf = (drawing: Drawing) => (Object.hasOwn(MIME_TYPES, extensionOf(drawing.name)) ? MIME_TYPES[extensionOf(drawing.name)]! : 'application/octet-stream');
const ON_PAPER = new Set<DrawingKind>(['dxf', 'dwg', 'pdf', 'image']);

/**
 * The drawing each source shows: itself when it is a drawing, for a model the drawing of the
 * same name beside it (bracket.dxf for bracket.step), if any. Each is given an output name of
 * its own, so that two drawings of one name (in two archives) stay apart.
 */
function shownDrawings(drawings: readonly Drawing[]): Map<Drawing, ShownDrawing> {
  const shown = new Map<Drawing, ShownDrawing>();
  const taken = new Set<string>();
  const outputOf = new Map<Drawing, string>();
  const nameFor = (drawing: Drawing) => {
    if (!outputOf.has(drawing)) {
      let name = `drawings/${drawing.name}`;
      for (let n = 2; taken.has(name); n++) name = `drawings/${stemOf(drawing.name)} (${n}).${extensionOf(drawing.name)}`;
      taken.add(name);
      outputOf.set(drawing, name);
    }
    return outputOf.get(drawing)!;
  };
  for (const source of drawings) {
    const paper = ON_PAPER.has(source.kind) ? source : drawings.find((other) => ON_PAPER.has(other.kind) && stemOf(other.name) === stemOf(source.name));
    if (paper) shown.set(source, { output: nameFor(paper), drawing: paper });
  }
  return shown;
}

/** A flat blank as a DXF's outline measures it: its sizes, and the span across its height of each hole. */
interface Blank {
  width: number;
  height: number;
  /** [lowest, highest] of each hole, measured from the outline's lowest point. */
  holes: [number, number][];
}

function measuredBlank(drawing: Drawing): Blank | null {
  const reading = drawing.kind === 'dxf' ? readDxf(textOf(drawing)) : null;
  const part = reading && partOutline(reading);
  if (!part) return null;
  const [x0, bottom, x1, top] = boundsOf(part.outline.points)!;
  const holes = part.holes.map((hole): [number, number] => {
    const [, low, , high] = boundsOf(hole.points)!;
    return [low - bottom, high - bottom];
  });
  return { width: round(x1 - x0, 1), height: round(top - bottom, 1), holes };
}

/**
 * Whether a hole of the drawing comes closer to the bend line (a third of the blank's height up,
 * as the flat pattern draws it) than twice the sheet's thickness: the one finding the trial's
 * pack makes, and only from holes a drawing shows.
 */
function holeNearBend(blank: Blank, thickness: number): boolean {
  const bend = blank.height / 3;
  return blank.holes.some(([low, high]) => low - bend < 2 * thickness && bend - high < 2 * thickness);
}

/** The drawings and models that are parts: each one, but a model shown by a drawing of its name, which is that drawing's part. */
const partSources = (drawings: readonly Drawing[], shown: ReadonlyMap<Drawing, ShownDrawing>): Drawing[] =>
  drawings.filter((drawing) => drawing.kind !== 'model' || !shown.has(drawing));

/** One part per drawing, named after it. A part from a DXF with a closed outline has that outline's sizes. */
function partsOf(ctx: RunContext, sources: readonly Drawing[], shown: ReadonlyMap<Drawing, ShownDrawing>): Part[] {
  const told = toldFor(ctx.standin, ctx.job);
  const handed = handedParts(ctx);
  const comments = reachedAsks(ctx.job);
  return sources.map((source, i) => {
    const id = `P-${i + 1}`;
    // The whole job's comments first, then the part's own, so that what a part's comment asks
    // stands over what a whole-job comment asks of every part.
    const askedBy = (list: typeof comments) => list.reduce((sum, comment) => askedOver(sum, comment.asked), NOTHING_ASKED);
    const asked = askedOver(askedBy(comments.filter((comment) => comment.target === null)), askedBy(comments.filter((comment) => comment.target === `part:${id}`)));
    const measured = measuredBlank(source);
    const blank = measured ?? { width: 300 + 60 * i, height: 160 + 20 * i, holes: [] };
    const sheet = sheetOf(told, handed.get(id), asked);
    return {
      id,
      name: stemOf(source.name),
      source: source.name,
      drawing: shown.get(source)?.output ?? null,
      width: blank.width,
      height: blank.height,
      measured: measured !== null,
      warning: holeNearBend(blank, sheet.thickness.value),
      sheet,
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

function packDocument(ctx: RunContext, parts: readonly Part[]) {
  const separator = ctx.english ? ': ' : '\uff1a';
  const rows = parts.map((part) => {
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
        // A flat the drawing does not measure has sizes the trial assumed, and says so.
        { field: 'size', value: `${part.width} × ${part.height}`, source: part.measured ? 'dxf' : 'assumed' },
      ],
      flags: [],
      findings: part.warning ? [{ code: 'hole_close_to_bend', level: 'shop', zh: '孔距折弯线太近', en: 'A hole is close to the bend line' }] : [],
      flat: { size: [part.width, part.height], mass_kg: massOf(part) },
      files: { dxf: `flats/${part.id}.dxf`, ...(part.drawing ? { drawing: part.drawing } : {}), step: `models/${part.id}.step` },
    };
  });
  return {
    version: 1,
    locale: ctx.english ? 'en' : 'zh-CN',
    parts: rows,
    // The drawings show sheet parts only: nothing is left to the shop that they do not show.
    others: [],
    stock: stockOf(rows),
    notes: parts.filter((part) => part.warning).map((part) => ({ text: `${part.id}${separator}${say(ctx, 'confirm the hole position with the customer', '孔位请与客户确认')}`, level: 'customer' })),
    missing_processes: [],
    totals: totalsOf(rows),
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
  const lines = parts.map((part) => `- **${part.id}** (${markdownText(part.source)}): ${part.warning ? say(ctx, 'a hole is close to the bend line; confirm its position.', '孔距折弯线太近，请确认孔位。') : say(ctx, 'no findings.', '无问题。')}`);
  return `# ${say(ctx, 'Review notes', '审图意见')}\n\n${lines.join('\n')}\n`;
}

export function* sheetMetalPackRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const { drawings } = drawingsOf(ctx);
  if (drawings.length === 0) {
    yield { kind: 'fail', error: 'No drawings (PDF, DXF, DWG or images) were found in the uploaded files.', payload: { code: 'no_drawing_inputs' } };
    return;
  }
  const shown = shownDrawings(drawings);
  const onPaper = drawings.filter((drawing) => ON_PAPER.has(drawing.kind)).length;
  yield progress('tobin_files_found', `Found ${ctx.inputs.length} file(s)`, { count: ctx.inputs.length, drawings: onPaper, pages: onPaper, limit_min: 60 });
  const sources = partSources(drawings, shown);
  yield agentThought(say(ctx, `One part per drawing: ${sources.length}. The thickness is not written on the drawings.`, `每张图纸一个零件：共 ${sources.length} 个。图纸上没有标注板厚。`));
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
  const parts = partsOf(ctx, sources, shown);
  const thicknesses = [...new Set(parts.map((part) => part.sheet.thickness.value))];
  yield* toolCall('unfold', { kind: 'execute', title: say(ctx, 'Unfold the parts', '展开零件'), input: { parts: parts.map((part) => part.id), thickness: thicknesses.length === 1 ? thicknesses[0] : thicknesses }, output: say(ctx, `${parts.length} flat pattern(s)`, `${parts.length} 个展开图`) });
  yield progress('step_pack', 'Building the pack');
  const pack = packDocument(ctx, parts);
  const warning = parts.filter((part) => part.warning).length;
  const outputs: Output[] = [
    { kind: 'output', name: 'pack.json', bytes: JSON.stringify(pack, null, 2), mimeType: 'application/json' },
    ...[...new Map([...shown.values()].map((entry) => [entry.output, entry.drawing]))].map(([name, drawing]): Output => ({ kind: 'output', name, bytes: drawing.bytes ?? new Uint8Array(), mimeType: mimeTypeOf(drawing) })),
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
  yield* closing(ctx, outputs, say(ctx, `Pack of ${parts.length} sheet part(s), ${thickness}.`, `资料包：${parts.length} 个钣金件，板厚 ${thickness}。`));
}
