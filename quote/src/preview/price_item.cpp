/*
 * Prices one quotation item: checks its fields, costs its sheet parts, process lines and bought
 * goods, then rolls these up into a unit price, order totals, an uncertain share and a risk level.
 * ItemPricer holds the working state, and each step adds cost lines or issues to the one
 * PricedItem that run() hands back. The steps depend on their order: the roll-up sums the part and
 * process lines already stored, the uncertain share needs the subtotal, and the risk needs both
 * that share and the warnings raised so far. PricingContext derives the factors, look-up tables
 * and the cutting and bending processes once, so that many items can share them.
 */
#include "preview/price_item.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "preview/formula.hpp"
#include "preview/library_match.hpp"
#include "preview/numbers.hpp"
#include "lib/text.hpp"
#include "preview/text_forms.hpp"

namespace corvane {
namespace {

// The prefix must end with its own dot: "pricing.processes.", 3 and "setup_h" give
// "pricing.processes.3.setup_h".
std::string path_of(std::string_view prefix, std::size_t index, std::string_view field) {
  return std::string(prefix) + std::to_string(index) + "." + std::string(field);
}

// The name ends the formula path of a level figure, so it has to name the same field that
// level_value reads.
const char* level_name(Complexity c) {
  switch (c) {
    case Complexity::simple:
      return "simple";
    case Complexity::complex:
      return "complex";
    case Complexity::normal:
      break;
  }
  return "normal";
}

// A process without levels counts as 0 per unit, so an amount priced by it yields no hours apart
// from setup.
double level_value(const ProcessStd& std, Complexity c) {
  if (!std.levels) return 0;
  switch (c) {
    case Complexity::simple:
      return std.levels->simple;
    case Complexity::complex:
      return std.levels->complex;
    case Complexity::normal:
      break;
  }
  return std.levels->normal;
}

// "high", "medium" or "low" after trimming and lower-casing; anything else is no level.
std::optional<Level> level_of(std::string_view text) {
  // "none" is not accepted here, although Level has such a value: callers treat an empty result as
  // a level that was not given or not understood.
  const std::string t = to_lower(trim(text));
  if (t == "high") return Level::high;
  if (t == "medium") return Level::medium;
  if (t == "low") return Level::low;
  return std::nullopt;
}

// Decides whether the pricer computes cutting or bending for a part. A part given by weight gets
// neither, and a missing, zero, negative or NaN amount means no work.
bool needs_work(const SheetPart& part, const std::optional<double>& amount) {
  return !part.weight_kg && part.qty > 0 && amount && *amount > 0;
}

// The stem "estimat" matches "Estimated" as well as "estimation"; the basis is lower-cased for it
// because the stem is compared in lower case.
bool is_estimated(const Bought& b) {
  return b.assumed || contains(b.basis, "估") || contains(to_lower(b.basis), "estimat");
}

// One item's working state: the issues it raised and the figures it has priced so far.
class ItemPricer {
 public:
  // Context and item are held by reference and must outlive the pricer. The prefix for item 2 is
  // "draft.items.2.", which starts the path of each of the item's own figures in a formula.
  ItemPricer(const PricingContext& context, const Item& item, std::uint32_t index)
      : c_(context), p_(context.pricing), item_(item), ref_{index, item.name},
        prefix_("draft.items." + std::to_string(index) + ".") {}

  // Runs once per object, since the result is moved out at the end.
  PricedItem run() {
    check_item();
    for (std::size_t j = 0; j < item_.sheet_parts.size(); ++j) price_part(j);
    for (std::size_t k = 0, path_k = 0; k < item_.processes.size(); ++k) {
      // Lines marked computed are worked out afresh from the parts, so pricing them here would
      // count that work twice. path_k numbers just the remaining lines: with the second of three
      // lines computed, the third has k = 2 but path_k = 1, and formula paths use the latter.
      if (item_.processes[k].computed) continue;
      price_process_line(k, path_k++);
    }
    for (std::size_t j = 0; j < item_.sheet_parts.size(); ++j) check_part_work(j);
    add_computed_lines();
    // Part and process issues wait until here and are then given the item's reference, so they
    // follow the item and material issues and precede those about bought lines.
    for (const RaisedPart& raised : part_issues_) raise(issues::of_item(raised, ref_));
    const double purchased = sum_bought(item_.purchased, BoughtKind::purchased);
    const double outsourced = sum_bought(item_.outsourced, BoughtKind::outsourced);
    roll_up(purchased, outsourced);
    weigh_uncertainty();
    assess_risk();
    return std::move(out_);
  }

