// The modelling and drawing-check agent's run in the trial: it reads the DXF drawings it was
// given (inside a ZIP archive too) and reports only what it read from each: the entities by type,
// the layers, the extents, the closed outlines and the holes inside the largest, the chains
// that do not close and the drawing's units. Where a drawing has a closed outline it models the
// part: that outline, with its holes, extruded by the thickness the user gave (or 2 mm, said
// so), as a STEP file. A drawing it cannot read (a PDF, a picture, a DWG, a model) is named as
// not checked, and a drawing without an outline as not modelled.
import { stepFile } from '../../tests/stepWriter';
import { progress, toolCall } from '../jobScripts';
import type { JobScriptStep } from '../simulatedJobWorker';
import { toldFor } from './asked';
import { drawingsOf, textOf, type Drawing } from './drawings';
import { partOutline, readDxf, type DxfReading } from './dxfReading';
import { agentMessage, agentThought, closing, markdownText, opening, say, stemOf, type Output, type RunContext } from './runContext';

const ASSUMED_THICKNESS = 2;
/** `$INSUNITS` values and their names. */
const UNITS: Readonly<Record<number, [string, string]>> = { 0: ['none given', '未给出'], 1: ['inches', '英寸'], 2: ['feet', '英尺'], 4: ['millimetres', '毫米'], 5: ['centimetres', '厘米'], 6: ['metres', '米'] };

const escapeHtml = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;');
const figure = (value: number) => String(Number(value.toFixed(2)));

/** What the run made of one drawing. */
interface Checked {
  drawing: Drawing;
  reading: DxfReading | null;
  /** The model's output name, when it made one. */
  model: string | null;
}

function readingRows(ctx: RunContext, { drawing, reading, model }: Checked): [string, string][] {
  if (!reading) {
    const why = drawing.kind === 'dxf' ? say(ctx, 'not read: this is no DXF drawing the trial can read', '未读取：不是试用版能读的 DXF 图纸') : say(ctx, 'not checked: the trial reads DXF drawings only', '未检查：试用版只读取 DXF 图纸');
    return [[say(ctx, 'Result', '结果'), why]];
  }
  const part = partOutline(reading);
  const entities = [...reading.entities].map(([type, count]) => `${type} ${count}`).join(', ');
  const extents = reading.extents ? `${figure(reading.extents[2] - reading.extents[0])} × ${figure(reading.extents[3] - reading.extents[1])}` : say(ctx, 'no geometry', '没有几何图形');
  const units = reading.units === null ? say(ctx, 'not given ($INSUNITS absent)', '未给出（没有 $INSUNITS）') : Object.hasOwn(UNITS, reading.units) ? say(ctx, UNITS[reading.units]![0], UNITS[reading.units]![1]) : String(reading.units);
  return [
    [say(ctx, 'Entities', '图元'), entities || say(ctx, 'none', '无')],
    [say(ctx, 'Layers', '图层'), reading.layers.join(', ') || say(ctx, 'none', '无')],
    [say(ctx, 'Extents', '范围'), extents],
    [say(ctx, 'Units', '单位'), units],
    [say(ctx, 'Closed outlines', '闭合轮廓'), String(reading.loops.length)],
    [
      say(ctx, 'Outline', '外轮廓'),
      part ? say(ctx, `area ${figure(part.outline.area)}, length ${figure(part.outline.length)}, ${part.holes.length} hole(s) inside`, `面积 ${figure(part.outline.area)}，周长 ${figure(part.outline.length)}，内有 ${part.holes.length} 个孔`) : say(ctx, 'none closes', '没有闭合的外轮廓'),
    ],
    [say(ctx, 'Open chains', '未闭合的线段'), reading.openChains === 0 ? say(ctx, 'none', '无') : say(ctx, `${reading.openChains}: lines or arcs that do not meet end to end`, `${reading.openChains} 处：线或弧首尾没有相接`)],
    [say(ctx, 'Model', '模型'), model ?? say(ctx, 'none made: no closed outline', '未建模：没有闭合的外轮廓')],
  ];
}

function report(ctx: RunContext, checked: readonly Checked[], thickness: string): string {
  const sections = checked.map((one) => {
    const rows = readingRows(ctx, one).map(([label, value]) => `<tr><th>${escapeHtml(label)}</th><td>${escapeHtml(value)}</td></tr>`);
    const from = one.drawing.input === one.drawing.name ? '' : ` (${escapeHtml(one.drawing.input)})`;
    return `<h2>${escapeHtml(one.drawing.name)}${from}</h2>\n<table>${rows.join('')}</table>`;
  });
  return [
    '<!doctype html>',
    `<html lang="${ctx.english ? 'en' : 'zh-CN'}"><head><meta charset="utf-8"><title>${say(ctx, 'Drawing check', '图纸检查')}</title>`,
    '<style>body{font-family:sans-serif;margin:2rem}table{border-collapse:collapse}td,th{border:1px solid #999;padding:4px 8px;text-align:left}</style></head><body>',
    `<h1>${say(ctx, 'Drawing check', '图纸检查')}: ${escapeHtml(String(ctx.job.title ?? ''))}</h1>`,
    `<p>${escapeHtml(say(ctx, `What was read from each drawing, and nothing else. Models: the closed outline with its holes, extruded ${thickness}.`, `每张图纸读到的内容，仅此而已。模型：闭合外轮廓连同其中的孔，拉伸 ${thickness}。`))}</p>`,
    ...sections,
    '</body></html>',
    '',
  ].join('\n');
}

