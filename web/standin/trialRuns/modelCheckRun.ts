// The modelling and drawing-check agent's run in the trial: it finds the drawings, works them
// in CAD, and leaves a checking report with a redrawn outline of each part (a plain DXF). It
// builds no STEP model here, so it reports none.
import { progress, toolCall } from '../jobScripts';
import { dxfDrawing, rectangle } from '../madeFiles/dxfDrawing';
import type { JobScriptStep } from '../simulatedJobWorker';
import { agentMessage, agentThought, closing, extensionOf, opening, say, stemOf, type Output, type RunContext } from './runContext';

const DRAWINGS = new Set(['dxf', 'pdf', 'dwg', 'png', 'jpg', 'jpeg']);

const escapeHtml = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');

function report(ctx: RunContext, drawings: readonly string[]): string {
  const rows = drawings
    .map((name, i) => `<tr><td>${escapeHtml(name)}</td><td>${say(ctx, 'outline closed', '外轮廓闭合')}</td><td>${i === 0 ? say(ctx, 'hole Ø6.6 not dimensioned to the edge', 'Ø6.6 孔缺少到边距尺寸') : say(ctx, 'none', '无')}</td></tr>`)
    .join('\n');
  return [
    '<!doctype html>',
    `<html lang="${ctx.english ? 'en' : 'zh-CN'}"><head><meta charset="utf-8"><title>${say(ctx, 'Drawing check', '图纸检查')}</title>`,
    '<style>body{font-family:sans-serif;margin:2rem}table{border-collapse:collapse}td,th{border:1px solid #999;padding:4px 8px}</style></head><body>',
    `<h1>${say(ctx, 'Drawing check', '图纸检查')}: ${escapeHtml(String(ctx.job.title ?? ''))}</h1>`,
    `<table><tr><th>${say(ctx, 'Drawing', '图纸')}</th><th>${say(ctx, 'Geometry', '几何')}</th><th>${say(ctx, 'Findings', '问题')}</th></tr>`,
    rows,
    '</table></body></html>',
    '',
  ].join('\n');
}

export function* modelCheckRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const drawings = ctx.inputs.filter((name) => DRAWINGS.has(extensionOf(name)));
  if (drawings.length === 0) {
    yield { kind: 'fail', error: 'No drawings (PDF, DXF, DWG or images) were found in the uploaded files.', payload: { code: 'no_drawing_inputs' } };
    return;
  }
  const dxfs = drawings.filter((name) => extensionOf(name) === 'dxf');
  if (dxfs.length > 0) yield progress('drawings_found', `Found ${dxfs.length} DXF drawing(s)`, { count: dxfs.length, files: dxfs.join(', ') });
  yield progress('freecad_starting', 'Starting CAD modeling');
  yield progress('cad_ready', 'CAD modeling ready');
  yield agentThought(say(ctx, 'Each drawing shows one flat part; I redraw the outlines and check the dimensions against them.', '每张图纸是一个平板件；先重绘外形，再对照尺寸检查。'));
  yield progress('step_cad', 'Modeling in CAD');
  yield* toolCall('measure-1', { kind: 'execute', title: say(ctx, `Measure ${drawings[0]}`, `测量 ${drawings[0]}`), input: { drawing: drawings[0], checks: ['outline', 'holes'] }, output: { outline: 'closed', holes: 4, width_mm: 320, height_mm: 180 } });
  yield progress('step_cad_measure', 'Measuring the model in CAD');
  const outputs: Output[] = [
    { kind: 'output', name: say(ctx, 'drawing-check.html', '图纸检查.html'), bytes: report(ctx, drawings), mimeType: 'text/html' },
    ...drawings.slice(0, 3).map(
      (name, i): Output => ({
        kind: 'output',
        name: `${stemOf(name)}-checked.dxf`,
        bytes: dxfDrawing(rectangle(320 + 40 * i, 180), [{ at: [10, 190], height: 8, text: `Part ${i + 1}: ${320 + 40 * i} x 180` }]),
        mimeType: 'image/vnd.dxf',
      }),
    ),
  ];
  yield progress('freecad_cleaned', 'Closed the CAD documents', { count: drawings.length });
  yield agentMessage(say(ctx, `Checked ${drawings.length} drawing(s); one finding on **${drawings[0]}**.`, `已检查 ${drawings.length} 张图纸；**${drawings[0]}** 有一条问题。`));
  yield* closing(outputs, say(ctx, `Checked ${drawings.length} drawing(s) and redrew their outlines.`, `已检查 ${drawings.length} 张图纸并重绘外形。`));
}