 private:
  // The severity alone picks the list. An entry in errors makes the line not ok at the end, and an
  // entry in warnings lifts the risk to at least low.
  void raise(Raised raised) {
    switch (raised.severity) {
      case Severity::error:
        out_.errors.push_back(std::move(raised.issue));
        break;
      case Severity::warning:
        out_.warnings.push_back(std::move(raised.issue));
        break;
      case Severity::note:
        out_.notes.push_back(std::move(raised.issue));
        break;
    }
  }
  void raise_part(RaisedPart raised) { part_issues_.push_back(std::move(raised)); }

  SheetPartRef part_ref(std::size_t j) const {
    const SheetPart& part = item_.sheet_parts[j];
    return {static_cast<std::uint32_t>(j), part.name, part.weight_kg.has_value()};
  }

  // None of these checks stops the pricing, so one pass reports the faults of the item and of its
  // parts together.
  void check_item() {
    if (trim(item_.name).empty()) raise(issues::item_name_empty(ref_));
    if (!finite_positive(item_.quantity)) raise(issues::item_quantity(ref_));
    if (item_.sources.empty()) raise(issues::item_no_sources(ref_));
    // An empty confidence is accepted; only a text that is filled in but is no known level is
    // reported.
    if (!trim(item_.confidence).empty() && !level_of(item_.confidence)) {
      raise(issues::item_confidence(ref_));
    }
    for (std::size_t j = 0; j < item_.risks.size(); ++j) {
      const Risk& risk = item_.risks[j];
      if (!level_of(risk.level) || trim(risk.note).empty()) {
        raise(issues::item_risk(ref_, static_cast<std::uint32_t>(j)));
      }
    }
    if (auto parts = item_material_mismatch(c_.price_list, item_.material, item_.sheet_parts)) {
      raise(issues::item_material_mismatch(ref_, item_.material, *parts));
    }
  }

