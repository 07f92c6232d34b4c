/** Writes small DXF drawings as group code pairs, for the drawing tests. */

export type DxfPair = readonly [code: number, value: string | number];

export interface DxfDrawing {
  header?: Readonly<Record<string, DxfPair>>;
  layers?: readonly { name: string; colour?: number }[];
  /** Block definitions, each with its own pairs (a handle, say) after its name. */
  blocks?: readonly { name: string; pairs?: readonly DxfPair[]; entities: readonly (readonly DxfPair[])[] }[];
  entities: readonly (readonly DxfPair[])[];
}

const pairLines = (pairs: readonly DxfPair[]) => pairs.flatMap(([code, value]) => [String(code), String(value)]);

const section = (name: string, body: readonly DxfPair[]): DxfPair[] => [
  [0, 'SECTION'],
  [2, name],
  ...body,
  [0, 'ENDSEC'],
];

/** The drawing's lines, joined with `eol`. */
export function dxfText(drawing: DxfDrawing, eol = '\n'): string {
  const header = Object.entries(drawing.header ?? {}).flatMap(([name, pair]): DxfPair[] => [[9, `$${name}`], pair]);
  const layers = drawing.layers ?? [];
  const table: DxfPair[] = [
    [0, 'TABLE'],
    [2, 'LAYER'],
    [70, layers.length],
    ...layers.flatMap(({ name, colour = 7 }): DxfPair[] => [[0, 'LAYER'], [2, name], [70, 0], [62, colour], [6, 'CONTINUOUS']]),
    [0, 'ENDTAB'],
  ];
  const blocks = (drawing.blocks ?? []).flatMap(({ name, pairs = [], entities }): DxfPair[] => [
    [0, 'BLOCK'], ...pairs, [8, '0'], [2, name], [70, 0], [10, 0], [20, 0], [30, 0], [3, name],
    ...entities.flat(),
    [0, 'ENDBLK'], [8, '0'],
  ]);
  const pairs: DxfPair[] = [
    ...section('HEADER', header),
    ...section('TABLES', table),
    ...(drawing.blocks ? section('BLOCKS', blocks) : []),
    ...section('ENTITIES', drawing.entities.flat()),
    [0, 'EOF'],
  ];
  return [...pairLines(pairs), ''].join(eol);
}

/** The drawing as bytes: ASCII text, with `raw` byte strings spliced in where `{{name}}` stands. */
export function dxfBytes(drawing: DxfDrawing, raw: Readonly<Record<string, Uint8Array>> = {}, eol = '\n'): Uint8Array {
  const parts = dxfText(drawing, eol).split(/\{\{(\w+)\}\}/);
  const chunks = parts.map((part, i) => (i % 2 === 1 ? raw[part] : new TextEncoder().encode(part)));
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

export const line = (layer: string, from: readonly [number, number], to: readonly [number, number], more: DxfPair[] = []): DxfPair[] => [
  [0, 'LINE'], [8, layer], ...more, [10, from[0]], [20, from[1]], [30, 0], [11, to[0]], [21, to[1]], [31, 0],
];
export const circle = (layer: string, centre: readonly [number, number], radius: number, more: DxfPair[] = []): DxfPair[] => [
  [0, 'CIRCLE'], [8, layer], ...more, [10, centre[0]], [20, centre[1]], [30, 0], [40, radius],
];
export const arc = (layer: string, centre: readonly [number, number], radius: number, from: number, to: number): DxfPair[] => [
  [0, 'ARC'], [8, layer], [10, centre[0]], [20, centre[1]], [30, 0], [40, radius], [50, from], [51, to],
];
export const text = (layer: string, at: readonly [number, number], height: number, value: string): DxfPair[] => [
  [0, 'TEXT'], [8, layer], [10, at[0]], [20, at[1]], [30, 0], [40, height], [1, value],
];
export const insert = (layer: string, name: string, at: readonly [number, number], more: DxfPair[] = []): DxfPair[] => [
  [0, 'INSERT'], [8, layer], ...more, [2, name], [10, at[0]], [20, at[1]], [30, 0],
];
/** A filled quadrilateral; DXF orders its corners 1, 2, 4, 3. */
export const solid = (layer: string, corners: readonly (readonly [number, number])[], more: DxfPair[] = []): DxfPair[] => [
  [0, 'SOLID'], [8, layer], ...more,
  ...corners.flatMap(([x, y], i): DxfPair[] => [[10 + i, x], [20 + i, y], [30 + i, 0]]),
];
