// The sheet-metal pack agent's run in the trial: one part per drawing or model, a flat pattern
// (plain DXF) for each, and the pack document with its companions: process cards, review
// notes, the cut list and the parts list. It makes no 3D models here, and says so in its counts.
import { progress, toolCall } from '../jobScripts';
import { dxfDrawing, rectangle, type DxfLine } from '../madeFiles/dxfDrawing';
import { xlsxSheet } from '../madeFiles/xlsxSheet';
import type { JobScriptStep } from '../simulatedJobWorker';
import { agentMessage, agentThought, answerTo, closing, extensionOf, opening, say, stemOf, type Output, type RunContext } from './runContext';

const PART_SOURCES = new Set(['dxf', 'step', 'stp']);
const THICKNESSES = [1.5, 2];
const STEEL_DENSITY = 7.85; // g/cm³
const SHEET: [number, number] = [1250, 2500];

interface Part {
  id: string;
  name: string;
  source: string;
  width: number;
  height: number;
  warning: boolean;
}

const escapeHtml = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;');
const round = (value: number, decimals: number) => Number(value.toFixed(decimals));

function partsOf(ctx: RunContext): Part[] {
  const sources = ctx.inputs.filter((name) => PART_SOURCES.has(extensionOf(name)));
  return (sources.length > 0 ? sources : ctx.inputs).slice(0, 4).map((source, i) => ({
    id: `P-${i + 1}`,
    name: stemOf(source),
    source,
    width: 300 + 60 * i,
    height: 160 + 20 * i,
    warning: i === 0,
  }));
}

/** The flat pattern: the outline on CUT and one bend line across on BEND. */
function flatPattern(part: Part): string {
  const bend: DxfLine = { from: [0, part.height / 3], to: [part.width, part.height / 3], layer: 'BEND' };
  return dxfDrawing([...rectangle(part.width, part.height), bend], [{ at: [5, 5], height: 5, text: part.id, layer: 'TEXT' }]);
}

function packDocument(ctx: RunContext, parts: readonly Part[], thickness: number) {
  const separator = ctx.english ? ': ' : '\uff1a';
  const massOf = (part: Part) => round((part.width * part.height * thickness * STEEL_DENSITY) / 1e6, 2);
  const area = parts.reduce((sum, part) => sum + (part.width * part.height) / 1e6, 0);
  return {
    version: 1,
    locale: ctx.english ? 'en' : 'zh-CN',
    parts: parts.map((part) => ({
      id: part.id,
      name: part.name,
      status: part.warning ? 'warning' : 'ok',
      material: 'Q235',
      category: say(ctx, 'carbon steel', '碳钢'),
      finish: '',
      thickness,
      quantity: 2,
      summary: [say(ctx, 'Flat part with one bend', '单折弯平板件')],
      sources: [
        { field: 'material', value: 'Q235', source: 'assumed' },
        { field: 'thickness', value: String(thickness), source: ctx.askMinutes > 0 ? 'answer' : 'assumed' },
      ],
      flags: [],
      findings: part.warning ? [{ code: 'hole_close_to_bend', level: 'shop', zh: '孔距折弯线太近', en: 'A hole is close to the bend line' }] : [],
      flat: { size: [part.width, part.height], mass_kg: massOf(part) },
      files: { dxf: `flats/${part.id}.dxf` },
    })),
    others: [],
    stock: [{ material: 'Q235', thickness, pieces: parts.length * 2, area_m2: round(area * 2, 3), sheet: SHEET, sheets: Math.max(1, Math.ceil((area * 2) / ((SHEET[0] * SHEET[1]) / 1e6))) }],
    notes: parts.filter((part) => part.warning).map((part) => ({ text: `${part.id}${separator}${say(ctx, 'confirm the hole position with the customer', '孔位请与客户确认')}`, level: 'customer' })),
    missing_processes: [],
    totals: { pieces: parts.length * 2, mass_kg: round(parts.reduce((sum, part) => sum + massOf(part) * 2, 0), 2) },
  };
}