  // Adds one PartCost, or raises an issue and adds none, in which case the part gives no material
  // cost. The price is settled before the weight, so a part with both wrong reports the price.
  void price_part(std::size_t j) {
    const SheetPart& part = item_.sheet_parts[j];
    const SheetPartRef ref = part_ref(j);
    if (!finite_positive(part.qty)) return raise(issues::part_qty(ref_, ref));

    const auto found = c_.price_list.find(part.material);
    double price_per_kg = 0;
    // A price on the part wins over the price list, and with it a material that the list does not
    // know can still be priced.
    if (part.price_per_kg) {
      if (!finite_positive(*part.price_per_kg)) return raise(issues::part_price_per_kg(ref_, ref));
      price_per_kg = *part.price_per_kg;
    } else if (found) {
      const Material& m = p_.materials[*found];
      if (!finite_positive(m.price_per_kg)) {
        return raise(issues::material_price(ref_, ref, static_cast<std::uint32_t>(*found), m.grade));
      }
      price_per_kg = m.price_per_kg;
    } else {
      std::vector<std::string> grades;
      for (const Material& m : p_.materials) grades.push_back(m.grade);
      return raise(issues::unknown_material(ref_, ref, part.material, grades));
    }

    double unit_weight = 0;
    if (part.weight_kg) {
      if (!finite_positive(*part.weight_kg)) return raise(issues::part_weight(ref_, ref));
      unit_weight = *part.weight_kg;
    } else {
      if (!finite_positive(part.thickness_mm) || !finite_positive(part.length_mm) ||
          !finite_positive(part.width_mm)) {
        return raise(issues::part_blank_sizes(ref_, ref));
      }
      // The part's own density comes first, then the price list's. A part that brings its own
      // price but has an unlisted material must therefore give a density or a weight.
      const std::optional<double> density =
          part.density ? part.density
                       : (found ? std::optional<double>(p_.materials[*found].density) : std::nullopt);
      if (!density || !finite_positive(*density)) return raise(issues::part_density(ref_, ref));
      // Density in g/cm³ times mm³ needs the factor 10^-6 to give kg: 7.85 × 2 × 1000 × 500 ×
      // 0.000001 = 7.85 kg.
      unit_weight = *density * part.thickness_mm * part.length_mm * part.width_mm * 0.000001;
    }

    if (part.thickness_mm > 30) raise(issues::part_unusual_thickness(ref_, ref, part.thickness_mm));
    if (!part.weight_kg) {
      // Longer is compared with longer and shorter with shorter, so a blank may be turned: 1200 ×
      // 2400 fits a 2500 × 1250 sheet. A blank that is too large is reported and still priced.
      const double longer = std::max(part.length_mm, part.width_mm);
      const double shorter = std::min(part.length_mm, part.width_mm);
      if (longer > std::max(c_.sheet_w, c_.sheet_l) || shorter > std::min(c_.sheet_w, c_.sheet_l)) {
        raise(issues::part_blank_too_large(ref_, ref, part.length_mm, part.width_mm,
                                           p_.stock_sheet_mm[0], p_.stock_sheet_mm[1]));
      }
    }

    PartCost cost;
    cost.part = static_cast<std::uint32_t>(j);
    cost.name = part.name;
    // The listed grade replaces the part's wording, so parts that name one material by different
    // aliases share a stock line in the purchasing list.
    cost.material = found ? p_.materials[*found].grade : part.material;
    cost.thickness_mm = part.thickness_mm;
    cost.length_mm = part.length_mm;
    cost.width_mm = part.width_mm;
    cost.qty = part.qty;
    cost.unit_weight_kg = unit_weight;
    cost.weight_kg = unit_weight * part.qty;
    cost.price_per_kg = price_per_kg;
    // The loss factor raises the cost but not the stored weight: 10 kg at 5 per kg with 4% loss
    // costs 52, and weight_kg stays 10.
    cost.cost = price_per_kg * cost.weight_kg * c_.loss_factor;
    cost.basis = part.basis;
    cost.assumed = part.assumed;
    out_.line.parts.push_back(std::move(cost));
  }

  bool some_part_needs(PartWork work) const {
    return std::any_of(item_.sheet_parts.begin(), item_.sheet_parts.end(), [&](const SheetPart& p) {
      return needs_work(p, work == PartWork::cutting ? p.cut_m : p.bends);
    });
  }

  // Setup hours of an order line are spread over the item's quantity.
  void add_setup(const ProcessStd& std, std::size_t std_index, double& hours, Formula& f) const {
    // Costs are per piece, so 0.5 h of setup for 10 pieces adds 0.05 h. The negated comparisons
    // also turn away NaN, and a quantity of 0 never becomes a divisor.
    if (!std.setup_h || !(*std.setup_h > 0) || !(item_.quantity > 0)) return;
    hours += *std.setup_h / item_.quantity;
    f.text(" + ")
        .number(*std.setup_h, path_of("pricing.processes.", std_index, "setup_h"))
        .text(" h ÷ ")
        .number(item_.quantity, prefix_ + "quantity");
  }

  // The library process's own rate, else the labour rate.
  double rate_of(const std::optional<std::uint32_t>& std) const {
    // A rate of 0 in the library is a rate too; the labour rate steps in only where none is given
    // or the line matched no process.
    if (std && p_.processes[*std].rate) return *p_.processes[*std].rate;
    return p_.labor_rate;
  }

