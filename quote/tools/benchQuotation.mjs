// The quotation the benchmarks price and edit: a cabinet shop's quotation of as many lines as
// asked, each line alike in what the engine has to do for it.

// One line of a typical cabinet-shop quotation: two blanks that are cut and bent, welding,
// assembly, a bought part and outsourced work; every tenth line estimated with a risk.
function item(i) {
  const estimated = i % 10 === 0;
  return {
    name: `机箱 ${i + 1}`,
    drawing_no: `DWG-${1000 + i}`,
    spec: `${400 + (i % 7) * 50}×300×200`,
    material: 'SUS304',
    finish: '拉丝',
    quantity: 1 + (i % 20),
    unit: '台',
    sources: ['inquiry.pdf'],
    sheet_parts: [
      { name: '箱体', material: '304', thickness_mm: 1.5, length_mm: 900 + (i % 5) * 40, width_mm: 600,
        qty: 1, basis: '展开图', assumed: estimated, cut_m: 4.2, pierces: 8, bends: 6 },
      { name: '盖板', material: 'SPCC', thickness_mm: 2, length_mm: 420, width_mm: 310, qty: 2,
        basis: '图纸', assumed: false, cut_m: 1.6, pierces: 4, bends: 2, bend_level: 'simple' },
    ],
    processes: [
      { process: '焊接', hours: 0, basis: '焊缝', amount: 1.8, level: i % 3 === 0 ? 'complex' : 'normal' },
      { process: '装配调试', hours: 0.8, basis: '经验', assumed: estimated },
    ],
    purchased: [{ name: '门锁', spec: 'MS705', qty: 2, unit: '个', unit_cost: 18.5, basis: '报价' }],
    outsourced: [{ name: '喷码', spec: '', qty: 1, unit: '次', unit_cost: 30, basis: '估', assumed: true }],
    confidence: estimated ? 'medium' : 'high',
    risks: estimated ? [{ level: 'medium', note: '尺寸待确认' }] : [],
    confirm: estimated ? ['尺寸'] : [],
  };
}

/** The benchmark's quotation document of `lines` lines, with its draft only. */
export function benchQuotation(lines) {
  return {
    draft: {
      customer: { company: '苏州示例精密机械有限公司', contact: '王工' },
      project: `基准 ${lines} 行`,
      items: Array.from({ length: lines }, (_, i) => item(i)),
      client_notes: ['价格含税含运'],
    },
  };
}
