// The records the engine reads (Doc with its Draft and Pricing) and writes (Quote and its
// parts). Plain values: a Quote holds its own copies of everything it quotes. Member order is
// the declared key order of the JSON form (see record_fields.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The JSON reader casts a name's index in EnumNames to the enumerator. Reordering or inserting
// here without the same change there would silently read names as other values.
enum class Complexity { simple, normal, complex };
enum class Method { cut, bend, length, area, count, estimate };
enum class Level { none, low, medium, high };

// ---- Input records ----

struct Customer {
  std::string company, contact, phone, email, address;
};

struct Requirement {
  std::string topic, detail, source;
};

struct Source {
  std::string file, content;
};

// The level is plain text, so an unexpected word still reads; issues::item_risk holds the
// complaint that asks for high, medium or low and a note.
struct Risk {
  std::string level, note;
};

// A part is described either by its blank sizes or by its weight. The plain numbers start at 0,
// which can't be told from a given 0; the optionals keep "not given" apart from 0.
struct SheetPart {
  std::string name;
  std::string material;
  double thickness_mm = 0;
  double length_mm = 0;
  double width_mm = 0;
  double qty = 0;
  // The alternative to the three blank sizes: issues::part_blank_sizes asks for one or the other.
  std::optional<double> weight_kg;
  // Together with density it lets a part use a material that the price list lacks, as
  // issues::unknown_material explains.
  std::optional<double> price_per_kg;
  std::optional<double> density;
  std::string basis;
  bool assumed = false;
  // This and the next two are the work inputs for cutting and bending. For stock given by weight
  // they are ignored, with the warning by_weight_ignores_work.
  std::optional<double> cut_m;
  std::optional<double> pierces;
  std::optional<double> bends;
  Complexity bend_level = Complexity::normal;
  // Absent means not set by hand, which differs from a given 0. The message in
  // issues::hand_hours_negative requires at least 0.
  std::optional<double> hand_cut_hours;
  std::optional<double> hand_bend_hours;
};

// One process line of an item. Its figure is either `hours` or, for processes measured by length,
// area or count, an `amount`.
struct Process {
  std::string process;
  double hours = 0;
  std::string basis;
  bool assumed = false;
  std::optional<double> amount;
  Complexity level = Complexity::normal;
  bool computed = false;
  std::optional<double> hand_hours;
};

// Serves both Item::purchased and Item::outsourced, so a field added here appears in both lists.
struct Bought {
  std::string name;
  std::string spec;
  double qty = 0;
  std::string unit;
  // A cost of 0 has its own warning text and a negative one an error text, while qty has to be
  // above 0.
  double unit_cost = 0;
  std::string basis;
  bool assumed = false;
};

struct Item {
  std::string name;
  std::string drawing_no;
  std::string spec;
  std::string material;
  std::string finish;
  double quantity = 0;
  std::string unit;
  std::string lead_time;
  std::string remarks;
  std::vector<std::string> sources;
  std::vector<SheetPart> sheet_parts;
  std::vector<Process> processes;
  std::vector<Bought> purchased;
  std::vector<Bought> outsourced;
  // Free text when read; issues::item_confidence names the accepted words as high, medium and low.
  std::string confidence;
  std::vector<Risk> risks;
  std::vector<std::string> confirm;
  // The unit price set by hand. Absent leaves the item without one, while 0 is a given price that
  // the text of issues::item_hand_price rules out.
  std::optional<double> price_excl_tax;
};

// Used by the draft, the pricing and the quote alike, so a new term needs a place in all three.
struct Terms {
  std::string lead_time, delivery, payment, invoice, packaging, warranty;
  std::vector<std::string> notes;
};

struct Draft {
  Customer customer;
  std::string project;
  std::string inquiry_ref;
  std::string inquiry_date;
  std::string summary;
  std::vector<Requirement> requirements;
  std::vector<Item> items;
  std::vector<std::string> assumptions;
  std::vector<std::string> questions;
  std::vector<std::string> client_notes;
  Terms terms;
  std::vector<Source> sources;
};

struct Supplier {
  std::string business, name, name_en, address, contact, phone, email, website, tax_id, bank,
      bank_account, logo;
};

// Density is in g/cm³, the unit the issue texts ask for. An alias list lets one grade go by
// several names.
struct Material {
  std::string grade;
  std::vector<std::string> aliases;
  double density = 0;
  double price_per_kg = 0;
  // Links the material to the cutting table, whose rows carry a category of their own; without one
  // a part with a cut length can't be looked up there.
  std::string category;
};

// One figure for each Complexity enumerator, under the same names.
struct Levels {
  double simple = 0, normal = 0, complex = 0;
};

struct ProcessStd {
  std::string name;
  std::vector<std::string> aliases;
  // Not marked required: a library entry without a method is priced as entered.
  Method method = Method::estimate;
  // Absent is different from three zeros, so test the optional before using the figures.
  std::optional<Levels> levels;
  std::optional<double> setup_h;
  std::optional<double> rate;
  std::string note;
};

struct CutRow {
  std::string category;
  double thickness_mm = 0;
  double speed_m_min = 0;
  double pierce_s = 0;
  std::string note;
};

