// The model view's camera over a stand-in renderer: what a fixed view shows of a model on a
// canvas of a given shape, and what the view tells of a model without any vertex.
import { Vector3 } from 'three';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { StepView } from './stepView';

vi.mock('./rendererPool', () => ({
  takeRenderer: () => ({
    domElement: document.createElement('canvas'),
    setPixelRatio: () => undefined,
    setSize: () => undefined,
    render: () => undefined,
    clear: () => undefined,
  }),
  releaseRenderer: () => undefined,
}));

class NoResizeObserver {
  observe() {}
  disconnect() {}
}
vi.stubGlobal('ResizeObserver', NoResizeObserver);
afterEach(() => document.body.replaceChildren());

/** A closed box of the given size, corner at the origin, as one mesh. */
function boxMesh([x, y, z]: [number, number, number]): StepMesh {
  const corners = [0, 1, 2, 3, 4, 5, 6, 7].flatMap((i) => [i & 1 ? x : 0, i & 2 ? y : 0, i & 4 ? z : 0]);
  const quads = [[0, 1, 3, 2], [4, 6, 7, 5], [0, 4, 5, 1], [2, 3, 7, 6], [0, 2, 6, 4], [1, 5, 7, 3]];
  const index = quads.flatMap(([a, b, c, d]) => [a!, b!, c!, a!, c!, d!]);
  return { name: '', color: null, position: new Float32Array(corners), normal: null, index: new Uint32Array(index), faces: [], edges: new Float32Array(0) };
}

function viewOn(width: number, height: number): { view: StepView; root: HTMLElement } {
  const root = document.createElement('div');
  const host = document.createElement('div');
  Object.defineProperties(host, { clientWidth: { value: width }, clientHeight: { value: height } });
  root.append(host);
  document.body.append(root);
  return { view: new StepView(host, root), root };
}

/** The farthest a corner of the box reaches from the view's centre, as a share of half the view (x, y). */
function reach(view: StepView, size: [number, number, number]): [number, number] {
  const camera = (view as unknown as { camera: import('three').PerspectiveCamera }).camera;
  camera.updateMatrixWorld();
  let x = 0;
  let y = 0;
  for (let i = 0; i < 8; i += 1) {
    const corner = new Vector3(i & 1 ? size[0] : 0, i & 2 ? size[1] : 0, i & 4 ? size[2] : 0).project(camera);
    x = Math.max(x, Math.abs(corner.x));
    y = Math.max(y, Math.abs(corner.y));
  }
  return [x, y];
}

describe('a fixed view of a model alone', () => {
  test.each<[string, [number, number, number], [number, number]]>([
    ['a long part in a tall, narrow view', [1000, 100, 3], [350, 600]],
    ['a tall part in a wide, low view', [100, 100, 1000], [900, 250]],
    ['a plate in a square view', [100, 50, 3], [500, 500]],
  ])('%s shows the whole model', (_name, size, [width, height]) => {
    const { view } = viewOn(width, height);
    view.load([boxMesh(size)], undefined, true);
    for (const name of ['iso', 'front', 'top', 'right'] as const) {
      view.showView(name, false);
      const [x, y] = reach(view, size);
      expect(x, name).toBeLessThanOrEqual(1);
      expect(y, name).toBeLessThanOrEqual(1);
    }
    view.dispose();
  });
});

describe('what the view tells of its model', () => {
  test('a model with vertices has its size; one without any has none', () => {
    const { view } = viewOn(400, 300);
    expect(view.load([boxMesh([100, 50, 3])], undefined, true).size).toEqual([100, 50, 3]);
    view.dispose();
    const empty = viewOn(400, 300).view;
    expect(empty.load([], undefined, true)).toEqual({ size: null, parts: 0, triangles: 0 });
    empty.dispose();
  });
});
