// Named scripts of the simulated job worker, for tests of the job page that need a whole run:
// one that goes the live road to outputs, one that fails with a known code, and one that keeps
// working until the job is cancelled.
import { strToU8, zipSync } from 'fflate';
import { dxfDrawing, rectangle } from './madeFiles/dxfDrawing';
import { pngImage } from './madeFiles/pngImage';
import type { JobScript, JobScriptStep } from './simulatedJobWorker';

/** A progress row with its code and the parameters its text names. */
export const progress = (code: string, message: string, params: Record<string, unknown> = {}): JobScriptStep => ({
  kind: 'event',
  event: 'progress',
  message,
  payload: { code, ...params },
});

/** A tool call and its result, paired by their id; `failed` marks the result failed. */
export function toolCall(id: string, tool: { kind: string; title: string; input: unknown; output: unknown; failed?: boolean }): JobScriptStep[] {
  return [
    { kind: 'event', event: 'tool_call', message: tool.title, payload: { tool_call_id: id, tool_kind: tool.kind, input: tool.input } },
    {
      kind: 'event',
      event: 'tool_result',
      message: tool.title,
      payload: { tool_call_id: id, output: tool.output, ...(tool.failed ? { status: 'failed' } : {}) },
    },
  ];
}

/** The questions of the live road: one with options and a recommendation, one free text. */
export const LIVE_ROAD_QUESTIONS = [
  {
    id: 'thickness',
    question: 'The drawing gives no sheet thickness for the bracket. Which one?',
    context: 'bracket.dxf, title block',
    options: [{ label: '2 mm', detail: 'as the similar part B-12' }, { label: '3 mm' }],
    recommended: 0,
    if_unknown: '2 mm',
  },
  { id: 'finish', question: 'Any surface finish?', if_unknown: 'no finish' },
];

/** The entries of the live road's archive, by path. */
export const LIVE_ROAD_ARCHIVE: Readonly<Record<string, string>> = {
  'readme.txt': 'Flat patterns of the bracket, one DXF per part.\n',
  'flats/B-1.dxf': dxfDrawing(rectangle(120, 80)),
  'flats/B-2.dxf': dxfDrawing(rectangle(60, 40)),
};

/**
 * A run that shows every kind of timeline row: inputs, the engine, a thought and a plan, a tool
 * call that succeeds and one that fails, a round of two questions that waits for its answers
 * (or `waitMinutes`), a message, a suggestion for the price library with its code, and four
 * outputs — an HTML report, a Markdown file, a PNG and a ZIP of three entries — then success.
 */
export function liveRoadScript(options: { waitMinutes?: number } = {}): JobScriptStep[] {
  const archive = zipSync(Object.fromEntries(Object.entries(LIVE_ROAD_ARCHIVE).map(([path, text]) => [path, strToU8(text)])));
  const outputs: JobScriptStep[] = [
    { kind: 'output', name: 'report.html', mimeType: 'text/html', bytes: '<!doctype html><html><head><meta charset="utf-8"><title>Bracket</title></head><body><h1>Bracket</h1><p>Two parts, 2 mm S235.</p></body></html>\n' },
    { kind: 'output', name: 'notes.md', mimeType: 'text/markdown', bytes: '# Notes\n\n- Thickness 2 mm, as answered.\n- Holes **Ø6.6** for M6.\n' },
    { kind: 'output', name: 'preview.png', mimeType: 'image/png', bytes: pngImage(48, 32, (x, y) => (x < 24 === y < 16 ? [32, 96, 160] : [240, 240, 240])) },
    { kind: 'output', name: 'flats.zip', mimeType: 'application/zip', bytes: archive },
  ];
  return [
    progress('inputs_downloaded', 'Downloaded 2 input file(s)', { count: 2, files: 'bracket.dxf, notes.txt' }),
    progress('agent_started', 'Started engine claude-code', { agent: 'claude-code' }),
    progress('effort_set', 'Thinking effort: high', { effort: 'high' }),
    { kind: 'event', event: 'agent_thought', message: 'The bracket has two bends; the title block leaves the thickness open.' },
    { kind: 'event', event: 'plan', message: '1. Read the drawing\n2. Unfold the parts\n3. Write the report' },
    ...toolCall('call-read', { kind: 'read', title: 'Read bracket.dxf', input: { path: 'bracket.dxf' }, output: '2 closed contours, 4 holes' }),
    ...toolCall('call-unfold', { kind: 'execute', title: 'Unfold B-1', input: 'unfold --part B-1', output: 'bend table has no 2 mm row', failed: true }),
    { kind: 'ask', questions: LIVE_ROAD_QUESTIONS, waitMinutes: options.waitMinutes ?? 10, announce: true },
    { kind: 'event', event: 'agent_message', message: 'Unfolded both parts with **2 mm**; the flat patterns are in `flats.zip`.' },
    { kind: 'suggest', suggestions: [{ library: 'bends', op: 'add', key: 'S235|2.00', item: { category: 'S235', thickness_mm: 2, v_mm: 12, deduction_mm: 3.4 }, source: 'bracket.dxf: "R2 bends"', source_kind: 'customer_file', note: 'The library had no 2 mm row for S235.' }] },
    progress('prices_suggested', 'Suggested 1 price(s)', { count: 1 }),
    ...outputs,
    progress('outputs_uploaded', `Uploaded ${outputs.length} output file(s)`, { count: outputs.length }),
    { kind: 'succeed', summary: 'Unfolded the bracket into two flat patterns, 2 mm S235.' },
  ];
}

/** The code, parameters and text of the failing script's error. */
export const FAILURE = { code: 'archive_unreadable', params: { name: 'drawings.rar' }, error: 'Could not unpack drawings.rar' } as const;

/** A run that stops early: the archive among the inputs cannot be unpacked. */
export function failingScript(): JobScriptStep[] {
  return [
    progress('inputs_downloaded', 'Downloaded 1 input file(s)', { count: 1, files: FAILURE.params.name }),
    progress('agent_started', 'Started engine codex', { agent: 'codex' }),
    ...toolCall('call-unpack', { kind: 'execute', title: `Unpack ${FAILURE.params.name}`, input: `unrar x ${FAILURE.params.name}`, output: 'unexpected end of archive', failed: true }),
    { kind: 'fail', error: FAILURE.error, payload: { code: FAILURE.code, ...FAILURE.params } },
  ];
}

const WORK_CODES = [
  ['step_read', 'Reading files'],
  ['step_compute', 'Running computations'],
  ['step_write', 'Writing files'],
] as const;

/**
 * A run that never ends of itself: a progress row every `everyMs` (a second by default) until
 * the job is cancelled, when the worker stops writing.
 */
export function longRunningScript(options: { everyMs?: number } = {}): JobScript {
  const everyMs = options.everyMs ?? 1000;
  return {
    *[Symbol.iterator]() {
      yield progress('agent_started', 'Started engine claude-code', { agent: 'claude-code' });
      for (let n = 0; ; n++) {
        yield { kind: 'wait', ms: everyMs };
        const [code, message] = WORK_CODES[n % WORK_CODES.length]!;
        yield progress(code, message);
      }
    },
  };
}