  // Hand hours replace the computed ones in the cost, while the formula and computed_hours keep
  // the computed figure, so both can be shown. pc.std must be set beforehand because the rate
  // depends on it.
  void add_cost(ProcessCost pc, double computed_hours, std::optional<double> hand, Formula f) {
    pc.computed_hours = computed_hours;
    pc.hand = hand.has_value();
    pc.hours = hand ? *hand : computed_hours;
    pc.rate = rate_of(pc.std);
    pc.cost = pc.hours * c_.hours_factor * pc.rate;
    pc.formula_segments = std::move(f).finish(computed_hours);
    pc.formula = formula_text(pc.formula_segments);
    out_.line.processes.push_back(std::move(pc));
  }

  // A line has two ways to its hours: an amount times the library's level, or the hours as
  // written. An early return leaves the line out of the costs, whereas an issue raised without
  // return lets it be priced.
  void price_process_line(std::size_t k, std::size_t path_k) {
    const Process& line = item_.processes[k];
    const ProcessLineRef ref{static_cast<std::uint32_t>(path_k), static_cast<std::uint32_t>(k),
                             line.process};
    const auto std_index = c_.process_library.find(line.process);
    // An unknown process is reported but still priced by its written hours at the labour rate.
    if (!std_index) raise_part(issues::process_not_in_library(ref));
    const ProcessStd* std = std_index ? &p_.processes[*std_index] : nullptr;
    const bool by_amount = std && line.amount &&
                           (std->method == Method::length || std->method == Method::area ||
                            std->method == Method::count);

    double hours = 0;
    Formula f;
    if (!by_amount) {
      if (!finite_not_negative(line.hours)) return raise_part(issues::process_hours_negative(ref));
      if (line.amount) {
        // An amount that the process cannot use is harmless beside written hours, which are then
        // charged. Without such hours the line would silently cost nothing, so it is reported and
        // dropped.
        if (line.hours > 0) {
          raise_part(issues::process_amount_ignored(ref));
        } else {
          return raise_part(issues::process_amount_not_priced(ref));
        }
      }
      hours = line.hours;
    } else {
      const double amount = *line.amount;
      if (!finite_not_negative(amount)) return raise_part(issues::process_amount_negative(ref));
      const double level = level_value(*std, line.level);
      const std::string amount_path = prefix_ + "processes." + std::to_string(path_k) + ".amount";
      const std::string level_path = path_of("pricing.processes.", *std_index, "levels.") +
                                     level_name(line.level);
      f.number(amount, amount_path);
      if (std->method == Method::length) {
        hours = amount * level;
        f.text(" m × ").number(level, level_path).text(" h/m");
      } else if (std->method == Method::area) {
        hours = amount * level;
        f.text(" m² × ").number(level, level_path).text(" h/m²");
      } else {
        // Levels of counted work are minutes each, so 30 pieces at 2 min are 30 × 2 / 60 = 1 h.
        // For length and area the level is already in hours per unit.
        hours = amount * level / 60;
        f.text(" × ").number(level, level_path).text(" min");
      }
      add_setup(*std, *std_index, hours, f);
    }

    // std_index is tested first because two empty optionals compare equal: an unknown process in a
    // library without a cutting process would otherwise pass for cutting. The written line is kept
    // and priced beside the computed ones.
    if (std_index && std_index == c_.cutting_process && some_part_needs(PartWork::cutting)) {
      raise_part(issues::process_already_computed(ref, std->name, PartWork::cutting));
    }
    if (std_index && std_index == c_.bending_process && some_part_needs(PartWork::bending)) {
      raise_part(issues::process_already_computed(ref, std->name, PartWork::bending));
    }

    std::optional<double> hand;
    if (line.hand_hours) {
      // Hand hours override only hours computed from an amount; a line priced by its written hours
      // has nothing to override.
      if (!by_amount) {
        raise_part(issues::process_hand_hours_ignored(ref));
      } else if (!finite_not_negative(*line.hand_hours)) {
        return raise_part(issues::process_hand_hours_negative(ref));
      } else {
        hand = line.hand_hours;
      }
    }

    ProcessCost pc;
    pc.name = line.process;
    pc.line = static_cast<std::uint32_t>(k);
    if (std_index) pc.std = static_cast<std::uint32_t>(*std_index);
    pc.assumed = line.assumed;
    add_cost(std::move(pc), hours, hand, std::move(f));
  }

