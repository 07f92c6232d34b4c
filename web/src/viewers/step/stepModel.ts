// The three.js scene objects of a model: per mesh a shaded surface and its feature edges.
import { Box3, BufferAttribute, BufferGeometry, DoubleSide, Group, LineBasicMaterial, LineSegments, Mesh, MeshStandardMaterial, type Object3D } from 'three';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { meshPaint, type FaceKey } from './stepPaint';

const EDGE_COLOR = 0x1b2430;

interface Part {
  source: StepMesh;
  surface: Mesh<BufferGeometry, MeshStandardMaterial[]>;
  edges: LineSegments<BufferGeometry, LineBasicMaterial>;
}

export interface StepModel {
  group: Group;
  parts: Part[];
  triangles: number;
  box: Box3;
}

export function buildModel(meshes: readonly StepMesh[]): StepModel {
  const group = new Group();
  const parts = meshes.map((source): Part => {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(source.position, 3));
    geometry.setIndex(new BufferAttribute(source.index, 1));
    if (source.normal) geometry.setAttribute('normal', new BufferAttribute(source.normal, 3));
    else geometry.computeVertexNormals();
    const surface = new Mesh<BufferGeometry, MeshStandardMaterial[]>(geometry, []);
    surface.name = source.name;
    // The worker found the feature edges; they are only drawn here.
    const lines = new BufferGeometry();
    lines.setAttribute('position', new BufferAttribute(source.edges, 3));
    const edges = new LineSegments(lines, edgeMaterial());
    group.add(surface, edges);
    return { source, surface, edges };
  });
  const triangles = meshes.reduce((sum, mesh) => sum + mesh.index.length / 3, 0);
  return { group, parts, triangles, box: new Box3().setFromObject(group) };
}

const edgeMaterial = () => new LineBasicMaterial({ color: EDGE_COLOR });

/**
 * One triangle and one line in the model's materials, in front of a camera at the
 * origin looking down -Z: drawn before a model arrives, it makes the shaders the model will use
 * (a software renderer makes its own only at the first draw), which the first model view of the
 * page would otherwise make in the same task that shows the model.
 */
export function materialSamples(): { objects: Object3D[]; dispose(): void } {
  const corners = new BufferAttribute(new Float32Array([0, 0, -1, 0.01, 0, -1, 0, 0.01, -1]), 3);
  const triangle = new BufferGeometry().setAttribute('position', corners).setAttribute('normal', new BufferAttribute(new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1]), 3));
  const surface = new Mesh(triangle.setIndex([0, 1, 2]), material(0, ''));
  const edges = new LineSegments(new BufferGeometry().setAttribute('position', corners), edgeMaterial());
  return {
    objects: [surface, edges],
    dispose() {
      for (const { geometry, material: one } of [surface, edges]) {
        geometry.dispose();
        one.dispose();
      }
    },
  };
}

const material = (color: number, name: string) =>
  new MeshStandardMaterial({ color, metalness: 0.15, roughness: 0.6, side: DoubleSide, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1, name });

/** Paints every mesh: one material when all its faces share a colour, else one per colour and a group per face. */
export function paintModel(model: StepModel, faceColors?: ReadonlyMap<FaceKey, number>): void {
  model.parts.forEach(({ source, surface }, index) => {
    const paint = meshPaint(source, index, faceColors);
    for (const old of surface.material) old.dispose();
    surface.material = paint.colors.map((color) => material(color, source.name));
    surface.geometry.clearGroups();
    for (const { start, count, material: which } of paint.groups ?? [{ start: 0, count: source.index.length, material: 0 }]) {
      surface.geometry.addGroup(start, count, which);
    }
  });
}

export function showEdges(model: StepModel, on: boolean): void {
  for (const { edges } of model.parts) edges.visible = on;
}

export function disposeModel(model: StepModel): void {
  for (const { surface, edges } of model.parts) {
    surface.geometry.dispose();
    for (const one of surface.material) one.dispose();
    edges.geometry.dispose();
    edges.material.dispose();
  }
  model.group.clear();
}
