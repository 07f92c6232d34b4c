// The JSON form of every record, written once: its keys in declared order, which keys are
// required on reading and which are left out on writing. The reader and the writer both walk
// these lists, so the two can never disagree.
#pragma once

#include <array>
#include <concepts>
#include <string_view>
#include <type_traits>

#include "lib/records.hpp"

namespace corvane {

// Pairs each record's JSON keys with its members, as overloads of one function template, `fields`,
// that hand the pairs to a visitor `v` one at a time. A pair may carry a Key as a third argument,
// so a visitor has to accept calls with two and with three arguments; the lists themselves neither
// read nor write. The order of the calls is the order of the keys, so moving a line moves its key
// in the written JSON. Beside the lists, the name tables turn an enum value into its text by
// position.
enum class Key {
  plain,         // read when given; always written (an absent optional as null)
  required,      // a read error when absent
  omit_absent,   // an absent optional is left out
  omit_empty,    // an empty text or list is left out
  omit_normal,   // a Complexity of `normal` is left out
  omit_false,    // false is left out
};

// Separates the `fields` overloads: they share one parameter list, so this constraint alone
// decides which of them a record matches. S is deduced as `const T` for a record that is only read
// from and as `T` for one to be filled; stripping the const lets one list serve both. The match is
// exact, so a type derived from T does not satisfy it.
template <class S, class T>
concept RecordOf = std::same_as<std::remove_const_t<S>, T>;

// Lower-case names of the value sets, in declaration order.
template <class E>
struct EnumNames;
// The general EnumNames is declared but not defined, so calling enum_name on an enum without a
// specialization like this one fails to compile.
template <>
struct EnumNames<Complexity> {
  // The size is written out, so a new enumerator needs both a larger size and its name here. With
  // size 4 and still three names the last entry would be an empty text, with no compile error.
  static constexpr std::array<std::string_view, 3> names{"simple", "normal", "complex"};
};
template <>
struct EnumNames<Method> {
  // Found by index: an enumerator of value 3 reads "area". One inserted in the middle of Method
  // but not here would silently shift the text of those after it.
  static constexpr std::array<std::string_view, 6> names{"cut",  "bend",  "length",
                                                         "area", "count", "estimate"};
};
template <>
struct EnumNames<Level> {
  static constexpr std::array<std::string_view, 4> names{"none", "low", "medium", "high"};
};

template <class E>
std::string_view enum_name(E value) {
  // Needs enumerators numbered from 0 without gaps; for Level, value 2 gives "medium". The index
  // is not checked, so a value cast from an unverified integer must not reach this. The returned
  // view points at a string literal and stays valid for the whole run.
  return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// ---- Input records ----

template <class V, RecordOf<Customer> S>
void fields(V& v, S& r) {
  // Key text and member are spelled separately, and the compiler does not compare them. A
  // misspelled key would still survive a round trip, because reading and writing share this line;
  // only another consumer of the JSON would notice.
  v("company", r.company);
  v("contact", r.contact);
  v("phone", r.phone);
  v("email", r.email);
  v("address", r.address);
}

template <class V, RecordOf<Requirement> S>
void fields(V& v, S& r) {
  v("topic", r.topic);
  v("detail", r.detail);
  v("source", r.source);
}

template <class V, RecordOf<Source> S>
void fields(V& v, S& r) {
  v("file", r.file);
  v("content", r.content);
}

template <class V, RecordOf<Risk> S>
void fields(V& v, S& r) {
  v("level", r.level);
  v("note", r.note);
}

template <class V, RecordOf<SheetPart> S>
void fields(V& v, S& r) {
  v("name", r.name);
  v("material", r.material);
  v("thickness_mm", r.thickness_mm);
  v("length_mm", r.length_mm);
  v("width_mm", r.width_mm);
  v("qty", r.qty);
  v("weight_kg", r.weight_kg);
  v("price_per_kg", r.price_per_kg);
  v("density", r.density);
  v("basis", r.basis);
  v("assumed", r.assumed);
  // Zero and absent differ here: a `bends` of 0 is present and gets written, while an absent one
  // leaves no key at all, not a null.
  v("cut_m", r.cut_m, Key::omit_absent);
  v("pierces", r.pierces, Key::omit_absent);
  v("bends", r.bends, Key::omit_absent);
  // A part at `normal` is written without this key, so the value survives writing and reading back
  // only while the record's own default is `normal`.
  v("bend_level", r.bend_level, Key::omit_normal);
  v("hand_cut_hours", r.hand_cut_hours, Key::omit_absent);
  v("hand_bend_hours", r.hand_bend_hours, Key::omit_absent);
}

template <class V, RecordOf<Process> S>
void fields(V& v, S& r) {
  v("process", r.process);
  v("hours", r.hours);
  v("basis", r.basis);
  v("assumed", r.assumed);
  v("amount", r.amount, Key::omit_absent);
  v("level", r.level, Key::omit_normal);
  // Written only when true, so the record has to default to false. ProcessCost has a key of the
  // same name that is written either way.
  v("computed", r.computed, Key::omit_false);
  v("hand_hours", r.hand_hours, Key::omit_absent);
}

template <class V, RecordOf<Bought> S>
void fields(V& v, S& r) {
  v("name", r.name);
  v("spec", r.spec);
  v("qty", r.qty);
  v("unit", r.unit);
  v("unit_cost", r.unit_cost);
  v("basis", r.basis);
  v("assumed", r.assumed);
}

template <class V, RecordOf<Item> S>
void fields(V& v, S& r) {
  v("name", r.name);
  v("drawing_no", r.drawing_no);
  v("spec", r.spec);
  v("material", r.material);
  v("finish", r.finish);
  v("quantity", r.quantity);
  v("unit", r.unit);
  v("lead_time", r.lead_time);
  v("remarks", r.remarks);
  v("sources", r.sources);
  v("sheet_parts", r.sheet_parts);
  v("processes", r.processes);
  v("purchased", r.purchased);
  v("outsourced", r.outsourced);
  v("confidence", r.confidence);
  v("risks", r.risks);
  v("confirm", r.confirm);
  // Present only when the item carries a price of its own; Line writes its key of the same name in
  // every case.
  v("price_excl_tax", r.price_excl_tax, Key::omit_absent);
}

template <class V, RecordOf<Terms> S>
void fields(V& v, S& r) {
  v("lead_time", r.lead_time);
  v("delivery", r.delivery);
  v("payment", r.payment);
  v("invoice", r.invoice);
  v("packaging", r.packaging);
  v("warranty", r.warranty);
  v("notes", r.notes);
}

template <class V, RecordOf<Draft> S>
void fields(V& v, S& r) {
  v("customer", r.customer);
  v("project", r.project);
  v("inquiry_ref", r.inquiry_ref);
  v("inquiry_date", r.inquiry_date);
  v("summary", r.summary);
  v("requirements", r.requirements);
  v("items", r.items);
  v("assumptions", r.assumptions);
  v("questions", r.questions);
  v("client_notes", r.client_notes);
  v("terms", r.terms);
  v("sources", r.sources);
}

template <class V, RecordOf<Supplier> S>
void fields(V& v, S& r) {
  // An empty `business` leaves no key, whereas the other supplier texts are written as "" when
  // empty.
  v("business", r.business, Key::omit_empty);
  v("name", r.name);
  v("name_en", r.name_en);
  v("address", r.address);
  v("contact", r.contact);
  v("phone", r.phone);
  v("email", r.email);
  v("website", r.website);
  v("tax_id", r.tax_id);
  v("bank", r.bank);
  v("bank_account", r.bank_account);
  v("logo", r.logo);
}

template <class V, RecordOf<Material> S>
void fields(V& v, S& r) {
  // A required key binds each material that is given, not the list holding them: an empty list
  // passes, but one entry without `grade` is a read error.
  v("grade", r.grade, Key::required);
  v("aliases", r.aliases);
  v("density", r.density, Key::required);
  v("price_per_kg", r.price_per_kg, Key::required);
  v("category", r.category, Key::omit_empty);
}

template <class V, RecordOf<Levels> S>
void fields(V& v, S& r) {
  v("simple", r.simple);
  v("normal", r.normal);
  v("complex", r.complex);
}

template <class V, RecordOf<ProcessStd> S>
void fields(V& v, S& r) {
  v("name", r.name, Key::required);
  // Unlike a Material's aliases, which are written even as an empty list, these disappear when
  // there are none.
  v("aliases", r.aliases, Key::omit_empty);
  v("method", r.method);
  v("levels", r.levels, Key::omit_absent);
  v("setup_h", r.setup_h, Key::omit_absent);
  v("rate", r.rate, Key::omit_absent);
  v("note", r.note, Key::omit_empty);
}

template <class V, RecordOf<CutRow> S>
void fields(V& v, S& r) {
  v("category", r.category, Key::required);
  v("thickness_mm", r.thickness_mm, Key::required);
  v("speed_m_min", r.speed_m_min, Key::required);
  // May be missing from a row that is read, unlike the three keys before it, so the record's
  // default then stands.
  v("pierce_s", r.pierce_s);
  v("note", r.note, Key::omit_empty);
}

template <class V, RecordOf<Pricing> S>
void fields(V& v, S& r) {
  v("supplier", r.supplier);
  v("number_prefix", r.number_prefix);
  v("utc_offset_hours", r.utc_offset_hours);
  v("validity_days", r.validity_days);
  v("materials", r.materials);
  v("material_loss", r.material_loss);
  v("labor_rate", r.labor_rate);
  v("labor_redundancy", r.labor_redundancy);
  v("overhead_rate", r.overhead_rate);
  v("purchased_markup", r.purchased_markup);
  v("outsourced_markup", r.outsourced_markup);
  v("packaging_rate", r.packaging_rate);
  v("logistics_rate", r.logistics_rate);
  v("gross_margin", r.gross_margin);
  v("min_unit_price", r.min_unit_price);
  v("vat_rate", r.vat_rate);
  v("stock_sheet_mm", r.stock_sheet_mm);
  v("terms", r.terms);
  v("processes", r.processes);
  v("cutting", r.cutting);
}

template <class V, RecordOf<Doc> S>
void fields(V& v, S& r) {
  // A document without a draft is refused, while one without `pricing` is accepted and keeps what
  // the record starts with.
  v("draft", r.draft, Key::required);
  v("pricing", r.pricing);
}

// ---- Output records (every key always written) ----

template <class V, RecordOf<Issue> S>
void fields(V& v, S& r) {
  // The Chinese text goes under "zh" here but under "zh-CN" in PreviewIssue, so the two forms
  // cannot stand in for each other.
  v("agent", r.agent);
  v("item", r.item);
  v("name", r.name);
  v("zh", r.zh);
  v("en", r.en);
  v("path", r.path);
}

template <class V, RecordOf<PartCost> S>
void fields(V& v, S& r) {
  v("part", r.part);
  v("name", r.name);
  v("material", r.material);
  v("thickness_mm", r.thickness_mm);
  v("length_mm", r.length_mm);
  v("width_mm", r.width_mm);
  v("qty", r.qty);
  v("unit_weight_kg", r.unit_weight_kg);
  v("weight_kg", r.weight_kg);
  v("price_per_kg", r.price_per_kg);
  v("cost", r.cost);
  v("basis", r.basis);
  v("assumed", r.assumed);
}

template <class V, RecordOf<ProcessCost> S>
void fields(V& v, S& r) {
  v("name", r.name);
  v("line", r.line);
  v("hours", r.hours);
  v("computed_hours", r.computed_hours);
  v("hand", r.hand);
  v("rate", r.rate);
  v("cost", r.cost);
  v("formula", r.formula);
  v("computed", r.computed);
  v("assumed", r.assumed);
  v("part", r.part);
  v("std", r.std);
  v("cut_row", r.cut_row);
}

template <class V, RecordOf<Line> S>
void fields(V& v, S& r) {
  v("ok", r.ok);
  v("parts", r.parts);
  v("material_cost", r.material_cost);
  v("evaluated_hours", r.evaluated_hours);
  v("hours", r.hours);
  v("labor_cost", r.labor_cost);
  v("overhead_cost", r.overhead_cost);
  v("purchased_cost", r.purchased_cost);
  v("outsourced_cost", r.outsourced_cost);
  v("subtotal", r.subtotal);
  v("packaging_cost", r.packaging_cost);
  v("logistics_cost", r.logistics_cost);
  v("production_cost", r.production_cost);
  v("gross_profit", r.gross_profit);
  v("price_excl_tax", r.price_excl_tax);
  v("price_incl_tax", r.price_incl_tax);
  v("total_excl_tax", r.total_excl_tax);
  v("total_incl_tax", r.total_incl_tax);
  v("uncertain_cost", r.uncertain_cost);
  v("uncertain_share", r.uncertain_share);
  v("assumed", r.assumed);
  v("warnings", r.warnings);
  v("risk", r.risk);
  v("computed_price", r.computed_price);
  v("manual_price", r.manual_price);
  v("raised_to_minimum", r.raised_to_minimum);
  v("processes", r.processes);
}

template <class V, RecordOf<Rates> S>
void fields(V& v, S& r) {
  // The keys down to `vat_rate` repeat a run of Pricing's list in the same order. A rate added
  // there does not appear here by itself.
  v("material_loss", r.material_loss);
  v("labor_rate", r.labor_rate);
  v("labor_redundancy", r.labor_redundancy);
  v("overhead_rate", r.overhead_rate);
  v("purchased_markup", r.purchased_markup);
  v("outsourced_markup", r.outsourced_markup);
  v("packaging_rate", r.packaging_rate);
  v("logistics_rate", r.logistics_rate);
  v("gross_margin", r.gross_margin);
  v("min_unit_price", r.min_unit_price);
  v("vat_rate", r.vat_rate);
  v("materials", r.materials);
}

template <class V, RecordOf<Totals> S>
void fields(V& v, S& r) {
  v("cost", r.cost);
  v("excl_tax", r.excl_tax);
  v("tax", r.tax);
  v("incl_tax", r.incl_tax);
  v("gross_profit", r.gross_profit);
  v("uncertain_share", r.uncertain_share);
}

template <class V, RecordOf<StockLine> S>
void fields(V& v, S& r) {
  v("material", r.material);
  v("thickness_mm", r.thickness_mm);
  v("net_kg", r.net_kg);
  v("gross_kg", r.gross_kg);
  v("sheets", r.sheets);
  v("cost", r.cost);
}

template <class V, RecordOf<BoughtLine> S>
void fields(V& v, S& r) {
  // `unit` comes before `qty` here, the reverse of Bought, so code that relies on key order cannot
  // treat the two alike.
  v("name", r.name);
  v("spec", r.spec);
  v("unit", r.unit);
  v("qty", r.qty);
  v("unit_cost", r.unit_cost);
  v("cost", r.cost);
}

template <class V, RecordOf<Purchase> S>
void fields(V& v, S& r) {
  v("stock", r.stock);
  v("parts", r.parts);
  v("outsourced", r.outsourced);
}

template <class V, RecordOf<Quote> S>
void fields(V& v, S& r) {
  v("pricing", r.pricing);
  v("number", r.number);
  v("date", r.date);
  v("valid_until", r.valid_until);
  v("locale", r.locale);
  // A record type has one list wherever it is nested, so items inside the draft still leave out
  // their omitted keys, even though the keys of the quote itself are always written.
  v("draft", r.draft);
  v("terms", r.terms);
  v("supplier", r.supplier);
  v("rates", r.rates);
  v("lines", r.lines);
  v("totals", r.totals);
  v("purchase", r.purchase);
  v("warnings", r.warnings);
  v("complete", r.complete);
}

}  // namespace corvane
