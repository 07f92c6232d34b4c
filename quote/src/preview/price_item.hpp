// Checking and pricing of one quoted item: its sheet parts, process lines, computed cutting and
// bending lines and bought lines, rolled up into a priced line with its risk.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/records.hpp"
#include "preview/issues.hpp"
#include "preview/library_match.hpp"

namespace corvane {

// What every item is priced with: the pricing and the factors derived from it once.
struct PricingContext {
  explicit PricingContext(const Pricing& pricing);

  const Pricing& pricing;
  PriceList price_list;
  CuttingTable cutting_table;
  ProcessLibrary process_library;
  double overhead_factor;    // 1 + overhead_rate
  double vat_factor;         // 1 + vat_rate
  double margin_divisor;     // 1 − gross_margin
  double purchased_factor;   // 1 + purchased_markup
  double outsourced_factor;  // 1 + outsourced_markup
  double hours_factor;       // 1 + labor_redundancy
  double loss_factor;        // 1 + material_loss
  double min_price;          // round2(min_unit_price)
  double sheet_w;            // the stock sheet, each side falling back to the other
  double sheet_l;
  std::optional<std::size_t> cutting_process;
  std::optional<std::size_t> bending_process;
};

struct PricedItem {
  Line line;
  // In the order raised; `notes` go after the warnings of all items.
  std::vector<Issue> errors;
  std::vector<Issue> warnings;
  std::vector<Issue> notes;
};

PricedItem price_item(const PricingContext& context, const Item& item, std::uint32_t index);

// A bought line rests on an estimate when it is marked assumed or its basis says so.
bool bought_is_estimated(const Bought& line);
// A confidence or risk level: "high", "medium" or "low" after trimming and lower-casing.
std::optional<Level> risk_level_of(std::string_view text);

}  // namespace corvane
