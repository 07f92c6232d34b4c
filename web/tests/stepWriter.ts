// A small writer of STEP files (ISO 10303-21, AP214) for test fixtures: solids bounded by planes
// and the walls of round holes, each a prism of a polygon (with polygonal and round holes through
// it) standing on the XY plane. Boxes, plates with cut-outs and many-sided prisms are all of this
// one kind, which keeps the boundary representation simple enough to write by hand and exact to
// check against.

export type Point2 = readonly [number, number];
export type Point3 = readonly [number, number, number];
export type Rgb = readonly [number, number, number];

/** A prism: `outline` extruded by `height` along +Z, moved by `at`; `holes` go right through. */
export interface PrismSolid {
  outline: readonly Point2[];
  holes?: readonly (readonly Point2[])[];
  /** Round holes through it, drilled: a cylindrical wall each, which is read as many triangles. */
  roundHoles?: readonly RoundHole[];
  height: number;
  at?: Point3;
  /** Colours of single faces, by face number (see `prismFaceCount`). */
  faceColors?: ReadonlyMap<number, Rgb>;
  name?: string;
}

export interface RoundHole {
  center: Point2;
  radius: number;
}

export interface StepModel {
  solids: readonly PrismSolid[];
  /** The header's file description. */
  description?: string;
  /** The product's name. */
  name?: string;
}

/**
 * The faces of a prism are written in this order: bottom (0), top (1), then one side per edge of
 * the outline, then one side per edge of each hole in turn, then the wall of each round hole.
 */
export function prismFaceCount(solid: PrismSolid): number {
  return 2 + solid.outline.length + (solid.holes ?? []).reduce((sum, hole) => sum + hole.length, 0) + (solid.roundHoles ?? []).length;
}

/** A box of the given sizes with its lowest corner at `at`. */
export function boxSolid([dx, dy, dz]: Point3, at: Point3 = [0, 0, 0], faceColors?: ReadonlyMap<number, Rgb>): PrismSolid {
  return { outline: rectangle(0, 0, dx, dy), height: dz, at, faceColors };
}

/** A plate with one rectangular hole through it; `hole` is [x0, y0, x1, y1] inside the plate. */
export function plateWithHole([dx, dy, dz]: Point3, hole: readonly [number, number, number, number]): PrismSolid {
  return { outline: rectangle(0, 0, dx, dy), holes: [rectangle(...hole)], height: dz };
}

/** A prism of a regular polygon with `sides` corners: sides + 2 faces. */
export function polygonPrism(sides: number, radius: number, height: number): PrismSolid {
  const outline = Array.from({ length: sides }, (_, i): Point2 => {
    const angle = (2 * Math.PI * i) / sides;
    return [radius * Math.cos(angle), radius * Math.sin(angle)];
  });
  return { outline, height };
}

/** The volume of a prism, for checks. */
export function prismVolume(solid: PrismSolid): number {
  const area =
    Math.abs(signedArea(solid.outline)) -
    (solid.holes ?? []).reduce((sum, hole) => sum + Math.abs(signedArea(hole)), 0) -
    (solid.roundHoles ?? []).reduce((sum, { radius }) => sum + Math.PI * radius * radius, 0);
  return area * solid.height;
}

function rectangle(x0: number, y0: number, x1: number, y1: number): Point2[] {
  return [
    [x0, y0],
    [x1, y0],
    [x1, y1],
    [x0, y1],
  ];
}

function signedArea(polygon: readonly Point2[]): number {
  let twice = 0;
  polygon.forEach(([x, y], i) => {
    const [nx, ny] = polygon[(i + 1) % polygon.length]!;
    twice += x * ny - nx * y;
  });
  return twice / 2;
}

/** A real as STEP writes it: always with a decimal point, exponent in capitals. */
function real(value: number): string {
  if (Object.is(value, -0)) value = 0;
  const [mantissa, exponent] = String(value).split('e');
  const withPoint = mantissa!.includes('.') ? mantissa! : `${mantissa}.`;
  return exponent === undefined ? withPoint : `${withPoint}E${exponent}`;
}

const text = (value: string) => `'${value.replaceAll("'", "''")}'`;

class Entities {
  private readonly lines: string[] = [];
  add(entity: string): string {
    this.lines.push(`#${this.lines.length + 1}=${entity};`);
    return `#${this.lines.length}`;
  }
  text(): string {
    return this.lines.join('\n');
  }
}

