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

/** A perforated sheet of 2,006 faces: a 2 mm plate with 25 × 20 square holes. */
export function perforatedPlate(): StepModel {
  const holes = [];
  for (let i = 0; i < 25; i++) {
    for (let j = 0; j < 20; j++) {
      const x = 10 + i * 10;
      const y = 10 + j * 10;
      holes.push([[x, y], [x + 4, y], [x + 4, y + 4], [x, y + 4]] as const);
    }
  }
  const solid: PrismSolid = { outline: [[0, 0], [260, 0], [260, 210], [0, 210]], holes, height: 2 };
  return { name: 'perforated', solids: [solid] };
}

/** Bytes that are no STEP file at all. */
export const GARBAGE = new Uint8Array(Array.from({ length: 512 }, (_, i) => (i * 131 + 7) % 256));

export { stepBytes };
