/*
 * Words the findings about a quotation: each function here takes the figures its caller found
 * wanting and returns a severity, an agent text, a Chinese and an English text, and mostly the
 * path of the input concerned. No rule is tested here; the caller decides when a finding applies.
 * Findings about the quotation go through `quotation` and those about an item mostly through `of`.
 * Process findings and several about sheet parts are first made as RaisedPart without knowing
 * their item, and of_item completes them with its label, index and path.
 */
#include "preview/issues.hpp"

#include <array>
#include <cmath>

#include "lib/number_text.hpp"
#include "preview/numbers.hpp"

namespace corvane {
namespace {

// Agent texts carry numbers in their shortest form (35, not 35.0).
std::string agent_number(double x) {
  // Infinities and NaN go through number_display, so format_number is only given finite values.
  return std::isfinite(x) ? format_number(x) : number_display(x);
}

// Adds the quotes without escaping, so a quote inside a name appears as it is.
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
std::string curly(std::string_view s) { return "“" + std::string(s) + "”"; }

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

// The dotted form matches the paths of the input, with the zero-based index as its own part:
// "draft.items.0".
std::string item_path(const ItemRef& item) { return "draft.items." + std::to_string(item.index); }

// For findings that belong to no single item: the index is absent and the name empty.
Raised quotation(Severity severity, std::string path, std::string agent, std::string zh,
                 std::string en) {
  return {severity,
          Issue{std::move(agent), std::nullopt, "", std::move(zh), std::move(en), std::move(path)}};
}

// An issue of item `item`; `suffix` follows "draft.items.<i>" in the path.
Raised of(Severity severity, const ItemRef& item, std::string_view suffix, std::string agent,
          std::string zh, std::string en) {
  // An empty suffix points at the item itself. Otherwise the suffix has to bring its own leading
  // dot, since none is added here.
  return {severity, Issue{std::move(agent), item.index, item.name, std::move(zh), std::move(en),
                          item_path(item) + std::string(suffix)}};
}

// Leaves the item out of the text and the path, so the result is only complete after of_item. An
// absent path means that no single input is to blame.
RaisedPart part_level(Severity severity, std::optional<std::string> path, std::string agent,
                      std::string zh, std::string en) {
  return {severity, PartIssue{std::move(agent), std::move(zh), std::move(en), std::move(path)}};
}

std::string part_label(const ItemRef& item, const SheetPartRef& part) {
  return item_label(item) + " sheet_parts[" + std::to_string(part.index) + "] " + quoted(part.name);
}
// Stock given by weight is called a plain part and not a sheet part, here and in the English label
// below; the agent label makes no such difference.
std::string zh_part_label(const SheetPartRef& part) {
  return (part.by_weight ? "零件" : "钣金件") + curly(part.name);
}
std::string en_part_label(const SheetPartRef& part) {
  return (part.by_weight ? "part " : "sheet part ") + curly(part.name);
}
// Index 2 with "qty" gives ".sheet_parts.2.qty"; without a field it gives ".sheet_parts.2", the
// whole part. The leading dot suits `of`.
std::string part_suffix(const SheetPartRef& part, std::string_view field = {}) {
  std::string suffix = ".sheet_parts." + std::to_string(part.index);
  if (!field.empty()) suffix += "." + std::string(field);
  return suffix;
}

// Uses list_index, while line_path below uses path_index. The two are separate numbers in the
// reference, so don't swap one for the other.
std::string line_label(const ProcessLineRef& line) {
  return "processes[" + std::to_string(line.list_index) + "] " + quoted(line.name);
}
// Has no leading dot, unlike part_suffix, because of_item puts one in front.
std::string line_path(const ProcessLineRef& line, std::string_view field = {}) {
  std::string path = "processes." + std::to_string(line.path_index);
  if (!field.empty()) path += "." + std::string(field);
  return path;
}

std::string sheet_part(const SheetPartRef& part) { return "sheet part " + quoted(part.name); }
// Drops the leading dot for use in a RaisedPart. The suffix always begins with ".sheet_parts.", so
// substr(1) is never out of range.
std::string part_path(const SheetPartRef& part, std::string_view field = {}) {
  return part_suffix(part, field).substr(1);
}

// These words go into the paths as well as the agent texts, so they must stay equal to the member
// names of Item. The wording for readers comes from zh_kind and en_kind.
std::string kind_name(BoughtKind kind) {
  return kind == BoughtKind::purchased ? "purchased" : "outsourced";
}
std::string zh_kind(BoughtKind kind) { return kind == BoughtKind::purchased ? "外购件" : "外协"; }
std::string en_kind(BoughtKind kind) {
  return kind == BoughtKind::purchased ? "purchased part" : "outsourced work";
}
std::string bought_label(const ItemRef& item, const BoughtRef& line) {
  return item_label(item) + " " + kind_name(line.kind) + "[" + std::to_string(line.index) + "] " +
         quoted(line.name);
}
// Takes no default field, as its callers all point at one: index 1 of the purchased lines with
// "qty" gives ".purchased.1.qty".
std::string bought_suffix(const BoughtRef& line, std::string_view field) {
  return "." + kind_name(line.kind) + "." + std::to_string(line.index) + "." + std::string(field);
}

}  // namespace

// The opening of the agent texts about an item, such as items[0] "Bracket". of_item puts it in
// front of part findings, so both kinds start alike.
std::string item_label(const ItemRef& item) {
  return "items[" + std::to_string(item.index) + "] " + quoted(item.name);
}

namespace issues {

using enum Severity;

// Points at the list itself, as there is no item to name.
Raised no_items() {
  return quotation(error, "draft.items", "items is empty: the quotation needs at least one item",
                   "报价单至少需要一个报价项", "The quotation needs at least one item");
}
// The agent text gives the range as fractions, the other two as percentages: [0, 1) is 0% up to
// but not including 100%.
Raised gross_margin_range() {
  return quotation(error, "pricing.gross_margin", "pricing: gross_margin must be in [0, 1)",
                   "毛利率必须不低于 0 且低于 100%",
                   "The gross margin must be at least 0% and below 100%");
}
Raised vat_rate_range() {
  return quotation(error, "pricing.vat_rate", "pricing: vat_rate must be in [0, 1)",
                   "增值税率必须不低于 0 且低于 100%",
                   "The VAT rate must be at least 0% and below 100%");
}
// Zero is allowed, which leaves the minimum without effect on positive prices.
Raised min_unit_price_negative() {
  return quotation(error, "pricing.min_unit_price", "pricing: min_unit_price must be ≥ 0",
                   "最低单价不能为负", "The minimum unit price can't be negative");
}
// The limit is written out in all three texts, so a change to it has to be made in each of them
// and where the rule is tested.
Raised validity_too_long() {
  return quotation(error, "pricing.validity_days", "pricing: validity_days must be ≤ 3650",
                   "报价有效期不能超过 3650 天", "The validity can't be more than 3650 days");
}

// Builds its label from the index alone, since item_label would add an empty pair of quotes.
Raised item_name_empty(const ItemRef& item) {
  return of(error, item, ".name", "items[" + std::to_string(item.index) + "]: name is empty",
            "名称为空", "the name is empty");
}
Raised item_quantity(const ItemRef& item) {
  return of(error, item, ".quantity", item_label(item) + ": quantity must be > 0", "数量必须大于 0",
            "the quantity must be more than 0");
}
// Only a warning: an item without a source is still described, but nobody can trace which inquiry
// file asked for it.
Raised item_no_sources(const ItemRef& item) {
  return of(warning, item, ".sources",
            item_label(item) + ": no sources (which file asks for this item?)",
            "未注明出自哪份询价文件", "no inquiry file is given as its source");
}
// The three words stay in English in the Chinese text too, because they are the literal values the
// field takes.
Raised item_confidence(const ItemRef& item) {
  return of(error, item, ".confidence",
            item_label(item) + ": confidence must be \"high\", \"medium\" or \"low\"",
            "可信度只能是 high、medium 或 low", "the confidence must be high, medium or low");
}
// `risk` is zero-based in the path and the agent text, but readers see it counted from 1: risk 0
// is shown as "risk 1". Widening to 64 bits first keeps the + 1 from wrapping at the largest
// uint32.
Raised item_risk(const ItemRef& item, std::uint32_t risk) {
  const std::string shown = std::to_string(std::uint64_t{risk} + 1);
  return of(error, item, ".risks." + std::to_string(risk),
            item_label(item) + " risks[" + std::to_string(risk) +
                "]: give a level (\"high\", \"medium\" or \"low\") and a note",
            "第 " + shown + " 条风险需要等级（high、medium 或 low）和说明",
            "risk " + shown + " needs a level (high, medium or low) and a note");
}
// The agent and English texts share one sentence; only the agent's has the item label in front.
// With no part materials the brackets would be empty, so the caller should pass at least one
// grade.
Raised item_material_mismatch(const ItemRef& item, std::string_view item_material,
                              const std::vector<std::string>& part_materials) {
  const std::string parts = joined(part_materials, ", ");
  const std::string text = "the material " + quoted(item_material) +
                           " matches none of the parts' grades (" + parts + ")";
  return of(warning, item, ".material", item_label(item) + ": " + text,
            "单据上的材质「" + std::string(item_material) + "」和零件的材质（" + parts + "）对不上",
            text);
}
// Points at the process list, the place where the lacking hours would be entered.
Raised item_no_process_hours(const ItemRef& item) {
  return of(
      warning, item, ".processes",
      item_label(item) + ": self-made parts but no process hours (cutting, bending, welding...)",
      "有自制件，但没有工序工时（切割、折弯、焊接等）",
      "self-made parts but no process hours (cutting, bending, welding…)");
}
// The empty suffix makes the path the item as a whole, because costs could be added in any of its
// lists.
Raised item_no_costs(const ItemRef& item) {
  return of(
      error, item, "",
      item_label(item) + ": no costs (add sheet parts, processes, purchased or outsourced lines)",
      "没有任何成本，请添加钣金件、工序、外购件或外协",
      "no costs; add sheet parts, processes, purchased parts or outsourced work");
}
// Concerns a price that was given but isn't above 0; an item without a price of its own leaves the
// optional empty instead.
Raised item_hand_price(const ItemRef& item) {
  return of(error, item, ".price_excl_tax", item_label(item) + ": price_excl_tax must be > 0",
            "不含税单价必须大于 0", "the unit price excluding tax must be more than 0");
}
// `margin` is a fraction and is shown with one decimal: 0.083 becomes 8.3%. The agent text has the
// price with two plain decimals, the reader texts in the money display.
Raised item_thin_margin(const ItemRef& item, double price, double margin) {
  const std::string percent = fixed_decimals(margin * 100, 1);
  return of(warning, item, ".price_excl_tax",
            item_label(item) + ": manual unit price " + fixed_decimals(price, 2) +
                " leaves a gross margin of " + percent + "%",
            "手动设定的单价 " + money_display(price) + "，毛利率仅 " + percent + "%",
            "the unit price set by hand, " + money_display(price) +
                ", leaves a gross margin of only " + percent + "%");
}
// Here both amounts are unit figures, so the price and the production cost passed in must be per
// unit of the item.
Raised item_below_cost(const ItemRef& item, double price, double production_cost) {
  return of(
      warning, item, ".price_excl_tax",
      item_label(item) + ": manual unit price " + fixed_decimals(price, 2) +
          " is below the production cost " + fixed_decimals(production_cost, 2),
      "手动设定的单价 " + money_display(price) + " 低于生产成本 " + money_display(production_cost),
      "the unit price set by hand, " + money_display(price) + ", is below the production cost of " +
          money_display(production_cost));
}
// `share` arrives as finished text and goes into the sentence unchanged. `high` selects between
// two levels only, so a caller has nothing to pass for a low risk.
Raised item_confirm_missing(const ItemRef& item, std::string_view share, bool high) {
  const std::string s(share);
  const std::string level = high ? "high" : "medium";
  const std::string zh_level = high ? "高" : "中";
  // Compares text, so only exactly "0" counts as no share. The reader texts then speak of the
  // rating alone, avoiding "0% of the cost rests on assumptions"; the agent text keeps the figure.
  const bool no_share = share == "0";
  return of(warning, item, ".confirm",
            item_label(item) + ": " + s + "% of the cost rests on assumptions (risk " + level +
                ") but `confirm` is empty: what should the customer confirm?",
            no_share ? "评估为" + zh_level + "风险，但没有列出需客户确认的事项"
                     : s + "% 的成本基于假设（" + zh_level + "风险），但没有列出需客户确认的事项",
            no_share
                ? "rated " + level + " risk, but no points for the customer to confirm are listed"
                : s + "% of the cost rests on assumptions (" + level +
                      " risk), but no points for the customer to confirm are listed");
}

Raised part_qty(const ItemRef& item, const SheetPartRef& part) {
  return of(error, item, part_suffix(part, "qty"), part_label(item, part) + ": qty must be > 0",
            zh_part_label(part) + "的数量必须大于 0",
            "the quantity of " + en_part_label(part) + " must be more than 0");
}
// Is about the price given on the part itself; a bad price in the price list is reported by
// material_price below.
Raised part_price_per_kg(const ItemRef& item, const SheetPartRef& part) {
  return of(error, item, part_suffix(part, "price_per_kg"),
            part_label(item, part) + ": price_per_kg must be > 0",
            zh_part_label(part) + "的单价必须大于 0",
            "the price per kg of " + en_part_label(part) + " must be more than 0");
}
// Built by hand instead of through `of` because its path leaves the item: it points at
// pricing.materials, where the price is, while the index and name still tell which item ran into
// it. `material` is the position in that list.
Raised material_price(const ItemRef& item, const SheetPartRef& part, std::uint32_t material,
                      std::string_view grade) {
  const std::string g(grade);
  return {error,
          Issue{part_label(item, part) + ": the price list's price_per_kg of " + quoted(g) +
                    " must be > 0; give the part's own price_per_kg, or have the price list fixed",
                item.index, item.name,
                zh_part_label(part) + "的材质 " + g + " 在价格库中的单价必须大于 0",
                "the price per kg of " + g + ", the material of " + en_part_label(part) +
                    ", must be more than 0 in the price list",
                "pricing.materials." + std::to_string(material) + ".price_per_kg"}};
}
// Only the agent text lists the grades, so that a grade can be picked straight from the message;
// the reader texts refer to the price list.
Raised unknown_material(const ItemRef& item, const SheetPartRef& part, std::string_view material,
                        const std::vector<std::string>& all_grades) {
  return of(error, item, part_suffix(part, "material"),
            part_label(item, part) + ": unknown material " + quoted(material) + "; use one of " +
                joined(all_grades, ", ") + " or give price_per_kg and density",
            zh_part_label(part) + "的材质" + curly(material) +
                "不在价格库中，请改用价格库中的材质，或填写它的单价和密度",
            "the material " + curly(material) + " of " + en_part_label(part) +
                " is not in the price list; pick one from it, or give its price and density");
}
// For a weight that was given but isn't above 0. A part with no weight at all is the concern of
// part_blank_sizes.
Raised part_weight(const ItemRef& item, const SheetPartRef& part) {
  return of(error, item, part_suffix(part, "weight_kg"),
            part_label(item, part) + ": weight_kg must be > 0",
            zh_part_label(part) + "的单件重量必须大于 0",
            "the weight of " + en_part_label(part) + " must be more than 0");
}
// Points at the whole part, as any of three sizes may be the one lacking and a weight would do as
// well.
Raised part_blank_sizes(const ItemRef& item, const SheetPartRef& part) {
  return of(
      error, item, part_suffix(part),
      part_label(item, part) +
          ": give thickness_mm, length_mm and width_mm of the blank (> 0), or weight_kg",
      zh_part_label(part) + "需要填写厚度、下料长和下料宽（均大于 0）",
      en_part_label(part) + " needs a thickness, blank length and blank width (each more than 0)");
}
// The unit matters to whoever fills in the field: steel is about 7.85 in g/cm³, but 7850 in kg/m³.
Raised part_density(const ItemRef& item, const SheetPartRef& part) {
  return of(error, item, part_suffix(part, "density"),
            part_label(item, part) + ": give density (g/cm³)",
            zh_part_label(part) + "需要填写密度（g/cm³）",
            en_part_label(part) + " needs a density (g/cm³)");
}
// Says "sheet part" outright instead of using the labels that vary by weight, so it is meant for
// parts described by blank sizes.
Raised part_unusual_thickness(const ItemRef& item, const SheetPartRef& part, double thickness) {
  const std::string t = number_display(thickness);
  return of(warning, item, part_suffix(part, "thickness_mm"),
            part_label(item, part) + ": thickness " + agent_number(thickness) +
                " mm is unusual for sheet metal",
            "钣金件" + curly(part.name) + "板厚 " + t + " mm，对钣金件来说少见",
            "sheet part " + curly(part.name) + " is " + t +
                " mm thick, which is unusual for sheet metal");
}
// The sheet comes as width, then length, the reverse of the blank's length and width. Neighbouring
// doubles swap without a compiler error, so check the order at the call.
Raised part_blank_too_large(const ItemRef& item, const SheetPartRef& part, double length,
                            double width, double sheet_w, double sheet_l) {
  const auto sizes = [&](std::string (*text)(double)) {
    // Positions 0 and 1 are the blank, 2 and 3 the stock sheet. Taking the formatter as a
    // parameter keeps that order the same for the agent and reader texts.
    return std::array<std::string, 4>{text(length), text(width), text(sheet_w), text(sheet_l)};
  };
  const auto a = sizes(agent_number);
  const auto d = sizes(number_display);
  return of(warning, item, part_suffix(part),
            part_label(item, part) + ": blank " + a[0] + " × " + a[1] + " mm is larger than a " +
                a[2] + " × " + a[3] + " mm stock sheet (needs a wider coil, a split or a weld)",
            "钣金件" + curly(part.name) + "的下料尺寸 " + d[0] + " × " + d[1] + " mm 超出 " + d[2] +
                " × " + d[3] + " mm 的板材，需更宽的卷料、分段或拼焊",
            "the blank of sheet part " + curly(part.name) + ", " + d[0] + " × " + d[1] +
                " mm, is larger than a " + d[2] + " × " + d[3] +
                " mm stock sheet: it needs a wider coil, a split or a weld");
}

// A note, the mildest wording here: nothing needs correcting, since the entered hours are used.
RaisedPart process_not_in_library(const ProcessLineRef& line) {
  return part_level(
      note, line_path(line, "process"),
      "process " + quoted(line.name) + " is not in the library; its hours are used as given",
      "工序" + curly(line.name) + "不在工艺库中，按填写的工时计价",
      "process " + curly(line.name) +
          " is not in the process library, so its hours are used as given");
}
// Zero hours are allowed, in keeping with the ≥ 0 in the agent text.
RaisedPart process_hours_negative(const ProcessLineRef& line) {
  return part_level(error, line_path(line, "hours"), line_label(line) + ": hours must be ≥ 0",
                    "工序" + curly(line.name) + "的工时不能为负",
                    "the hours of process " + curly(line.name) + " can't be negative");
}
// For a line whose hours already price it, where an extra amount does no harm. When the amount
// can't be priced and hours are needed instead, process_amount_not_priced is the one to raise.
RaisedPart process_amount_ignored(const ProcessLineRef& line) {
  return part_level(
      warning, line_path(line, "amount"),
      line_label(line) + ": the amount is ignored, this process is priced by its hours",
      "工序" + curly(line.name) + "按工时计价，填写的数量不计入",
      "process " + curly(line.name) + " is priced by its hours, so its amount is ignored");
}
// An error where process_amount_ignored is a warning: the texts ask for hours in place of the
// amount. For cutting and bending they refer to the sheet parts, whose own inputs yield those
// hours.
RaisedPart process_amount_not_priced(const ProcessLineRef& line) {
  return part_level(
      error, line_path(line, "amount"),
      line_label(line) +
          ": an amount is priced only for processes measured by length, area or count; give hours "
          "instead (cutting and bending come from the sheet parts' cut_m, pierces and bends)",
      "工序" + curly(line.name) +
          "不按数量计价，请填写工时（切割和折弯由钣金件的切割长度、穿孔和折弯数计算）",
      "process " + curly(line.name) +
          " isn't priced by an amount; give its hours (cutting and bending come from the sheet "
          "parts' cut lengths, pierces and bends)");
}
// Concerns the sign alone; whether the process takes an amount at all is left to the two findings
// above.
RaisedPart process_amount_negative(const ProcessLineRef& line) {
  return part_level(error, line_path(line, "amount"), line_label(line) + ": amount must be ≥ 0",
                    "工序" + curly(line.name) + "的数量不能为负",
                    "the amount of process " + curly(line.name) + " can't be negative");
}
// Warns of work counted twice, once from the sheet parts and once from this line. The path names
// the whole line, because no single field of it is wrong.
RaisedPart process_already_computed(const ProcessLineRef& line, std::string_view library_process,
                                    PartWork work) {
  // Whatever isn't cutting is worded as bending, so a further kind of PartWork would need its own
  // texts here and in hand_hours_negative.
  const bool cutting = work == PartWork::cutting;
  const std::string field = cutting ? "cut_m" : "bends";
  const std::string zh_field = cutting ? "切割长度" : "折弯数";
  // Kept in the singular: the sentence below adds an "s" for the parts in general and uses the
  // bare form for a single part.
  const std::string en_field = cutting ? "cut length" : "bend count";
  const std::string library(library_process);
  return part_level(warning, line_path(line),
                    line_label(line) + ": " + library +
                        " is already computed from the sheet parts' " + field +
                        "; make sure this line only covers parts without " + field,
                    "工序" + curly(line.name) + "：" + library + "已按钣金件的" + zh_field +
                        "计算，这一行只应包含没有" + zh_field + "的零件",
                    "process " + curly(line.name) + ": " + library +
                        " is already computed from the sheet parts' " + en_field +
                        "s; this line should only cover parts without a " + en_field);
}
// On a process line the plain `hours` are already entered by hand, so a second hand figure has
// nothing to override.
RaisedPart process_hand_hours_ignored(const ProcessLineRef& line) {
  return part_level(warning, line_path(line, "hand_hours"),
                    line_label(line) + ": hand_hours is ignored, this line's hours are its input",
                    "工序" + curly(line.name) + "的工时就是填写的工时，手填工时不计入",
                    "the hours of process " + curly(line.name) +
                        " are its input, so hours set by hand are ignored");
}
// Separate from process_hours_negative because the path must lead to the other field, hand_hours.
RaisedPart process_hand_hours_negative(const ProcessLineRef& line) {
  return part_level(error, line_path(line, "hand_hours"),
                    line_label(line) + ": hand_hours must be ≥ 0",
                    "工序" + curly(line.name) + "手填的工时不能为负",
                    "the hours set by hand for process " + curly(line.name) + " can't be negative");
}

// Has no path, because the gap is in the process library and not in an input of the item; of_item
// then points at the item as a whole.
RaisedPart no_cutting_process() {
  return part_level(
      warning, std::nullopt,
      "sheet parts give cut_m but the library has no cutting process; cutting is not priced",
      "钣金件填了切割长度，但工艺库没有切割工序，切割未计价",
      "sheet parts give cut lengths, but the process library has no cutting process, so "
      "cutting is not priced");
}
// The counterpart for bending. The work goes unpriced, so the warning is the only trace of it in
// the result.
RaisedPart no_bending_process() {
  return part_level(
      warning, std::nullopt,
      "sheet parts give bends but the library has no bending process; bending is not priced",
      "钣金件填了折弯数，但工艺库没有折弯工序，折弯未计价",
      "sheet parts give bend counts, but the process library has no bending process, so "
      "bending is not priced");
}
// The category belongs to the price list's material, but the path leads to the part's own material
// field, the input that can be changed within the item.
RaisedPart no_cutting_category(const SheetPartRef& part, std::string_view material) {
  return part_level(error, part_path(part, "material"),
                    sheet_part(part) + ": material " + quoted(material) +
                        " has no category for the cutting table; set one in 组织设置, or leave out "
                        "cut_m and give a cutting line with hours",
                    "钣金件" + curly(part.name) + "的材质" + curly(material) +
                        "没有切割分类，请在组织设置中设置，或不填切割长度、改为添加切割工时",
                    "the material " + curly(material) + " of sheet part " + curly(part.name) +
                        " has no category for the cutting table; set one in the organization "
                        "settings, or leave out the cut length and add a cutting line with hours");
}
// The thickness is worded twice, by agent_number for the agent and by number_display for readers.
// The path is the whole part, since the speed depends on both its material and its thickness.
RaisedPart no_cutting_speed(const SheetPartRef& part, std::string_view category, double thickness) {
  const std::string c(category);
  return part_level(
      error, part_path(part),
      sheet_part(part) + ": no cutting speed for " + c + " " + agent_number(thickness) +
          " mm; add one in 组织设置, or leave out cut_m and give a cutting line with hours",
      "切割参数中没有" + c + " " + number_display(thickness) + " mm 的切割速度（钣金件" +
          curly(part.name) + "），请在组织设置中添加，或不填切割长度、改为添加切割工时",
      "the cutting table has no speed for " + c + " " + number_display(thickness) +
          " mm (sheet part " + curly(part.name) +
          "); add one in the organization settings, or leave out the cut length and "
          "add a cutting line with hours");
}
// Calls it a plain part in Chinese and English to suit stock given by weight, though the agent
// text keeps "sheet part".
RaisedPart by_weight_ignores_work(const SheetPartRef& part) {
  return part_level(
      warning, part_path(part),
      sheet_part(part) + ": cut_m, pierces and bends are ignored for stock given by weight",
      "零件" + curly(part.name) + "按重量计价，切割长度、穿孔和折弯不计入",
      "part " + curly(part.name) +
          " is priced by weight, so its cut length, pierces and bends are ignored");
}
// `field` serves both the path and the agent text, so it must equal the member's name in
// SheetPart.
RaisedPart hand_hours_negative(const SheetPartRef& part, PartWork work) {
  const bool cutting = work == PartWork::cutting;
  const std::string field = cutting ? "hand_cut_hours" : "hand_bend_hours";
  return part_level(
      error, part_path(part, field), sheet_part(part) + ": " + field + " must be ≥ 0",
      "钣金件" + curly(part.name) + "手填的" + (cutting ? "切割" : "折弯") + "工时不能为负",
      std::string("the ") + (cutting ? "cutting" : "bending") +
          " hours set by hand for sheet part " + curly(part.name) + " can't be negative");
}
// One finding covers three inputs, so it points at the part and leaves open which of them is
// negative.
RaisedPart work_inputs_negative(const SheetPartRef& part) {
  return part_level(
      error, part_path(part), sheet_part(part) + ": cut_m, pierces and bends must be ≥ 0",
      "钣金件" + curly(part.name) + "的切割长度、穿孔和折弯数不能为负",
      "the cut length, pierces and bends of sheet part " + curly(part.name) + " can't be negative");
}

// The same function words purchased and outsourced lines; `line.kind` settles both the noun in the
// texts and the list named in the path.
Raised bought_qty(const ItemRef& item, const BoughtRef& line) {
  return of(
      error, item, bought_suffix(line, "qty"), bought_label(item, line) + ": qty must be > 0",
      zh_kind(line.kind) + curly(line.name) + "的数量必须大于 0",
      "the quantity of " + en_kind(line.kind) + " " + curly(line.name) + " must be more than 0");
}
// Negative only: a cost of exactly 0 goes to bought_unit_cost_zero.
Raised bought_unit_cost_negative(const ItemRef& item, const BoughtRef& line) {
  return of(
      error, item, bought_suffix(line, "unit_cost"),
      bought_label(item, line) + ": unit_cost must be ≥ 0",
      zh_kind(line.kind) + curly(line.name) + "的单价不能为负",
      "the unit cost of " + en_kind(line.kind) + " " + curly(line.name) + " can't be negative");
}
// A warning, since something supplied free of charge is possible but a price not yet filled in
// looks the same.
Raised bought_unit_cost_zero(const ItemRef& item, const BoughtRef& line) {
  return of(warning, item, bought_suffix(line, "unit_cost"),
            bought_label(item, line) + ": unit_cost is 0",
            zh_kind(line.kind) + curly(line.name) + "的单价为 0",
            en_kind(line.kind) + " " + curly(line.name) + " has a unit cost of 0");
}

// Turns a finding made without its item into a full one. For item 0 named Bracket, the path
// "processes.1.hours" becomes "draft.items.0.processes.1.hours" and the agent text gets items[0]
// "Bracket" in front. The reader texts stay as they are, since the item's name travels in its own
// field. `raised` is only read, so one finding can be completed for several items.
Raised of_item(const RaisedPart& raised, const ItemRef& item) {
  const PartIssue& part = raised.issue;
  std::string path = item_path(item);
  // Adds the dot here, which is why the paths in a RaisedPart must start without one. With no path
  // the item's own remains.
  if (part.path) path += "." + *part.path;
  return {raised.severity, Issue{item_label(item) + " " + part.agent, item.index, item.name,
                                 part.zh, part.en, std::move(path)}};
}

}  // namespace issues
}  // namespace corvane
