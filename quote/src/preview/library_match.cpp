/*
 * Matches free-text names of materials and processes against the price list, the cutting table and
 * the process library. PriceList, CuttingTable and ProcessLibrary normalise their rows once on
 * construction, and their lookups return a row index or nothing. A material index goes on to
 * cutting_category, whose result is the kind of text CuttingTable::find takes together with a
 * thickness. The mismatch check at the end splits item and part materials into tokens and compares
 * them through the same PriceList.
 */
#include "preview/library_match.hpp"

#include <algorithm>
#include <array>

#include "preview/stainless.hpp"
#include "lib/text.hpp"
#include "preview/text_forms.hpp"

namespace corvane {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number such as "1.5", "-2" or "3e2".
bool reads_as_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the dot count, so ".5" and "5." pass, while "." or a lone sign does
  // not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Anything left over rejects the text, so "1.5mm" is not a number.
  return i == s.size();
}

// Turns separators into spaces and splits on white space, so "Q235/SPCC 1.5" gives "Q235" and
// "SPCC" when no price-list name is "1.5".
std::vector<std::string> material_tokens(const PriceList& price_list, std::string_view text) {
  constexpr std::array<std::string_view, 7> separators = {"/", "、", ",", "，", "+", ";", "；"};
  std::string spaced(text);
  for (std::string_view separator : separators) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = spaced.find(separator); at != std::string::npos;
         at = spaced.find(separator, from)) {
      out += spaced.substr(from, at - from) + " ";
      // Skips the separator's full byte length, since the Chinese ones take several bytes in
      // UTF-8.
      from = at + separator.size();
    }
    spaced = out + spaced.substr(from);
  }
  std::vector<std::string> tokens;
  for (std::string& token : split_white_space(spaced)) {
    // Only numbers with a dot are dropped; a whole number such as "304" stays because it can be a
    // grade.
    if (contains(token, ".") && reads_as_number(token) && !price_list.has_name(token)) {
      continue;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

template <typename T>
void add_once(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// What a part's material text resolves to: price-list grades, normalised cores of the text and its
// tokens, and the core of the undivided text.
struct PartGrades {
  std::vector<std::string> grades;
  std::vector<std::string> cores;
  std::string whole_core;
};

PartGrades part_grades(const PriceList& price_list, std::string_view material) {
  PartGrades part;
  // The undivided text is tried along with its tokens, so a name that itself contains a space or
  // separator can still be found.
  std::vector<std::string> texts{std::string(material)};
  for (std::string& token : material_tokens(price_list, material)) texts.push_back(std::move(token));
  for (const std::string& text : texts) {
    if (auto found = price_list.find(text)) {
      // Stores the row's main grade even when an alias matched, so different names of one row
      // compare equal.
      add_once(part.grades, price_list.materials()[*found].grade);
    }
    if (std::string core = grade_core(text); !core.empty()) add_once(part.cores, std::move(core));
  }
  part.whole_core = grade_core(material);
  return part;
}

bool token_matches(const PriceList& price_list, std::string_view token, const PartGrades& part) {
  const auto found = price_list.find(token);
  // Once the part is known to the price list, only an equal grade counts; the looser comparison of
  // cores below is for parts it does not know.
  if (!part.grades.empty()) {
    return found && std::find(part.grades.begin(), part.grades.end(),
                              price_list.materials()[*found].grade) != part.grades.end();
  }
  std::vector<std::string> keys{grade_core(token)};
  if (found) {
    for (const PriceList::Name& name : price_list.names(*found)) keys.push_back(name.core);
  }
  for (const std::string& key : keys) {
    // An empty key would be found inside any text and make every token match.
    if (key.empty()) continue;
    if (std::find(part.cores.begin(), part.cores.end(), key) != part.cores.end()) return true;
    if (contains(part.whole_core, key)) return true;
  }
  return false;
}

// The token names one specific price-list grade.
bool names_specific_grade(const PriceList& price_list, std::string_view token) {
  const auto found = price_list.find(token);
  if (!found) return false;
  const std::string plain = grade_plain(token);
  // Drops the words for stainless steel and sheet, so a grade written with them can still equal
  // the plain name.
  const std::string bare = grade_plain(remove_all(remove_all(token, "不锈钢"), "板"));
  for (const PriceList::Name& name : price_list.names(*found)) {
    if (name.plain == plain || name.plain == bare) return true;
  }
  return false;
}

}  // namespace

// Entries keep the order of the materials, so an index found here is also valid in the material
// list.
PriceList::PriceList(const std::vector<Material>& materials) : materials_(materials) {
  for (const Material& m : materials) {
    Entry entry;
    const auto add = [&](std::string_view text) {
      entry.names.push_back({text, compact(text), grade_core(text), grade_plain(text),
                             to_upper(trim(text)), names_stainless(text)});
    };
    add(m.grade);
    for (const std::string& alias : m.aliases) add(alias);
    const std::string_view category = trim(m.category);
    // A filled category decides alone; only when it is blank does one stainless-looking name
    // suffice.
    entry.stainless_group =
        category.empty() ? std::any_of(entry.names.begin(), entry.names.end(),
                                       [](const Name& n) { return looks_stainless(n.text); })
                         : names_stainless(category);
    entries_.push_back(std::move(entry));
  }
}

template <class Pred>
std::optional<std::size_t> PriceList::first(Pred pred) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (pred(entries_[i])) return i;
  }
  return std::nullopt;
}

