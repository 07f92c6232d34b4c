// Reports, in Node, what the drawing library's load (parse, text layout, scene) takes for the
// shapes of drawing whose cost grows with their size: many lines, one long text, one spline of
// many points. The figures are the worker guard's cost model and time limit's source; it asserts
// nothing.
//
//   cd web && node --expose-gc --import tsx tests/bench/drawingLoad.ts
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { DxfScene } from 'dxf-viewer/src/DxfScene.js';
import { DxfWorker } from 'dxf-viewer/src/DxfWorker.js';
import DxfParser from 'dxf-viewer/src/parser/DxfParser.js';
import { woffToSfnt } from '../../src/viewers/dxf/woffToSfnt';
import { dxfText, type DxfPair } from '../dxfWriter';

const FONT = resolve(import.meta.dirname, '../../node_modules/@fontsource/noto-sans/files/noto-sans-latin-400-normal.woff');
// The library's own font loader, over an address Node's fetch reads without a server.
const fontAddress = `data:font/otf;base64,${Buffer.from(woffToSfnt(new Uint8Array(readFileSync(FONT)))).toString('base64')}`;

const lines = (count: number): DxfPair[][] =>
  Array.from({ length: count }, (_, i) => [[0, 'LINE'], [8, '0'], [10, i], [20, 0], [11, i], [21, 10]]);
const mtext = (characters: number): DxfPair[][] => {
  const words = 'cut bend weld ';
  const text = words.repeat(Math.ceil(characters / words.length)).slice(0, characters);
  // An MTEXT's text comes in pieces of 250 characters (group 3), the last in group 1.
  const pieces: DxfPair[] = [];
  for (let i = 0; i + 250 < text.length; i += 250) pieces.push([3, text.slice(i, i + 250)]);
  pieces.push([1, text.slice(Math.floor((text.length - 1) / 250) * 250)]);
  return [[[0, 'MTEXT'], [8, '0'], [10, 0], [20, 0], [40, 2.5], [41, 200], [71, 1], ...pieces]];
};
const texts = (count: number): DxfPair[][] =>
  Array.from({ length: count }, (_, i) => [[0, 'TEXT'], [8, '0'], [10, i * 20], [20, 0], [40, 2.5], [1, `R${i} x 10`]]);
const spline = (points: number): DxfPair[][] => {
  const knots = Array.from({ length: points + 4 }, (_, i) => Math.min(Math.max(i - 3, 0), points - 3));
  return [[
    [0, 'SPLINE'], [8, '0'], [70, 8], [71, 3], [72, knots.length], [73, points], [74, 0],
    ...knots.map((k): DxfPair => [40, k]),
    ...Array.from({ length: points }, (_, i): DxfPair[] => [[10, i], [20, (i * 7) % 13], [30, 0]]).flat(),
  ]];
};

const gc = (globalThis as { gc?: () => void }).gc ?? (() => undefined);
const used = () => {
  const { heapUsed, arrayBuffers } = process.memoryUsage();
  return heapUsed + arrayBuffers;
};

async function measure(name: string, entities: DxfPair[][]): Promise<void> {
  const text = dxfText({ entities });
  gc();
  const before = used();
  let peak = before;
  const sample = setInterval(() => (peak = Math.max(peak, used())), 5);
  const start = performance.now();
  const dxf = new DxfParser().parseSync(text);
  peak = Math.max(peak, used());
  const parsed = performance.now();
  const scene = new DxfScene({});
  await scene.Build(dxf, new DxfWorker(null)._CreateFontFetchers([fontAddress], null));
  peak = Math.max(peak, used());
  const built = performance.now();
  clearInterval(sample);
  const mib = (bytes: number) => (bytes / 2 ** 20).toFixed(0);
  console.log(
    `${name.padEnd(24)} ${mib(text.length).padStart(5)} MiB file  parse ${(parsed - start).toFixed(0).padStart(6)} ms  scene ${(built - parsed).toFixed(0).padStart(6)} ms  peak +${mib(peak - before).padStart(5)} MiB (${((peak - before) / text.length).toFixed(1)} per byte)`,
  );
}

console.log = ((log) => (...args: unknown[]) => (typeof args[0] === 'string' && args[0].startsWith('DXF scene') ? undefined : log(...args)))(console.log);
for (const count of [50_000]) await measure(`${count} lines`, lines(count));
for (const size of [100_000]) await measure(`MTEXT of ${size} chars`, mtext(size));
for (const count of [20_000, 100_000]) await measure(`${count} texts of 9 chars`, texts(count));
for (const points of [4_000]) await measure(`spline of ${points} points`, spline(points));