/** The STEP file of the model, as text. */
export function stepFile(model: StepModel): string {
  const e = new Entities();
  const name = model.name ?? 'part';
  const appContext = e.add("APPLICATION_CONTEXT('automotive design')");
  e.add(`APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,${appContext})`);
  const productContext = e.add(`PRODUCT_CONTEXT('',${appContext},'mechanical')`);
  const product = e.add(`PRODUCT(${text(name)},${text(name)},'',(${productContext}))`);
  e.add(`PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(${product}))`);
  const formation = e.add(`PRODUCT_DEFINITION_FORMATION('','',${product})`);
  const definitionContext = e.add(`PRODUCT_DEFINITION_CONTEXT('part definition',${appContext},'design')`);
  const definition = e.add(`PRODUCT_DEFINITION('design','',${formation},${definitionContext})`);
  const definitionShape = e.add(`PRODUCT_DEFINITION_SHAPE('','',${definition})`);

  const length = e.add('( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) )');
  const angle = e.add('( NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.) )');
  const solidAngle = e.add('( NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT() )');
  const uncertainty = e.add(`UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),${length},'distance_accuracy_value','confusion accuracy')`);
  const context = e.add(
    `( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((${uncertainty})) ` +
      `GLOBAL_UNIT_ASSIGNED_CONTEXT((${length},${angle},${solidAngle})) REPRESENTATION_CONTEXT('',''))`,
  );

  const point = ([x, y, z]: Point3) => e.add(`CARTESIAN_POINT('',(${real(x)},${real(y)},${real(z)}))`);
  const direction = ([x, y, z]: Point3) => e.add(`DIRECTION('',(${real(x)},${real(y)},${real(z)}))`);
  const placement = (origin: Point3, axis: Point3, ref: Point3) =>
    e.add(`AXIS2_PLACEMENT_3D('',${point(origin)},${direction(axis)},${direction(ref)})`);

  const styled: string[] = [];
  const origin = placement([0, 0, 0], [0, 0, 1], [1, 0, 0]);
  const breps = model.solids.map((solid) => writePrism(solid));

  function writePrism(solid: PrismSolid): string {
    const [ox, oy, oz] = solid.at ?? [0, 0, 0];
    const z0 = oz;
    const z1 = oz + solid.height;
    // The outline runs anticlockwise seen from +Z, holes clockwise: the side faces' normals then
    // point out of the material, and the caps' loops run the right way round.
    const outline = signedArea(solid.outline) > 0 ? solid.outline : [...solid.outline].reverse();
    const holes = (solid.holes ?? []).map((hole) => (signedArea(hole) < 0 ? hole : [...hole].reverse()));
    const loops = [outline, ...holes].map((polygon) => polygon.map(([x, y]): Point2 => [x + ox, y + oy]));

    const vertex = (p: Point3) => e.add(`VERTEX_POINT('',${point(p)})`);
    const edge = (from: string, to: string, start: Point3, end: Point3) => {
      const d: Point3 = [end[0] - start[0], end[1] - start[1], end[2] - start[2]];
      const size = Math.hypot(...d);
      const vector = e.add(`VECTOR('',${direction([d[0] / size, d[1] / size, d[2] / size])},${real(size)})`);
      const line = e.add(`LINE('',${point(start)},${vector})`);
      return e.add(`EDGE_CURVE('',${from},${to},${line},.T.)`);
    };
    const oriented = (edgeCurve: string, sense: boolean) => e.add(`ORIENTED_EDGE('',*,*,${edgeCurve},${sense ? '.T.' : '.F.'})`);
    const loop = (edges: string[]) => e.add(`EDGE_LOOP('',(${edges.join(',')}))`);

    const built = loops.map((polygon) => {
      const low = polygon.map(([x, y]): Point3 => [x, y, z0]);
      const high = polygon.map(([x, y]): Point3 => [x, y, z1]);
      const lowV = low.map(vertex);
      const highV = high.map(vertex);
      const n = polygon.length;
      const next = (i: number) => (i + 1) % n;
      const bottom = low.map((p, i) => edge(lowV[i]!, lowV[next(i)]!, p, low[next(i)]!));
      const top = high.map((p, i) => edge(highV[i]!, highV[next(i)]!, p, high[next(i)]!));
      const up = low.map((p, i) => edge(lowV[i]!, highV[i]!, p, high[i]!));
      const sides = polygon.map((_, i) => {
        const a = low[i]!;
        const b = low[next(i)]!;
        const dx = b[0] - a[0];
        const dy = b[1] - a[1];
        const size = Math.hypot(dx, dy);
        const plane = e.add(`PLANE('',${placement(a, [dy / size, -dx / size, 0], [dx / size, dy / size, 0])})`);
        const bound = e.add(`FACE_OUTER_BOUND('',${loop([oriented(bottom[i]!, true), oriented(up[next(i)]!, true), oriented(top[i]!, false), oriented(up[i]!, false)])},.T.)`);
        return e.add(`ADVANCED_FACE('',(${bound}),${plane},.T.)`);
      });
      return { bottom, top, sides };
    });

    // A round hole: a circle at each cap, each a closed edge from one vertex round to itself, and
    // a seam up the wall from one to the other. The circles run anticlockwise seen from +Z; the
    // wall's normal points to the axis, out of the material.
    const drilled = (solid.roundHoles ?? []).map(({ center: [cx, cy], radius }) => {
      const circle = (z: number) => {
        const at = vertex([cx + ox + radius, cy + oy, z]);
        const curve = e.add(`CIRCLE('',${placement([cx + ox, cy + oy, z], [0, 0, 1], [1, 0, 0])},${real(radius)})`);
        return { at, edge: e.add(`EDGE_CURVE('',${at},${at},${curve},.T.)`) };
      };
      const bottom = circle(z0);
      const top = circle(z1);
      const seam = edge(bottom.at, top.at, [cx + ox + radius, cy + oy, z0], [cx + ox + radius, cy + oy, z1]);
      const [low, high] = [bottom.edge, top.edge];
      const surface = e.add(`CYLINDRICAL_SURFACE('',${placement([cx + ox, cy + oy, z0], [0, 0, 1], [1, 0, 0])},${real(radius)})`);
      const bound = e.add(`FACE_OUTER_BOUND('',${loop([oriented(low, false), oriented(seam, true), oriented(high, true), oriented(seam, false)])},.T.)`);
      return { low, high, wall: e.add(`ADVANCED_FACE('',(${bound}),${surface},.F.)`) };
    });

    const cap = (z: number, normal: number, edgesOf: (loop: (typeof built)[number]) => string[], circleOf: (hole: (typeof drilled)[number]) => string) => {
      const bounds = built.map((one, i) => e.add(`${i === 0 ? 'FACE_OUTER_BOUND' : 'FACE_BOUND'}('',${loop(edgesOf(one))},.T.)`));
      for (const hole of drilled) bounds.push(e.add(`FACE_BOUND('',${loop([circleOf(hole)])},.T.)`));
      const plane = e.add(`PLANE('',${placement([0, 0, z], [0, 0, normal], [1, 0, 0])})`);
      return e.add(`ADVANCED_FACE('',(${bounds.join(',')}),${plane},.T.)`);
    };
    const bottomFace = cap(
      z0,
      -1,
      (one) => [...one.bottom].reverse().map((edgeCurve) => oriented(edgeCurve, false)),
      (hole) => oriented(hole.low, true),
    );
    const topFace = cap(
      z1,
      1,
      (one) => one.top.map((edgeCurve) => oriented(edgeCurve, true)),
      (hole) => oriented(hole.high, false),
    );
    const faces = [bottomFace, topFace, ...built.flatMap((one) => one.sides), ...drilled.map((hole) => hole.wall)];

    for (const [index, rgb] of solid.faceColors ?? []) {
      const face = faces[index];
      if (!face) throw new Error(`the solid has no face ${index}`);
      const colour = e.add(`COLOUR_RGB('',${rgb.map(real).join(',')})`);
      const fill = e.add(`FILL_AREA_STYLE('',(${e.add(`FILL_AREA_STYLE_COLOUR('',${colour})`)}))`);
      const side = e.add(`SURFACE_SIDE_STYLE('',(${e.add(`SURFACE_STYLE_FILL_AREA(${fill})`)}))`);
      const assignment = e.add(`PRESENTATION_STYLE_ASSIGNMENT((${e.add(`SURFACE_STYLE_USAGE(.BOTH.,${side})`)}))`);
      styled.push(e.add(`STYLED_ITEM('color',(${assignment}),${face})`));
    }
    const shell = e.add(`CLOSED_SHELL('',(${faces.join(',')}))`);
    return e.add(`MANIFOLD_SOLID_BREP(${text(solid.name ?? '')},${shell})`);
  }

  const representation = e.add(`ADVANCED_BREP_SHAPE_REPRESENTATION('',(${[origin, ...breps].join(',')}),${context})`);
  e.add(`SHAPE_DEFINITION_REPRESENTATION(${definitionShape},${representation})`);
  if (styled.length > 0) e.add(`MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(${styled.join(',')}),${context})`);

  return [
    'ISO-10303-21;',
    'HEADER;',
    `FILE_DESCRIPTION((${text(model.description ?? 'test fixture')}),'2;1');`,
    `FILE_NAME(${text(`${name}.step`)},'2025-01-01T00:00:00',(''),(''),'corvane tests','corvane tests','');`,
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));",
    'ENDSEC;',
    'DATA;',
    e.text(),
    'ENDSEC;',
    'END-ISO-10303-21;',
    '',
  ].join('\n');
}

/** The STEP file's bytes. */
export function stepBytes(model: StepModel): Uint8Array {
  return new TextEncoder().encode(stepFile(model));
}