// Tries the compact form first, then the core, with the first row in list order winning at each
// stage. Text that says stainless may match by core only in the stainless group. Other text
// prefers names that do not say stainless, and falls back to any name only if its core is a
// stainless designation.
std::optional<std::size_t> PriceList::find(std::string_view text) const {
  const std::string core = grade_core(text);
  if (core.empty()) return std::nullopt;
  const std::string exact = compact(text);
  const auto any_name = [](const Entry& e, auto name_pred) {
    return std::any_of(e.names.begin(), e.names.end(), name_pred);
  };
  const auto same_core = [&](const Name& n) { return n.core == core; };
  if (auto hit = first([&](const Entry& e) {
        return any_name(e, [&](const Name& n) { return n.compact == exact; });
      })) {
    return hit;
  }
  if (!names_stainless(text)) {
    if (auto hit = first([&](const Entry& e) {
          return any_name(e, [&](const Name& n) { return !n.names_stainless && same_core(n); });
        })) {
      return hit;
    }
    if (!is_stainless_designation(core)) return std::nullopt;
    return first([&](const Entry& e) { return any_name(e, same_core); });
  }
  return first([&](const Entry& e) { return e.stainless_group && any_name(e, same_core); });
}

// Compares trimmed, upper-cased text only, which is stricter than find and ignores cores.
bool PriceList::has_name(std::string_view text) const {
  const std::string key = to_upper(trim(text));
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return std::any_of(e.names.begin(), e.names.end(),
                       [&](const Name& n) { return n.upper_trimmed == key; });
  });
}

// "SUS" and "AL" are prefixes while the other grades must match whole: "sus304" gives a category,
// "Q235B" gives none.
std::optional<std::string> category_of_grade(std::string_view grade) {
  const std::string g = to_upper(trim(grade));
  const std::string_view view = g;
  if (view.starts_with("SUS")) return "不锈钢";
  if (view == "Q235" || view == "SPCC") return "碳钢";
  if (view == "SGCC") return "镀锌板";
  if (view.starts_with("AL")) return "铝";
  return std::nullopt;
}

// The index must come from this same material list. A found row's own category comes first, then
// one derived from its grade; the written text counts only when no row was found.
std::optional<std::string> cutting_category(const std::vector<Material>& materials,
                                            std::optional<std::size_t> found,
                                            std::string_view material_text) {
  if (!found) return category_of_grade(material_text);
  const Material& m = materials[*found];
  if (std::string_view category = trim(m.category); !category.empty()) {
    return std::string(category);
  }
  return category_of_grade(m.grade);
}

