// A small pack document as the pack agent writes it, for the pack's tests. Each call gives a
// fresh copy, so a test may change it before writing it out.
import { dxfText, line } from './dxfWriter';

export function samplePack(): Record<string, any> {
  return {
    version: 1,
    locale: 'en',
    parts: [
      {
        id: 'P-1',
        name: 'Side panel',
        status: 'warning',
        material: 'S235',
        category: 'steel',
        finish: '',
        thickness: 2,
        quantity: 4,
        summary: ['Panel with two bends'],
        sources: [{ field: 'thickness', value: '2', source: 'drawing' }],
        flags: [],
        findings: [{ code: 'hole_close_to_bend', level: 'shop', zh: '孔距折弯太近', en: 'Hole close to a bend' }],
        flat: { size: [420.5, 300], mass_kg: 1.98 },
        files: { dxf: 'flats/P-1.dxf', drawing: 'P-1.pdf' },
        bends: [{ angle: 90 }],
      },
      {
        id: 'P-10',
        name: '',
        status: 'ok',
        material: 'AlMg3',
        category: 'aluminium',
        finish: 'anodised',
        thickness: 1.5,
        quantity: 1,
        summary: [],
        sources: [],
        flags: ['scan'],
        findings: [],
        flat: { size: [100, 50] },
        files: { dxf: 'flats/P-10.dxf' },
      },
    ],
    others: [
      { id: 'W-1', kind: 'manual', reason: 'Rolled tube', constructs: ['rolled'] },
      { id: 'parts[2]', kind: 'unfinished' },
    ],
    stock: [{ material: 'S235', thickness: 2, pieces: 4, area_m2: 0.5, sheet: [2500, 1250], sheets: 1 }],
    notes: [{ text: 'P-1: check the hole', level: 'customer' }],
    missing_processes: ['deburr'],
    totals: { pieces: 5, mass_kg: 8.47 },
    routing_version: 3,
  };
}

export const packText = (pack: unknown) => JSON.stringify(pack);

/**
 * Three versions of one pack as the simulated worker writes them: the original R0, R1 edited by
 * hand from it (P-4's quantity), and R2 revised by the agent from R1 with P-2 named (its summary
 * and its flat). From R0 to R2 besides: P-3 is gone, P-6 is new, P-1's flat changed although
 * nobody named it, and P-5 never had a flat pattern. Each version's files are by output name; the 3D models are left to the test.
 */
export function packVersions(): { r0: Record<string, string>; r1: Record<string, string>; r2: Record<string, string> } {
  const part = (id: string, width: number, extra: Record<string, unknown> = {}) => ({
    id,
    name: `Bracket ${id.slice(2)}`,
    status: 'ok',
    material: 'Q235',
    category: 'carbon steel',
    finish: '',
    thickness: 2,
    quantity: 2,
    summary: ['Flat part with one bend'],
    sources: [],
    flags: [],
    findings: [],
    flat: { size: [width, 160], mass_kg: 0.75 },
    files: { dxf: `flats/${id}.dxf`, drawing: `drawings/${id}.dxf`, step: `models/${id}.step` },
    ...extra,
  });
  const pack = (parts: Record<string, unknown>[]) => ({
    version: 1,
    locale: 'en',
    parts,
    others: [{ id: 'W-1', kind: 'manual', reason: 'Rolled tube' }],
    stock: [],
    notes: [],
    missing_processes: [],
    totals: { pieces: parts.length * 2, mass_kg: 6 },
  });
  const card = (ids: readonly string[], revised: string) =>
    `<!doctype html><html><head><style>.tb-id{font-weight:bold}</style></head><body><article class="pq tb">${ids
      .map((id) => `<section class="tb-card"><h2><span class="tb-id">${id}</span> Bracket</h2><p>Q235 2 mm</p><ol><li>Laser cutting</li><li>${id === 'P-2' ? revised : 'Bending'}</li></ol></section>`)
      .join('')}</article></body></html>`;
  // The outline on CUT and a bend line on BEND; the id only tells the files apart.
  const flat = (id: string, width: number) =>
    dxfText({
      layers: [{ name: 'CUT' }, { name: `BEND-${id}` }],
      entities: [line('CUT', [0, 0], [width, 0]), line('CUT', [width, 0], [width, 160]), line('CUT', [width, 160], [0, 160]), line('CUT', [0, 160], [0, 0]), line(`BEND-${id}`, [0, 50], [width, 50])],
    });
  const files = (packDocument: ReturnType<typeof pack>, widths: Record<string, number>, revised: string) => ({
    'pack.json': JSON.stringify(packDocument, null, 2),
    'process-cards.html': card(packDocument.parts.map((p) => String(p.id)), revised),
    ...Object.fromEntries(Object.entries(widths).flatMap(([id, width]) => [[`flats/${id}.dxf`, flat(id, width)], [`drawings/${id}.dxf`, flat(id, width)]])),
  });
  const p5 = part('P-5', 200, { files: { dxf: '' } });
  const r0 = pack([part('P-1', 300), part('P-2', 360), part('P-3', 420), part('P-4', 480), p5]);
  const r1 = pack([part('P-1', 300), part('P-2', 360), part('P-3', 420), part('P-4', 480, { quantity: 3 }), p5]);
  const r2 = pack([
    part('P-1', 300),
    part('P-2', 360, { summary: ['Flat part with one bend', 'Revised in R2'] }),
    part('P-4', 480, { quantity: 3 }),
    part('P-6', 540),
    p5,
  ]);
  return {
    r0: files(r0, { 'P-1': 300, 'P-2': 360, 'P-3': 420, 'P-4': 480 }, 'Bending'),
    r1: files(r1, { 'P-1': 300, 'P-2': 360, 'P-3': 420, 'P-4': 480 }, 'Bending'),
    r2: {
      ...files(r2, { 'P-1': 301, 'P-2': 362, 'P-4': 480, 'P-6': 540 }, 'Bending at 90°'),
      'revision.json': JSON.stringify({ version: 1, scope: { named: ['part:P-2'], declared: [] } }),
    },
  };
}
