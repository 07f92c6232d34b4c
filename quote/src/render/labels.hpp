/*
 * Gives the renderers a language-neutral way to fetch a document's fixed texts. labels_for turns a
 * quote's locale into a Labels, whose operator[] is then read with a constant from the label
 * namespace, so the same index yields the text of whichever language was chosen. The constants are
 * plain positions, so they hold only as long as the tables of both languages keep the same order.
 * Formula lines sit in a second, smaller table reached through Labels::formulas.
 */
#pragma once
// The documents' texts in both languages: one table of 176 labels per language (entry 127
// stands for the twelve formula lines, kept in their own table).

#include <array>
#include <cstddef>
#include <string_view>

namespace corvane::quote {

// Valid indices run from 0 to 175. The count is the extent of the array type: a table with more
// entries does not compile, while one with fewer leaves empty views at its end without an error.
inline constexpr std::size_t kLabelCount = 176;
inline constexpr std::size_t kFormulaLineCount = 12;
using LabelTable = std::array<std::string_view, kLabelCount>;
using FormulaTable = std::array<std::string_view, kFormulaLineCount>;

// Both tables are held by reference, so they must outlive each Labels built on them. The reference
// members also mean that a Labels can be copied when constructed but not assigned to afterwards.
struct Labels {
  const LabelTable& text;
  const FormulaTable& formulas;
  bool english;

  // The array access is unchecked, so n must be below kLabelCount. The result views the table's
  // own characters; nothing is copied.
  constexpr std::string_view operator[](std::size_t n) const { return text[n]; }
};

// "en" (exactly) is English; every other locale is Chinese.
bool is_english(std::string_view locale);
// Returns a reference, so the Labels behind it has to live on after the call.
const Labels& labels_for(std::string_view locale);

// Names of the labels the renderers use (the entry numbers of the tables).
namespace label {
// This text goes into the lang attribute of the html element in start_page, so the entry has to be
// a language tag and not a caption. For the whole list, a number changes together with the
// position of its entry in both tables; inserting an entry in the middle shifts all later ones.
inline constexpr std::size_t lang = 0;
inline constexpr std::size_t quotation = 1;
inline constexpr std::size_t quotation_alt = 2;
inline constexpr std::size_t cost_breakdown = 3;
inline constexpr std::size_t confidential = 4;
inline constexpr std::size_t number = 5;
inline constexpr std::size_t date = 6;
inline constexpr std::size_t valid_until = 7;
inline constexpr std::size_t customer = 8;
inline constexpr std::size_t contact = 9;
inline constexpr std::size_t phone = 10;
inline constexpr std::size_t email = 11;
inline constexpr std::size_t address = 12;
inline constexpr std::size_t project = 13;
inline constexpr std::size_t inquiry_ref = 14;
inline constexpr std::size_t lead = 15;
inline constexpr std::size_t row_no = 16;
inline constexpr std::size_t product = 17;
inline constexpr std::size_t drawing_spec = 18;
inline constexpr std::size_t material = 19;
inline constexpr std::size_t qty = 20;
inline constexpr std::size_t lead_time = 21;
inline constexpr std::size_t see_terms = 22;
inline constexpr std::size_t unit_excl = 23;
inline constexpr std::size_t unit_incl = 24;
inline constexpr std::size_t amount_incl = 25;
inline constexpr std::size_t total_excl = 26;
inline constexpr std::size_t vat = 27;
inline constexpr std::size_t total_incl = 28;
inline constexpr std::size_t in_words = 29;
inline constexpr std::size_t terms = 30;
inline constexpr std::size_t validity = 31;
inline constexpr std::size_t validity_text = 32;
inline constexpr std::size_t delivery = 33;
inline constexpr std::size_t payment = 34;
inline constexpr std::size_t invoice = 35;
inline constexpr std::size_t packaging = 36;
inline constexpr std::size_t warranty = 37;
inline constexpr std::size_t notes = 38;
inline constexpr std::size_t supplier = 39;
inline constexpr std::size_t buyer = 40;
inline constexpr std::size_t signature = 41;
inline constexpr std::size_t sign_date = 42;
inline constexpr std::size_t tax_id = 43;
inline constexpr std::size_t bank = 44;
inline constexpr std::size_t in_cny = 45;
// The numbering has gaps: entry 46 is in the tables but has no name here, and the same goes for
// 48, 52 and others below.
inline constexpr std::size_t summary = 47;
inline constexpr std::size_t topic = 49;
inline constexpr std::size_t requirement = 50;
inline constexpr std::size_t source = 51;
inline constexpr std::size_t file = 53;
inline constexpr std::size_t content = 54;
inline constexpr std::size_t assumptions = 55;
inline constexpr std::size_t questions = 56;
inline constexpr std::size_t part = 63;
inline constexpr std::size_t process = 72;
inline constexpr std::size_t basis = 74;
inline constexpr std::size_t purchased = 78;
inline constexpr std::size_t outsourced = 79;
inline constexpr std::size_t spec = 80;
inline constexpr std::size_t internal_only = 105;
inline constexpr std::size_t risk_notes = 115;
inline constexpr std::size_t to_confirm = 118;
inline constexpr std::size_t to_be_confirmed = 119;
inline constexpr std::size_t confirm_lead = 120;
// Entry 127 gets no name before this one, as its content is read from Labels::formulas.
inline constexpr std::size_t to_fill_in = 128;
inline constexpr std::size_t drawing_no = 129;
inline constexpr std::size_t finish = 130;
inline constexpr std::size_t unit = 131;
inline constexpr std::size_t remarks = 132;
inline constexpr std::size_t set_by_hand = 160;
}  // namespace label

}  // namespace corvane::quote