CuttingTable::CuttingTable(const std::vector<CutRow>& cutting) : cutting_(cutting) {
  for (const CutRow& row : cutting) keys_.push_back(category_key(row.category));
}

// Picks the thinnest row of the category that is not thinner than asked: with rows 1, 2 and 3, a
// thickness of 1.5 takes 2, and 4 finds nothing.
std::optional<std::size_t> CuttingTable::find(std::string_view category,
                                              double thickness_mm) const {
  const std::string key = category_key(category);
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < cutting_.size(); ++i) {
    const CutRow& row = cutting_[i];
    // The 0.005 tolerance lets a row of 1.996 serve a thickness of 2.
    if (keys_[i] != key || !(row.thickness_mm >= thickness_mm - 0.005)) continue;
    if (!best || row.thickness_mm < cutting_[*best].thickness_mm) best = i;
  }
  return best;
}

ProcessLibrary::ProcessLibrary(const std::vector<ProcessStd>& library) {
  for (const ProcessStd& std : library) {
    name_keys_.push_back(process_key(std.name));
    // Added even for a process without aliases, so both key lists share the library's index.
    auto& aliases = alias_keys_.emplace_back();
    for (const std::string& alias : std.aliases) aliases.push_back(process_key(alias));
  }
}

// All names are checked before any alias, so a process's own name beats the same word used as an
// alias earlier in the library.
std::optional<std::size_t> ProcessLibrary::find(std::string_view process) const {
  const std::string key = process_key(process);
  if (key.empty()) return std::nullopt;
  for (std::size_t i = 0; i < name_keys_.size(); ++i) {
    if (name_keys_[i] == key) return i;
  }
  for (std::size_t i = 0; i < alias_keys_.size(); ++i) {
    for (const std::string& alias : alias_keys_[i]) {
      if (alias == key) return i;
    }
  }
  return std::nullopt;
}

// Builds the whole table for one lookup; for repeated lookups, keep a CuttingTable instead.
std::optional<std::size_t> find_cut_row(const std::vector<CutRow>& cutting,
                                        std::string_view category, double thickness_mm) {
  return CuttingTable(cutting).find(category, thickness_mm);
}

std::optional<std::size_t> find_process(const std::vector<ProcessStd>& library,
                                        std::string_view process) {
  return ProcessLibrary(library).find(process);
}

std::optional<std::size_t> first_process_with(const std::vector<ProcessStd>& library,
                                              Method method) {
  for (std::size_t i = 0; i < library.size(); ++i) {
    if (library[i].method == method) return i;
  }
  return std::nullopt;
}

// Returns the distinct part materials when they contradict the item's, and nothing otherwise. With
// "Q235" and "SPCC" as separate rows, an item of "Q235" whose only part is "SPCC" returns "SPCC".
std::optional<std::vector<std::string>> item_material_mismatch(
    const PriceList& price_list, std::string_view item_material,
    const std::vector<SheetPart>& parts) {
  if (trim(item_material).empty()) return std::nullopt;
  std::vector<std::string> part_materials;
  std::vector<PartGrades> grades;
  for (const SheetPart& part : parts) {
    std::string material(trim(part.material));
    if (material.empty()) continue;
    grades.push_back(part_grades(price_list, part.material));
    add_once(part_materials, std::move(material));
  }
  // Without a single part material there is nothing to compare.
  if (grades.empty()) return std::nullopt;
  const std::vector<std::string> tokens = material_tokens(price_list, item_material);
  for (const std::string& token : tokens) {
    for (const PartGrades& part : grades) {
      // One token agreeing with one part is enough to clear the whole item.
      if (token_matches(price_list, token, part)) return std::nullopt;
    }
  }
  for (const std::string& token : tokens) {
    // A mismatch needs a token that names a definite grade, so vague or unknown wording raises
    // nothing.
    if (names_specific_grade(price_list, token)) return part_materials;
  }
  return std::nullopt;
}

}  // namespace corvane
