// A small pack document as the pack agent writes it, for the pack's tests. Each call gives a
// fresh copy, so a test may change it before writing it out.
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