  // Reports only and changes no figure. The computed lines apply their own tests to the same
  // inputs, so a bad value is named here and left out there.
  void check_part_work(std::size_t j) {
    const SheetPart& part = item_.sheet_parts[j];
    const SheetPartRef ref = part_ref(j);
    // An absent value is not bad, while a negative, infinite or NaN one is.
    const auto bad = [](const std::optional<double>& v) { return v && !finite_not_negative(*v); };
    if (bad(part.hand_cut_hours)) raise_part(issues::hand_hours_negative(ref, PartWork::cutting));
    if (bad(part.hand_bend_hours)) raise_part(issues::hand_hours_negative(ref, PartWork::bending));
    // By-weight parts get no computed work, so giving any cutting or bending input is reported,
    // whatever its value.
    if (part.weight_kg) {
      if (part.cut_m || part.pierces || part.bends) raise_part(issues::by_weight_ignores_work(ref));
    } else if (bad(part.cut_m) || bad(part.pierces) || bad(part.bends)) {
      raise_part(issues::work_inputs_negative(ref));
    }
  }

  // The part's quantity and the setup hours, then the cost with the part's hand hours.
  void add_part_line(std::size_t j, std::size_t std_index, double hours, Formula f,
                     const std::optional<double>& hand_input, std::optional<std::size_t> cut_row) {
    const SheetPart& part = item_.sheet_parts[j];
    const ProcessStd& std = p_.processes[std_index];
    // Quantity comes before setup, which is thus charged once per line and not per part: 0.05 h ×
    // 4 plus 0.02 h of setup is 0.22 h. A quantity of 1 is left out of the formula, where it would
    // say nothing.
    if (part.qty != 1) {
      hours *= part.qty;
      f.times(part.qty, prefix_ + "sheet_parts." + std::to_string(j) + ".qty");
    }
    add_setup(std, std_index, hours, f);
    std::optional<double> hand;
    // Hand hours stand for the whole line, with quantity and setup included, and are not
    // multiplied. An unusable value falls back to the computed hours.
    if (hand_input && finite_not_negative(*hand_input)) hand = hand_input;

    ProcessCost pc;
    pc.name = std.name + " · " + part.name;
    pc.computed = true;
    pc.assumed = part.assumed;
    pc.part = static_cast<std::uint32_t>(j);
    pc.std = static_cast<std::uint32_t>(std_index);
    if (cut_row) pc.cut_row = static_cast<std::uint32_t>(*cut_row);
    add_cost(std::move(pc), hours, hand, std::move(f));
  }

  // A missing library process is reported once per item, however many parts need it. The cutting
  // lines of all parts come before the bending lines, and both follow the written lines.
  void add_computed_lines() {
    if (!c_.cutting_process && some_part_needs(PartWork::cutting)) {
      raise_part(issues::no_cutting_process());
    }
    if (!c_.bending_process && some_part_needs(PartWork::bending)) {
      raise_part(issues::no_bending_process());
    }
    if (c_.cutting_process) {
      for (std::size_t j = 0; j < item_.sheet_parts.size(); ++j) {
        if (needs_work(item_.sheet_parts[j], item_.sheet_parts[j].cut_m)) add_cutting_line(j);
      }
    }
    if (c_.bending_process) {
      for (std::size_t j = 0; j < item_.sheet_parts.size(); ++j) {
        if (needs_work(item_.sheet_parts[j], item_.sheet_parts[j].bends)) add_bending_line(j);
      }
    }
  }

