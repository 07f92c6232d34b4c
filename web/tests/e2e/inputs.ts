// The files a road hands the program, written at run time into a folder of the world: a STEP
// model, three DXF drawings, and price lists as shops write them: a CSV, a spreadsheet's
// tab-separated "Unicode text" (UTF-16) and a CSV in yuan per tonne.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { circle, dxfBytes, line } from '../dxfWriter';
import { PLATE_WITH_HOLE, stepBytes } from '../stepFixtures';

export const INPUTS = {
  model: 'bracket.step',
  drawing: 'bracket.dxf',
  lid: 'lid.dxf',
  cover: 'cover.dxf',
  priceList: 'price-list.csv',
  tabList: 'price-list-unicode.txt',
  tonneList: 'price-list-tonnes.csv',
} as const;

/** What the price lists other than the first suggest per kg: 4.125 is no 4125, 5600 per tonne is 5.6 per kg. */
export const LISTED_PER_KG: Readonly<Record<string, number>> = { SPCC: 4.125, SECC: 5.6 };

export function writeInputs(folder: string): Record<keyof typeof INPUTS, string> {
  mkdirSync(folder, { recursive: true });
  const rectangle = (w: number, h: number) => [line('0', [0, 0], [w, 0]), line('0', [w, 0], [w, h]), line('0', [w, h], [0, h]), line('0', [0, h], [0, 0])];
  const outline = [...rectangle(100, 50), circle('0', [40, 25], 10)];
  const files: Record<keyof typeof INPUTS, Uint8Array | string> = {
    model: stepBytes(PLATE_WITH_HOLE),
    drawing: dxfBytes({ entities: outline }),
    lid: dxfBytes({ entities: rectangle(160, 90) }),
    cover: dxfBytes({ entities: rectangle(220, 120) }),
    priceList: 'material,thickness_mm,price_per_kg\nQ235,1.5,6.2\nSUS304,1.5,21.5\n',
    tabList: new Uint8Array(Buffer.from('\ufeffGrade\tPrice\r\nSPCC\t4.125\r\n', 'utf16le')),
    tonneList: '材质,单价（元/吨）\nSECC,5600\n',
  };
  const paths = {} as Record<keyof typeof INPUTS, string>;
  for (const key of Object.keys(INPUTS) as (keyof typeof INPUTS)[]) {
    paths[key] = join(folder, INPUTS[key]);
    writeFileSync(paths[key], files[key]);
  }
  return paths;
}
