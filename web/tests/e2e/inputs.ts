// The files a road hands the program, written at run time into a folder of the world: a STEP
// model, a DXF drawing and a price list.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { circle, dxfBytes, line } from '../dxfWriter';
import { PLATE_WITH_HOLE, stepBytes } from '../stepFixtures';

export const INPUTS = {
  model: 'bracket.step',
  drawing: 'bracket.dxf',
  priceList: 'price-list.csv',
} as const;

export function writeInputs(folder: string): Record<keyof typeof INPUTS, string> {
  mkdirSync(folder, { recursive: true });
  const outline = [line('0', [0, 0], [100, 0]), line('0', [100, 0], [100, 50]), line('0', [100, 50], [0, 50]), line('0', [0, 50], [0, 0]), circle('0', [40, 25], 10)];
  const files: Record<keyof typeof INPUTS, Uint8Array | string> = {
    model: stepBytes(PLATE_WITH_HOLE),
    drawing: dxfBytes({ entities: outline }),
    priceList: 'material,thickness_mm,price_per_kg\nQ235,1.5,6.2\nSUS304,1.5,21.5\n',
  };
  const paths = {} as Record<keyof typeof INPUTS, string>;
  for (const key of Object.keys(INPUTS) as (keyof typeof INPUTS)[]) {
    paths[key] = join(folder, INPUTS[key]);
    writeFileSync(paths[key], files[key]);
  }
  return paths;
}