  void add_cutting_line(std::size_t j) {
    const SheetPart& part = item_.sheet_parts[j];
    const SheetPartRef ref = part_ref(j);
    const auto found = c_.price_list.find(part.material);
    // The category may follow from the material text alone, so a part missing from the price list
    // can still be cut if its text implies one.
    const auto category = cutting_category(p_.materials, found, part.material);
    if (!category) return raise_part(issues::no_cutting_category(ref, part.material));
    const auto row_index = c_.cutting_table.find(*category, part.thickness_mm);
    // A speed of 0 or NaN counts as no speed, which keeps the division below from giving infinite
    // hours.
    if (!row_index || !(p_.cutting[*row_index].speed_m_min > 0)) {
      return raise_part(issues::no_cutting_speed(ref, *category, part.thickness_mm));
    }
    const CutRow& row = p_.cutting[*row_index];
    const std::string part_path = prefix_ + "sheet_parts." + std::to_string(j) + ".";
    const double pierces = part.pierces && *part.pierces > 0 ? *part.pierces : 0;
    // Metres over metres per minute give minutes: 12 m at 4 m/min is 3 min, or 0.05 h. Ten pierces
    // of 1.8 s add 18 / 3600 = 0.005 h.
    double hours = *part.cut_m / row.speed_m_min / 60;
    Formula f;
    f.number(*part.cut_m, part_path + "cut_m")
        .text(" m ÷ ")
        .number(row.speed_m_min, path_of("pricing.cutting.", *row_index, "speed_m_min"))
        .text(" m/min");
    if (pierces > 0) {
      hours += pierces * row.pierce_s / 3600;
      f.text(" + ")
          .number(pierces, part_path + "pierces")
          .text(" × ")
          .number(row.pierce_s, path_of("pricing.cutting.", *row_index, "pierce_s"))
          .text(" s");
    }
    add_part_line(j, *c_.cutting_process, hours, std::move(f), part.hand_cut_hours, row_index);
  }

  void add_bending_line(std::size_t j) {
    const SheetPart& part = item_.sheet_parts[j];
    const std::size_t std_index = *c_.bending_process;
    const double level = level_value(p_.processes[std_index], part.bend_level);
    // Bend levels are minutes per bend: 6 bends at 0.5 min are 0.05 h for one part.
    const double hours = *part.bends * level / 60;
    Formula f;
    f.number(*part.bends, prefix_ + "sheet_parts." + std::to_string(j) + ".bends")
        .text(" × ")
        .number(level, path_of("pricing.processes.", std_index, "levels.") +
                           level_name(part.bend_level))
        .text(" min");
    add_part_line(j, std_index, hours, std::move(f), part.hand_bend_hours, std::nullopt);
  }

  // An unusable line is reported and left out, so one bad figure does not turn the whole sum into
  // NaN. A unit cost of 0 is reported as well, but the line counts.
  double sum_bought(const std::vector<Bought>& lines, BoughtKind kind) {
    double sum = 0;
    for (std::size_t m = 0; m < lines.size(); ++m) {
      const Bought& b = lines[m];
      const BoughtRef ref{kind, static_cast<std::uint32_t>(m), b.name};
      if (!finite_positive(b.qty)) {
        raise(issues::bought_qty(ref_, ref));
        continue;
      }
      if (!finite_not_negative(b.unit_cost)) {
        raise(issues::bought_unit_cost_negative(ref_, ref));
        continue;
      }
      if (b.unit_cost == 0) raise(issues::bought_unit_cost_zero(ref_, ref));
      sum += b.qty * b.unit_cost;
    }
    return sum;
  }