function processCards(ctx: RunContext, parts: readonly Part[], thickness: number): string {
  const steps = [say(ctx, 'Laser cutting', '激光切割'), say(ctx, 'Bending', '折弯'), say(ctx, 'Deburring', '去毛刺')];
  const cards = parts.map(
    (part) =>
      `<section class="tb-card"><h2><span class="tb-id">${escapeHtml(part.id)}</span> ${escapeHtml(part.name)}</h2>` +
      `<p>Q235 ${thickness} mm · ${part.width} × ${part.height} mm</p><ol>${steps.map((step) => `<li>${step}</li>`).join('')}</ol></section>`,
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
  const parts = partsOf(ctx);
  if (parts.length === 0) {
    yield { kind: 'fail', error: 'No drawings (PDF, DXF, DWG or images) were found in the uploaded files.', payload: { code: 'no_drawing_inputs' } };
    return;
  }
  yield progress('tobin_files_found', `Found ${ctx.inputs.length} file(s)`, { count: ctx.inputs.length, drawings: parts.length, pages: parts.length, limit_min: 60 });
  yield agentThought(say(ctx, 'One part per drawing; the thickness is not written on the drawings.', '每张图纸一个零件；图纸上没有标注板厚。'));
  let thickness = THICKNESSES[0]!;
  if (ctx.askMinutes > 0) {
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
    thickness = THICKNESSES[answerTo(ctx, 'thickness')?.choice ?? 0] ?? thickness;
  }
  yield* toolCall('unfold', { kind: 'execute', title: say(ctx, 'Unfold the parts', '展开零件'), input: { parts: parts.map((part) => part.id), thickness }, output: say(ctx, `${parts.length} flat pattern(s)`, `${parts.length} 个展开图`) });
  yield progress('step_pack', 'Building the pack');
  const pack = packDocument(ctx, parts, thickness);
  const warning = parts.filter((part) => part.warning).length;
  const outputs: Output[] = [
    { kind: 'output', name: 'pack.json', bytes: JSON.stringify(pack, null, 2), mimeType: 'application/json' },
    ...parts.map((part): Output => ({ kind: 'output', name: `flats/${part.id}.dxf`, bytes: flatPattern(part), mimeType: 'image/vnd.dxf' })),
    { kind: 'output', name: say(ctx, 'process-cards.html', '工艺卡.html'), bytes: processCards(ctx, parts, thickness), mimeType: 'text/html' },
    { kind: 'output', name: say(ctx, 'review-notes.md', '审图意见.md'), bytes: reviewNotes(ctx, parts), mimeType: 'text/markdown' },
    {
      kind: 'output',
      name: say(ctx, 'cut-list.xlsx', '下料清单.xlsx'),
      bytes: xlsxSheet(say(ctx, 'Cut list', '下料清单'), [
        [say(ctx, 'Part', '零件'), say(ctx, 'Material', '材料'), say(ctx, 'Thickness (mm)', '板厚 (mm)'), say(ctx, 'Flat (mm)', '展开尺寸 (mm)'), say(ctx, 'Quantity', '数量')],
        ...parts.map((part) => [part.id, 'Q235', thickness, `${part.width} × ${part.height}`, 2]),
      ]),
      mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
    },
    { kind: 'output', name: say(ctx, 'parts-list.json', '零件清单.json'), bytes: JSON.stringify(parts.map(({ id, name, source }) => ({ id, name, source, quantity: 2 })), null, 2), mimeType: 'application/json' },
  ];
  yield progress('pack_ready', 'Pack ready', { sheet: parts.length, warning, other: 0, manual: 0, unfinished: 0, steps_failed: parts.length });
  yield agentMessage(say(ctx, `The pack holds ${parts.length} sheet part(s) in Q235 ${thickness} mm; ${warning} to confirm.`, `资料包共 ${parts.length} 个钣金件，Q235 ${thickness} mm；${warning} 个待确认。`));
  yield* closing(outputs, say(ctx, `Pack of ${parts.length} sheet part(s), ${thickness} mm.`, `资料包：${parts.length} 个钣金件，板厚 ${thickness} mm。`));
}
