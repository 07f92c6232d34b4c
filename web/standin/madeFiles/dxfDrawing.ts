// A drawing as plain DXF text (the R12 subset every reader takes): lines and texts on named
// layers, in millimetres. Texts are written as given, so keep them ASCII.
export type Point = readonly [number, number];

export interface DxfLine {
  from: Point;
  to: Point;
  layer?: string;
}

export interface DxfText {
  at: Point;
  height: number;
  text: string;
  layer?: string;
}

const pairs = (items: [number, string | number][]) => items.map(([code, value]) => `${code}\n${value}`).join('\n');

/** The four sides of a w × h rectangle with its lower left corner at the origin. */
export function rectangle(width: number, height: number, layer = 'CUT'): DxfLine[] {
  const corners: Point[] = [[0, 0], [width, 0], [width, height], [0, height]];
  return corners.map((from, i) => ({ from, to: corners[(i + 1) % 4]!, layer }));
}

export function dxfDrawing(lines: readonly DxfLine[], texts: readonly DxfText[] = []): string {
  const entities = [
    ...lines.map(({ from, to, layer = '0' }) =>
      pairs([[0, 'LINE'], [8, layer], [10, from[0]], [20, from[1]], [30, 0], [11, to[0]], [21, to[1]], [31, 0]]),
    ),
    ...texts.map(({ at, height, text, layer = '0' }) => pairs([[0, 'TEXT'], [8, layer], [10, at[0]], [20, at[1]], [30, 0], [40, height], [1, text]])),
  ];
  return [
    pairs([[0, 'SECTION'], [2, 'HEADER'], [9, '$ACADVER'], [1, 'AC1009'], [0, 'ENDSEC']]),
    pairs([[0, 'SECTION'], [2, 'ENTITIES']]),
    ...entities,
    pairs([[0, 'ENDSEC'], [0, 'EOF']]),
    '',
  ].join('\n');
}
