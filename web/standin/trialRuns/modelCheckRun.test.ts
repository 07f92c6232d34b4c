// The trial's drawing check reads the user's drawings and reports only what it read; its model
// is the drawing's own outline, which the program's STEP reader opens.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { arc, circle, dxfText, line } from '../../tests/dxfWriter';
import { meshVolume } from '../../tests/meshVolume';
import { loadOcct } from '../../tests/occtModule';
import { createStepReader, type OcctModule } from '../../web-workers/stepReader';
import type { Row } from '../db';
import { startStandin, type Standin } from '../server';
import { modelCheckRun } from './modelCheckRun';
import { trialScript } from '.';
import { runContext } from './runContext';

let standin: Standin;
let occt: OcctModule;
beforeAll(async () => {
  standin = await startStandin();
  occt = await loadOcct();
}, 60_000);
afterAll(() => standin.close());

const OWNER = '00000000-0000-4000-8000-00000000c001';

/**
 * The run of a check job over the given inputs (a revision carrying `comments`, when given, run
 * as the trial's worker runs one): its outputs by name and its messages.
 */
function checkRun(inputs: Record<string, string>, notes = '', comments?: string[]) {
  const redo = comments && { base_job: null, comments: comments.map((text, i) => ({ id: `c${i}`, text, target: null, files: [] })), files: [], parts: [] };
  const revision = redo ? { revision_kind: 'agent', revision_no: 1 } : {};
  const [job] = standin.seed('jobs', { owner_id: OWNER, title: 'Check', status: 'running', builtin_agent: 'fennick', ...revision, options: { locale: 'en', notes, ...(redo && { redo }) } });
  for (const [name, text] of Object.entries(inputs)) {
    const path = `${String(job!.id)}/input/${crypto.randomUUID()}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: job!.id, kind: 'input', name, storage_path: path });
  }
  const steps = [...(redo ? trialScript(standin, null)(job as Row) : modelCheckRun(runContext(standin, job as Row, null)))];
  const outputs = new Map(steps.flatMap((step) => (step.kind === 'output' ? [[step.name, step.bytes] as const] : [])));
  const messages = steps.flatMap((step) => (step.kind === 'event' && step.event === 'agent_message' ? [String(step.message)] : []));
  return { steps, outputs, messages };
}

const textOf = (bytes: string | Uint8Array | undefined) => (typeof bytes === 'string' ? bytes : new TextDecoder().decode(bytes));

// A plate 100 × 50 with a rounded end (radius 25) and a hole of radius 10.
const PLATE = dxfText({
  layers: [{ name: 'CUT' }, { name: 'HOLES' }],
  header: { INSUNITS: [70, 4] },
  entities: [line('CUT', [0, 0], [100, 0]), arc('CUT', [100, 25], 25, 270, 90), line('CUT', [100, 50], [0, 50]), line('CUT', [0, 50], [0, 0]), circle('HOLES', [40, 25], 10)],
});

describe("the trial's drawing check", () => {
  it('reports what it read from a DXF and models its outline, extruded by the thickness asked, as a STEP the viewer opens', async () => {
    const { outputs, messages } = checkRun({ 'plate.dxf': PLATE, 'photo.png': '\x89PNG' }, 'Q235, 3 mm thick');
    const report = textOf(outputs.get('drawing-check.html'));
    for (const read of ['LINE 3, ARC 1, CIRCLE 1', 'CUT, HOLES', '125 × 50', 'millimetres', '1 hole(s) inside', 'plate.step']) expect(report).toContain(read);
    expect(report).toContain('photo.png</h2>\n<table><tr><th>Result</th><td>not checked: the trial reads DXF drawings only');
    expect(report).not.toMatch(/Ø6\.6|dimensioned/);
    expect(messages.at(-1)).toBe('Read 1 of 2 drawing(s). 1 model(s) made, extruded 3 mm. Not checked (the trial reads DXF drawings only): photo\\.png.');

    const answer = await createStepReader(async () => occt)({ data: new TextEncoder().encode(textOf(outputs.get('plate.step'))).buffer });
    expect(answer.reply.ok).toBe(true);
    if (!answer.reply.ok) return;
    const meshes = answer.reply.meshes;
    const expected = (100 * 50 + (Math.PI * 25 * 25) / 2 - Math.PI * 10 * 10) * 3;
    // The arcs are cut into 32 pieces a turn, so the model's volume is within a percent.
    expect(Math.abs(meshes.reduce((sum, mesh) => sum + meshVolume(mesh), 0) - expected) / expected).toBeLessThan(0.01);
  });

  it('models the drawing as it is in a revision, which declines what its comments ask', () => {
    const { outputs } = checkRun({ 'plate.dxf': PLATE }, 'Q235, 2 mm thick', ['The thickness should be 3 mm']);
    expect(textOf(outputs.get('plate.step'))).toContain('plate.dxf, extruded 2 mm');
    const report = JSON.parse(textOf(outputs.get('revision.json'))) as { replies: { status: string; changed: string[] }[]; scope: { declared: string[] } };
    expect([report.replies.map((reply) => [reply.status, reply.changed]), report.scope.declared]).toEqual([[['declined', []]], []]);
  });

  it.each([
    ['an outline left open', { 'open.dxf': dxfText({ entities: [line('0', [0, 0], [100, 0]), line('0', [100, 0], [100, 50])] }) }, 'Read 1 of 1 drawing(s). No model made: no drawing has a closed outline.'],
    ['a file that is no DXF', { 'broken.dxf': 'not a drawing' }, 'Read 0 of 1 drawing(s). No model made: no drawing has a closed outline. Could not be read as DXF: broken\\.dxf.'],
  ])('says plainly it made no model from %s', (_name, inputs, message) => {
    const { outputs, messages } = checkRun(inputs);
    expect([...outputs.keys()]).toEqual(['drawing-check.html']);
    expect(messages.at(-1)).toBe(message);
  });
});