// The initial values here are zeros, not the built-in pricing. Code that needs real rates has to
// start from builtin_pricing(), as the JSON reader does.
struct Pricing {
  Supplier supplier;
  std::string number_prefix;
  std::int32_t utc_offset_hours = 0;
  // Unsigned, so a negative number already fails on reading; issues::validity_too_long gives the
  // upper limit as 3650.
  std::uint32_t validity_days = 0;
  std::vector<Material> materials;
  double material_loss = 0;
  double labor_rate = 0;
  double labor_redundancy = 0;
  double overhead_rate = 0;
  double purchased_markup = 0;
  double outsourced_markup = 0;
  double packaging_rate = 0;
  double logistics_rate = 0;
  // A fraction, not a percentage: 0.25 stands for 25%. The issue texts give the allowed range as 0
  // up to but not including 1, and the same for vat_rate.
  double gross_margin = 0;
  double min_unit_price = 0;
  double vat_rate = 0;
  // The braces zero both numbers, which a plain std::array<double, 2> member would leave unset.
  // JSON has to give exactly two.
  std::array<double, 2> stock_sheet_mm{};
  Terms terms;
  std::vector<ProcessStd> processes;
  std::vector<CutRow> cutting;
};

// The engine's input. A document read without `pricing` carries the built-in pricing, and a
// given `pricing` is laid over it key by key.
struct Doc {
  Draft draft;
  Pricing pricing;
};

// ---- Output records ----

struct Issue {
  // One finding in three wordings: `agent` speaks in field names and indices, `zh` and `en` in the
  // words of a reader.
  std::string agent;
  // Zero-based index of the item; absent for a finding about the quotation as a whole, where
  // `name` is empty too.
  std::optional<std::uint32_t> item;
  std::string name;
  std::string zh;
  std::string en;
  std::optional<std::string> path;
};

struct PartCost {
  std::uint32_t part = 0;
  std::string name;
  std::string material;
  double thickness_mm = 0;
  double length_mm = 0;
  double width_mm = 0;
  double qty = 0;
  double unit_weight_kg = 0;
  double weight_kg = 0;
  double price_per_kg = 0;
  double cost = 0;
  std::string basis;
  bool assumed = false;
};

// A piece of a process cost's formula text, with the input it shows when it shows one; the
// documents annotate figures with these paths. Kept in memory only, never written.
struct FormulaSegment {
  // Connecting text such as " = " carries no path; a number taken from an input does.
  std::string text;
  std::optional<std::string> path;
};

// The optional members tell "none" from index 0, which is a valid position, so test them for
// presence and not for zero.
struct ProcessCost {
  std::string name;
  std::optional<std::uint32_t> line;
  double hours = 0;
  double computed_hours = 0;
  bool hand = false;
  double rate = 0;
  double cost = 0;
  std::string formula;
  bool computed = false;
  bool assumed = false;
  std::optional<std::uint32_t> part;
  std::optional<std::uint32_t> std;
  std::optional<std::uint32_t> cut_row;
  std::vector<FormulaSegment> formula_segments;  // not part of the JSON form
};

// Starts as not ok with zero amounts, so a line left unfinished can't pass for a priced one.
struct Line {
  bool ok = false;
  std::vector<PartCost> parts;
  double material_cost = 0;
  double evaluated_hours = 0;
  double hours = 0;
  double labor_cost = 0;
  double overhead_cost = 0;
  double purchased_cost = 0;
  double outsourced_cost = 0;
  double subtotal = 0;
  double packaging_cost = 0;
  double logistics_cost = 0;
  double production_cost = 0;
  double gross_profit = 0;
  double price_excl_tax = 0;
  double price_incl_tax = 0;
  double total_excl_tax = 0;
  double total_incl_tax = 0;
  double uncertain_cost = 0;
  double uncertain_share = 0;
  std::vector<std::string> assumed;
  std::vector<Issue> warnings;
  Level risk = Level::none;
  double computed_price = 0;
  bool manual_price = false;
  bool raised_to_minimum = false;
  std::vector<ProcessCost> processes;
};

// Repeats the rate fields and materials of Pricing under the same names; a rate added there has to
// be added here as well to reach this record.
struct Rates {
  double material_loss = 0;
  double labor_rate = 0;
  double labor_redundancy = 0;
  double overhead_rate = 0;
  double purchased_markup = 0;
  double outsourced_markup = 0;
  double packaging_rate = 0;
  double logistics_rate = 0;
  double gross_margin = 0;
  double min_unit_price = 0;
  double vat_rate = 0;
  std::vector<Material> materials;
};

struct Totals {
  double cost = 0;
  double excl_tax = 0;
  double tax = 0;
  double incl_tax = 0;
  double gross_profit = 0;
  double uncertain_share = 0;
};

// `sheets` is optional, so a missing sheet count stays distinct from 0 sheets.
struct StockLine {
  std::string material;
  double thickness_mm = 0;
  double net_kg = 0;
  double gross_kg = 0;
  std::optional<std::uint32_t> sheets;
  double cost = 0;
};

struct BoughtLine {
  std::string name;
  std::string spec;
  std::string unit;
  double qty = 0;
  double unit_cost = 0;
  double cost = 0;
};

struct Purchase {
  std::vector<StockLine> stock;
  std::vector<BoughtLine> parts;
  std::vector<BoughtLine> outsourced;
};

// Owns its pricing and draft, so later changes to the Doc don't reach it. `complete` starts false
// and has to be set explicitly.
struct Quote {
  Pricing pricing;
  std::string number;
  std::string date;
  std::string valid_until;
  std::string locale;
  Draft draft;
  Terms terms;
  Supplier supplier;
  Rates rates;
  std::vector<Line> lines;
  Totals totals;
  Purchase purchase;
  std::vector<Issue> warnings;
  bool complete = false;
};

}  // namespace corvane
