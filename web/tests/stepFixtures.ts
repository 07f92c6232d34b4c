// The STEP models the tests open, made by the writer at test time.
import { boxSolid, plateWithHole, stepBytes, type PrismSolid, type Rgb, type StepModel } from './stepWriter';

export const RED: Rgb = [1, 0, 0];

export const BOX: StepModel = { name: 'box', solids: [boxSolid([40, 20, 10])] };
/** The same box, coloured red on its top face (face 1). */
export const COLOURED_BOX: StepModel = { name: 'box', solids: [boxSolid([40, 20, 10], [0, 0, 0], new Map([[1, RED]]))] };
/** The same box in a file that says something else about itself. */
export const BOX_OTHER_DESCRIPTION: StepModel = { ...BOX, description: 'the same box, written again' };
/** The same box, 0.01 mm further along X. */
export const BOX_MOVED: StepModel = { name: 'box', solids: [boxSolid([40, 20, 10], [0.01, 0, 0])] };
/** Two boxes apart from each other: two parts. */
export const TWO_BOXES: StepModel = { name: 'boxes', solids: [boxSolid([10, 10, 10]), boxSolid([5, 5, 5], [20, 0, 0])] };
/** A 100 × 50 × 3 plate with a 40 × 20 hole through it. */
export const PLATE_WITH_HOLE: StepModel = { name: 'plate', solids: [plateWithHole([100, 50, 3], [20, 15, 60, 35])] };

/** A long, thin part: 1000 × 100 × 3. */
export const LONG_PART: StepModel = { name: 'rail', solids: [boxSolid([1000, 100, 3])] };

/** A 100 × 60 × 3 plate, and the same plate with a 20 × 20 hole through its middle: two versions of a part. */
export const PLATE: StepModel = { name: 'plate', solids: [boxSolid([100, 60, 3])] };
export const PLATE_DRILLED: StepModel = { name: 'plate', solids: [plateWithHole([100, 60, 3], [40, 20, 60, 40])] };

/**
 * A perforated 2 mm sheet with `columns` × `rows` square holes of 4 mm, 2 + 4 + 4 × columns × rows
 * faces (the defaults: 2,006); the hole `widened` (column, row), if any, is 5 mm instead.
 */
export function perforatedPlate(columns = 25, rows = 20, widened?: readonly [number, number]): StepModel {
  const holes = [];
  for (let i = 0; i < columns; i++) {
    for (let j = 0; j < rows; j++) {
      const x = 10 + i * 10;
      const y = 10 + j * 10;
      const size = widened && widened[0] === i && widened[1] === j ? 5 : 4;
      holes.push([[x, y], [x + size, y], [x + size, y + size], [x, y + size]] as const);
    }
  }
  const solid: PrismSolid = { outline: [[0, 0], [10 * columns + 10, 0], [10 * columns + 10, 10 * rows + 10], [0, 10 * rows + 10]], holes, height: 2 };
  return { name: 'perforated', solids: [solid] };
}

/**
 * Four 2 mm sheets, each drilled with 11 × 11 round holes of 6 to 8 mm and cut with 6 × 7 square
 * holes of 6 mm: a sheet-metal model of about 1.6 MB that reads as about 55,000 triangles, the
 * size of the larger parts the program is given.
 */
export function drilledSheets(): StepModel {
  const solids: PrismSolid[] = [];
  for (let sheet = 0; sheet < 4; sheet++) {
    const roundHoles = [];
    for (let i = 0; i < 11; i++) {
      for (let j = 0; j < 11; j++) roundHoles.push({ center: [10 + i * 10, 10 + j * 10] as const, radius: 3 + ((i + j) % 3) * 0.5 });
    }
    const holes = [];
    for (let i = 0; i < 6; i++) {
      for (let j = 0; j < 7; j++) {
        const [x, y] = [120 + i * 12, 10 + j * 12];
        holes.push([[x, y], [x + 6, y], [x + 6, y + 6], [x, y + 6]] as const);
      }
    }
    solids.push({ outline: [[0, 0], [196, 0], [196, 120], [0, 120]], roundHoles, holes, height: 2, at: [0, sheet * 140, 0] });
  }
  return { name: 'drilled', solids };
}

/** A grid of `side` × `side` boxes of 8 × 8 × 4 mm, 6 faces each; the box `taller` (its number), if any, is 5 mm high. */
export function boxGrid(side: number, taller?: number): StepModel {
  const solids = Array.from({ length: side * side }, (_, n) => boxSolid([8, 8, n === taller ? 5 : 4], [(n % side) * 10, Math.floor(n / side) * 10, 0]));
  return { name: 'boxes', solids };
}

/** Bytes that are no STEP file at all. */
export const GARBAGE = new Uint8Array(Array.from({ length: 512 }, (_, i) => (i * 131 + 7) % 256));

export { stepBytes };
