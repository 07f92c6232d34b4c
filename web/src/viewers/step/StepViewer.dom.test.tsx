// A model that holds no shape says so instead of showing an empty view; one that holds any is drawn.
import { render, screen } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { translator } from '../../i18n/translator';
import { StepViewer } from './StepViewer';

const loaded: StepMesh[][] = [];
// The WebGL view stands in as a record of what it was asked to draw.
vi.mock('./stepView', () => ({
  StepView: class {
    load(meshes: StepMesh[]) {
      loaded.push(meshes);
      return { size: [1, 1, 1], parts: meshes.length, triangles: 1 };
    }
    couple() {
      return () => undefined;
    }
    paint() {}
    setEdges() {}
    dispose() {}
  },
}));

const mesh = (triangles: number): StepMesh => ({ name: '', color: null, position: new Float32Array(9), normal: null, index: new Uint32Array(3 * triangles), faces: [], edges: new Float32Array(0) });

beforeEach(async () => {
  loaded.length = 0;
  await translator.changeLanguage('en');
});

test.each([
  ['no meshes', []],
  ['meshes without triangles (an assembly of parts in other files)', [mesh(0), mesh(0)]],
])('a model of %s says it holds nothing to show', async (_, meshes) => {
  render(<StepViewer id="model" meshes={meshes} />);
  expect(await screen.findByText('This file cannot be shown: The model holds no shape that can be shown (an assembly whose parts are in other files holds none).')).toBeTruthy();
  expect(loaded).toEqual([]);
});

test('a model of one triangle is drawn', async () => {
  render(<StepViewer id="model" meshes={[mesh(1)]} />);
  expect(await screen.findByText('Size 1 × 1 × 1 mm · 1 part(s) · 1 triangles')).toBeTruthy();
  expect(loaded).toHaveLength(1);
});

test('in Chinese it says so in Chinese', async () => {
  await translator.changeLanguage('zh-CN');
  render(<StepViewer id="model" meshes={[]} />);
  expect(await screen.findByText('无法显示该文件：模型中没有可显示的形体（零件在其他文件中的装配体不含形体）。')).toBeTruthy();
});
