#pragma once
// The catalogue of every problem that checking and pricing can find. Each issue carries its
// level and three texts: one for the drafting agent (naming JSON fields and indexes the way the
// agent wrote them) and one each in Chinese and English for people.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/records.hpp"

namespace corvane {

enum class Severity { error, warning, note };

struct Raised {
  Severity severity;
  Issue issue;
};

// An issue of a process line or of cutting and bending, collected per item before it is known
// as an item issue; its path is relative to the item.
struct PartIssue {
  std::string agent;
  std::string zh;
  std::string en;
  std::optional<std::string> path;
};

struct RaisedPart {
  Severity severity;
  PartIssue issue;
};

struct ItemRef {
  std::uint32_t index;
  std::string name;  // as written, untrimmed
};

struct SheetPartRef {
  std::uint32_t index;
  std::string name;
  bool by_weight;  // the part gives `weight_kg` instead of a blank
};

struct ProcessLineRef {
  std::uint32_t path_index;  // position among the item's lines that are not computed
  std::uint32_t list_index;  // position in the list as given
  std::string name;          // the line's `process`
};

enum class BoughtKind { purchased, outsourced };

struct BoughtRef {
  BoughtKind kind;
  std::uint32_t index;
  std::string name;
};

enum class PartWork { cutting, bending };

// `items[<i>] "<name>"`.
std::string item_label(const ItemRef& item);

namespace issues {

Raised no_items();
Raised gross_margin_range();
Raised vat_rate_range();
Raised min_unit_price_negative();
Raised validity_too_long();

Raised item_name_empty(const ItemRef& item);
Raised item_quantity(const ItemRef& item);
Raised item_no_sources(const ItemRef& item);
Raised item_confidence(const ItemRef& item);
Raised item_risk(const ItemRef& item, std::uint32_t risk);
Raised item_material_mismatch(const ItemRef& item, std::string_view item_material,
                              const std::vector<std::string>& part_materials);
Raised item_no_process_hours(const ItemRef& item);
Raised item_no_costs(const ItemRef& item);
Raised item_hand_price(const ItemRef& item);
Raised item_thin_margin(const ItemRef& item, double price, double margin);
Raised item_below_cost(const ItemRef& item, double price, double production_cost);
// `share` is the uncertain share × 100 without decimals; `high` picks high over medium risk.
Raised item_confirm_missing(const ItemRef& item, std::string_view share, bool high);

Raised part_qty(const ItemRef& item, const SheetPartRef& part);
Raised part_price_per_kg(const ItemRef& item, const SheetPartRef& part);
Raised material_price(const ItemRef& item, const SheetPartRef& part, std::uint32_t material,
                      std::string_view grade);
Raised unknown_material(const ItemRef& item, const SheetPartRef& part, std::string_view material,
                        const std::vector<std::string>& all_grades);
Raised part_weight(const ItemRef& item, const SheetPartRef& part);
Raised part_blank_sizes(const ItemRef& item, const SheetPartRef& part);
Raised part_density(const ItemRef& item, const SheetPartRef& part);
Raised part_unusual_thickness(const ItemRef& item, const SheetPartRef& part, double thickness);
Raised part_blank_too_large(const ItemRef& item, const SheetPartRef& part, double length,
                            double width, double sheet_w, double sheet_l);

RaisedPart process_not_in_library(const ProcessLineRef& line);
RaisedPart process_hours_negative(const ProcessLineRef& line);
RaisedPart process_amount_ignored(const ProcessLineRef& line);
RaisedPart process_amount_not_priced(const ProcessLineRef& line);
RaisedPart process_amount_negative(const ProcessLineRef& line);
RaisedPart process_already_computed(const ProcessLineRef& line, std::string_view library_process,
                                    PartWork work);
RaisedPart process_hand_hours_ignored(const ProcessLineRef& line);
RaisedPart process_hand_hours_negative(const ProcessLineRef& line);

RaisedPart no_cutting_process();
RaisedPart no_bending_process();
RaisedPart no_cutting_category(const SheetPartRef& part, std::string_view material);
RaisedPart no_cutting_speed(const SheetPartRef& part, std::string_view category, double thickness);
RaisedPart by_weight_ignores_work(const SheetPartRef& part);
RaisedPart hand_hours_negative(const SheetPartRef& part, PartWork work);
RaisedPart work_inputs_negative(const SheetPartRef& part);

Raised bought_qty(const ItemRef& item, const BoughtRef& line);
Raised bought_unit_cost_negative(const ItemRef& item, const BoughtRef& line);
Raised bought_unit_cost_zero(const ItemRef& item, const BoughtRef& line);

// A part-level issue as an issue of its item: the item's path and agent label put in front.
Raised of_item(const RaisedPart& raised, const ItemRef& item);

}  // namespace issues
}  // namespace corvane