  // Expects the part and process lines to be complete and the cost fields to start at zero, since
  // it adds to them. Overhead is charged on labour alone, while logistics and packaging are both
  // taken from the subtotal and not from each other.
  void roll_up(double purchased, double outsourced) {
    Line& l = out_.line;
    for (const PartCost& part : l.parts) l.material_cost += part.cost;
    for (const ProcessCost& pc : l.processes) {
      l.evaluated_hours += pc.hours;
      l.labor_cost += pc.cost;
    }
    if (l.evaluated_hours == 0 && !l.parts.empty()) raise(issues::item_no_process_hours(ref_));
    l.overhead_cost = l.labor_cost * p_.overhead_rate;
    l.purchased_cost = purchased * c_.purchased_factor;
    l.outsourced_cost = outsourced * c_.outsourced_factor;
    l.subtotal =
        l.material_cost + l.labor_cost + l.overhead_cost + l.purchased_cost + l.outsourced_cost;
    l.logistics_cost = p_.logistics_rate * l.subtotal;
    l.packaging_cost = p_.packaging_rate * l.subtotal;
    l.production_cost = l.subtotal + l.packaging_cost + l.logistics_cost;
    // The negated test also catches a subtotal that is NaN.
    if (!(l.subtotal > 0)) raise(issues::item_no_costs(ref_));

    // The margin is a share of the price, not a surcharge on cost: cost 75 with margin 0.25 gives
    // 75 / 0.75 = 100. A margin of 1 makes the divisor 0, which divide answers without undefined
    // behaviour.
    double price = round2(divide(l.production_cost, c_.margin_divisor));
    if (c_.min_price > 0 && price < c_.min_price) {
      price = c_.min_price;
      l.raised_to_minimum = true;
    }
    l.computed_price = price;
    l.manual_price = item_.price_excl_tax.has_value();
    // A hand price replaces the computed one and may lie below the minimum price. If it is
    // unusable, the issue is raised and the computed price stays in force, though manual_price is
    // still set.
    if (item_.price_excl_tax) {
      if (!finite_positive(*item_.price_excl_tax)) {
        raise(issues::item_hand_price(ref_));
      } else {
        price = round2(*item_.price_excl_tax);
        const double margin = divide(price - l.production_cost, price);
        // Price 100 against cost 95 leaves a margin of 0.05 and is reported as thin. A price below
        // cost gets only the below-cost issue, not both.
        if (price >= l.production_cost && margin < 0.1) {
          raise(issues::item_thin_margin(ref_, price, margin));
        }
        if (price < l.production_cost) raise(issues::item_below_cost(ref_, price, l.production_cost));
      }
    }
    l.price_excl_tax = price;
    l.price_incl_tax = round2(price * c_.vat_factor);
    l.hours = l.evaluated_hours * c_.hours_factor;
    l.gross_profit = price - l.production_cost;
    const double q = item_.quantity > 0 ? item_.quantity : 0;
    l.total_excl_tax = round2(price * q);
    // The tax-inclusive total builds on the unit price already rounded to the cent, so it agrees
    // with the price shown: 0.33 with 13% tax becomes 0.37, and 100 pieces come to 37.00, not
    // 37.29.
    l.total_incl_tax = round2(q * l.price_incl_tax);
  }

  // Sums the cost of assumed or estimated lines with the same factors as the subtotal, so that the
  // two can be divided. Labour carries its overhead along, and the names are collected in the
  // order parts, processes, purchased, outsourced.
  void weigh_uncertainty() {
    Line& l = out_.line;
    double uncertain = 0;
    for (const PartCost& part : l.parts) {
      if (!part.assumed) continue;
      uncertain += part.cost;
      l.assumed.push_back(part.name);
    }
    for (const ProcessCost& pc : l.processes) {
      if (!pc.assumed) continue;
      uncertain += c_.overhead_factor * pc.cost;
      l.assumed.push_back(pc.name);
    }
    const auto add_bought = [&](const std::vector<Bought>& lines, double factor) {
      for (const Bought& b : lines) {
        if (!is_estimated(b) || !finite_positive(b.qty)) continue;
        // NaN is tested by itself because std::max would pass it through as the first argument. A
        // negative cost counts as 0 and cannot lower the uncertain sum.
        const double unit_cost = std::isnan(b.unit_cost) ? 0 : std::max(b.unit_cost, 0.0);
        uncertain += factor * b.qty * unit_cost;
        l.assumed.push_back(b.name);
      }
    };
    add_bought(item_.purchased, c_.purchased_factor);
    add_bought(item_.outsourced, c_.outsourced_factor);
    l.uncertain_cost = uncertain;
    if (!(l.subtotal > 0)) {
      l.uncertain_share = 0;
    } else {
      const double share = uncertain / l.subtotal;
      // A share that cannot be worked out counts as wholly uncertain, the cautious reading. Values
      // above 1 are cut to 1.
      l.uncertain_share = std::isnan(share) ? 1 : std::min(share, 1.0);
    }
  }