export function* modelCheckRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const { drawings } = drawingsOf(ctx);
  if (drawings.length === 0) {
    yield { kind: 'fail', error: 'No drawings (PDF, DXF, DWG or images) were found in the uploaded files.', payload: { code: 'no_drawing_inputs' } };
    return;
  }
  const dxfs = drawings.filter((drawing) => drawing.kind === 'dxf');
  if (dxfs.length > 0) yield progress('drawings_found', `Found ${dxfs.length} DXF drawing(s)`, { count: dxfs.length, files: dxfs.map((drawing) => drawing.name).join(', ') });
  // A revision checks the drawings again as they are and declines what its comments ask (its
  // replies say so), so a comment's thickness does not reach the models either.
  const told = toldFor(ctx.standin, ctx.job, { comments: false }).thickness?.value ?? null;
  const thickness = told ?? ASSUMED_THICKNESS;
  const thicknessText = told !== null ? `${told} mm` : say(ctx, `${ASSUMED_THICKNESS} mm (assumed: no thickness was given)`, `${ASSUMED_THICKNESS} mm（假定：没有给出板厚）`);
  yield agentThought(say(ctx, 'I read each DXF drawing and model the parts whose outline closes.', '逐张读取 DXF 图纸，外轮廓闭合的零件建立模型。'));
  yield progress('step_cad', 'Modeling in CAD');
  const checked: Checked[] = [];
  const outputs: Output[] = [];
  const taken = new Set<string>();
  for (const [i, drawing] of drawings.entries()) {
    const reading = drawing.kind === 'dxf' ? readDxf(textOf(drawing)) : null;
    const part = reading && partOutline(reading);
    let model: string | null = null;
    if (part) {
      model = `${stemOf(drawing.name)}.step`;
      for (let n = 2; taken.has(model); n++) model = `${stemOf(drawing.name)} (${n}).step`;
      taken.add(model);
      const solid = { outline: part.outline.points, holes: part.holes.map((hole) => hole.points), height: thickness, name: stemOf(drawing.name) };
      outputs.push({ kind: 'output', name: model, bytes: stepFile({ name: stemOf(drawing.name), description: `${drawing.name}, extruded ${thickness} mm`, solids: [solid] }), mimeType: 'model/step' });
    }
    checked.push({ drawing, reading, model });
    if (reading) {
      yield* toolCall(`read-${i + 1}`, {
        kind: 'read',
        title: say(ctx, `Read ${drawing.name}`, `读取 ${drawing.name}`),
        input: { drawing: drawing.name },
        output: { entities: Object.fromEntries(reading.entities), layers: reading.layers, extents: reading.extents, closed_outlines: reading.loops.length, holes: part?.holes.length ?? 0, open_chains: reading.openChains },
      });
    }
  }
  outputs.unshift({ kind: 'output', name: say(ctx, 'drawing-check.html', '图纸检查.html'), bytes: report(ctx, checked, thicknessText), mimeType: 'text/html' });
  const read = checked.filter((one) => one.reading).length;
  const models = checked.filter((one) => one.model).length;
  const names = (list: readonly Checked[]) => list.map((one) => markdownText(one.drawing.name)).join(say(ctx, ', ', '、'));
  const broken = checked.filter((one) => !one.reading && one.drawing.kind === 'dxf');
  const skipped = checked.filter((one) => one.drawing.kind !== 'dxf');
  const unread = [
    broken.length > 0 ? say(ctx, ` Could not be read as DXF: ${names(broken)}.`, `无法按 DXF 读取：${names(broken)}。`) : '',
    skipped.length > 0 ? say(ctx, ` Not checked (the trial reads DXF drawings only): ${names(skipped)}.`, `未检查（试用版只读取 DXF 图纸）：${names(skipped)}。`) : '',
  ].join('');
  const made = models > 0 ? say(ctx, `${models} model(s) made, extruded ${thicknessText}.`, `建立 ${models} 个模型，拉伸 ${thicknessText}。`) : say(ctx, 'No model made: no drawing has a closed outline.', '没有建立模型：没有图纸有闭合的外轮廓。');
  yield agentMessage(say(ctx, `Read ${read} of ${drawings.length} drawing(s). ${made}${unread}`, `已读取 ${drawings.length} 张图纸中的 ${read} 张。${made}${unread}`));
  yield* closing(ctx, outputs, say(ctx, `Checked ${read} drawing(s); ${models} model(s) made.`, `已检查 ${read} 张图纸，建立 ${models} 个模型。`));
}
