/*
 * Builds a complete Pricing record from figures written into the code. builtin_pricing sets the
 * rates and general settings itself and takes the materials, terms, processes and cutting rows
 * from the functions above it. The tables are positional initialisers, so their columns must
 * follow the field order of the record types. Nothing is shared between calls: a caller may change
 * what it gets without touching the next result.
 */
#include "lib/builtin_pricing.hpp"

namespace corvane {
namespace {

// Each row starts with the material's main name and then its other names; no other name stands
// under two materials. The last column uses the same four category spellings as builtin_cutting,
// so change them together.
std::vector<Material> builtin_materials() {
  return {
      {"SUS304", {"304", "S30408", "06Cr19Ni10", "0Cr18Ni9", "AISI304"}, 7.93, 18, "不锈钢"},
      {"SUS304L", {"304L", "S30403", "022Cr19Ni10"}, 7.93, 19.5, "不锈钢"},
      {"SUS316L", {"316L", "S31603", "022Cr17Ni12Mo2", "AISI316L"}, 7.98, 28, "不锈钢"},
      {"SUS316", {"316", "S31608", "06Cr17Ni12Mo2"}, 7.98, 27, "不锈钢"},
      {"SUS201", {"201", "S35350", "12Cr17Mn6Ni5N"}, 7.93, 12, "不锈钢"},
      {"SUS430", {"430", "S11710", "10Cr17"}, 7.75, 10, "不锈钢"},
      {"Q235", {"Q235B", "Q235A", "A3", "HRC", "热轧板"}, 7.85, 4.8, "碳钢"},
      {"SPCC", {"DC01", "ST12", "CRS", "冷轧板"}, 7.85, 5.5, "碳钢"},
      {"SGCC", {"SECC", "DX51D", "镀锌板", "电解板"}, 7.85, 6.2, "镀锌板"},
      {"AL5052", {"5052", "5052-H32", "AL5052-H32"}, 2.68, 28, "铝"},
      {"AL6061", {"6061", "6061-T6", "AL6061-T6"}, 2.7, 32, "铝"},
  };
}

// Leaves lead_time and notes unset. The engine uses these texts only for terms the draft leaves
// blank.
Terms builtin_terms() {
  Terms t;
  t.delivery = "送货至需方指定地点（江浙沪地区含运费）";
  t.payment = "合同签订后预付 30%，发货前付清余款";
  t.invoice = "含 13% 增值税专用发票";
  t.packaging = "洁净室防静电包装，外加纸箱或木箱防护";
  t.warranty = "自验收合格之日起质保 12 个月（人为损坏除外）";
  return t;
}

}  // namespace

// The rows with Method::cut and Method::estimate carry no Levels; the others give three rising
// figures. Where the method is count, the remark says what counts as 1, and that differs by row: a
// weld spot, a threaded hole or a whole finished unit.
std::vector<ProcessStd> builtin_processes() {
  const char* by_length = "按焊缝长度计";
  return {
      {"激光切割", {"激光下料", "镭射切割"}, Method::cut, std::nullopt, 0.1, std::nullopt, ""},
      {"折弯", {"折床"}, Method::bend, Levels{0.5, 1, 3}, 0.2, std::nullopt, "大件两人折弯按复杂"},
      {"焊接", {"氩弧焊", "满焊"}, Method::length, Levels{0.15, 0.25, 0.4}, std::nullopt,
       std::nullopt, by_length},
      {"点焊、焊螺柱", {"点焊", "焊螺柱", "种焊"}, Method::count, Levels{0.3, 0.5, 0.8},
       std::nullopt, std::nullopt, "每个焊点或螺柱计 1"},
      {"焊缝打磨抛光", {"打磨抛光", "打磨"}, Method::length, Levels{0.1, 0.2, 0.35}, std::nullopt,
       std::nullopt, by_length},
      {"拉丝", {}, Method::area, Levels{0.3, 0.4, 0.5}, std::nullopt, std::nullopt,
       "整面拉丝，按面积计"},
      {"攻丝、压铆", {"攻丝压铆", "攻丝", "攻牙", "压铆"}, Method::count, Levels{0.5, 0.75, 1},
       std::nullopt, std::nullopt, "每个螺纹孔或压铆件计 1"},
      {"清洗包装", {"清洗", "包装"}, Method::count, Levels{3, 10, 30}, std::nullopt, std::nullopt,
       "每台（每件成品）计 1，不按零件数；按成品大小选档：支架等小件按简单，柜体等大件按复杂"},
      {"酸洗钝化", {}, Method::estimate, std::nullopt, std::nullopt, std::nullopt,
       "也可外协（约 3–6 元/kg），二者只选一种"},
      {"装配调试", {}, Method::estimate, std::nullopt, std::nullopt, std::nullopt,
       "约 0.3–4 h，视复杂程度"},
  };
}

// Gives one row per category and thickness, 4 x 7 = 28 in all, grouped by category with the
// thickness rising within each group.
std::vector<CutRow> builtin_cutting() {
  struct Step {
    double thickness_mm, speed_m_min;
  };
  // The speed falls in steps: 6 up to 1.5 mm, 3 at 2 and 3 mm, 1 from 4 to 6 mm.
  static constexpr Step steps[] = {{1, 6}, {1.5, 6}, {2, 3}, {3, 3}, {4, 1}, {5, 1}, {6, 1}};
  static constexpr const char* categories[] = {"不锈钢", "碳钢", "镀锌板", "铝"};
  std::vector<CutRow> rows;
  // The category is compared as a string_view below, because two `const char*` would compare
  // addresses, not text.
  for (const char* category : categories) {
    // Only the stainless rows are measured; the others borrow them until a shop sets its own.
    const bool measured = std::string_view(category) == "不锈钢";
    for (const Step& step : steps)
      rows.push_back({category, step.thickness_mm, step.speed_m_min, 1,
                      measured ? "" : "暂按不锈钢，请按本厂激光参数修改"});
  }
  return rows;
}

// Rates are fractions, so 0.15 stands for 15%. The supplier is not set here.
Pricing builtin_pricing() {
  Pricing p;
  p.number_prefix = "QT";
  p.utc_offset_hours = 8;
  // Within the engine's limit for naming a last day: a quote of 2025-03-01 runs until 2025-03-31.
  p.validity_days = 30;
  p.materials = builtin_materials();
  p.material_loss = 0.15;
  p.labor_rate = 50;
  p.labor_redundancy = 0.15;
  p.overhead_rate = 0.2;
  p.purchased_markup = 0.08;
  p.outsourced_markup = 0.08;
  p.packaging_rate = 0.03;
  p.logistics_rate = 0.04;
  p.gross_margin = 0.3;
  p.min_unit_price = 0;
  // The invoice text in builtin_terms states the same 13% in words; a change here has to be made
  // there as well.
  p.vat_rate = 0.13;
  p.stock_sheet_mm = {1219, 2438};
  p.terms = builtin_terms();
  p.processes = builtin_processes();
  p.cutting = builtin_cutting();
  return p;
}

}  // namespace corvane