  void assess_risk() {
    Line& l = out_.line;
    Level risk = Level::none;
    // The risk can only rise, so the order of the sources does not matter. This relies on Level
    // being declared in ascending order from none to high.
    const auto raise_to = [&](Level level) { risk = std::max(risk, level); };
    if (auto confidence = level_of(item_.confidence)) {
      // Confidence runs opposite to risk: low confidence means high risk, and high confidence adds
      // none.
      if (*confidence == Level::medium) raise_to(Level::medium);
      if (*confidence == Level::low) raise_to(Level::high);
    }
    for (const Risk& r : item_.risks) {
      if (auto level = level_of(r.level)) raise_to(*level);
    }
    // With a subtotal of 200, an uncertain cost of 30 is a share of 0.15 and gives medium; 80 is
    // 0.4 and gives high.
    if (l.uncertain_share >= 0.4) {
      raise_to(Level::high);
    } else if (l.uncertain_share >= 0.15) {
      raise_to(Level::medium);
    } else if (l.uncertain_share > 0) {
      raise_to(Level::low);
    }
    if (!out_.warnings.empty()) raise_to(Level::low);
    l.risk = risk;
    l.warnings = out_.warnings;
    if (risk >= Level::medium && item_.confirm.empty()) {
      raise(issues::item_confirm_missing(ref_, fixed_decimals(l.uncertain_share * 100, 0),
                                         risk == Level::high));
    }
    // Set last, so that an error raised by any earlier step, the confirmation check included,
    // counts.
    l.ok = out_.errors.empty();
  }

  const PricingContext& c_;
  const Pricing& p_;
  const Item& item_;
  const ItemRef ref_;
  const std::string prefix_;  // "draft.items.<i>."
  std::vector<RaisedPart> part_issues_;
  PricedItem out_;
};

// One NaN side of the stock sheet takes the other side's value. If both are NaN they stay so, and
// the size check, whose comparisons are then false, reports nothing.
double other_if_nan(double value, double other) { return std::isnan(value) ? other : value; }

}  // namespace

// The price list keeps a reference to p.materials, so the pricing must outlive the context.
// Changing the pricing afterwards would leave the derived factors and keys stale.
PricingContext::PricingContext(const Pricing& p)
    : pricing(p),
      price_list(p.materials),
      cutting_table(p.cutting),
      process_library(p.processes),
      overhead_factor(1 + p.overhead_rate),
      vat_factor(1 + p.vat_rate),
      margin_divisor(1 - p.gross_margin),
      purchased_factor(1 + p.purchased_markup),
      outsourced_factor(1 + p.outsourced_markup),
      hours_factor(1 + p.labor_redundancy),
      loss_factor(1 + p.material_loss),
      min_price(round2(p.min_unit_price)),
      sheet_w(other_if_nan(p.stock_sheet_mm[0], p.stock_sheet_mm[1])),
      sheet_l(other_if_nan(p.stock_sheet_mm[1], p.stock_sheet_mm[0])),
      cutting_process(first_process_with(p.processes, Method::cut)),
      bending_process(first_process_with(p.processes, Method::bend)) {}

// A fresh pricer for each call means no state passes from one item to the next; the index serves
// only for references and paths.
PricedItem price_item(const PricingContext& context, const Item& item, std::uint32_t index) {
  return ItemPricer(context, item, index).run();
}

}  // namespace corvane

namespace corvane {

// The documents and the workbook mark and colour lines by the same rules as pricing.
bool bought_is_estimated(const Bought& line) { return is_estimated(line); }
std::optional<Level> risk_level_of(std::string_view text) { return level_of(text); }

}  // namespace corvane
