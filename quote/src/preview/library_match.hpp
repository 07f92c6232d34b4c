#pragma once
// Finding what a drafted quotation names in the organisation's price list, cutting table and
// process library. Every look-up scans its list in order and the first match wins.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/records.hpp"

namespace corvane {

// The price list with the normal forms of every grade and alias worked out once, so that
// looking up many parts does not case-map the same names again and again. It refers to the
// materials it was made from, which must outlive it.
class PriceList {
 public:
  explicit PriceList(const std::vector<Material>& materials);

  const std::vector<Material>& materials() const { return materials_; }

  // The price-list material that a material text means.
  std::optional<std::size_t> find(std::string_view text) const;

  // The text, trimmed and upper-cased, is one of the grades or aliases written the same way.
  bool has_name(std::string_view text) const;

  struct Name {
    std::string_view text;
    std::string compact;
    std::string core;
    std::string plain;
    std::string upper_trimmed;
    bool names_stainless;
  };
  // The grade first, then the aliases.
  const std::vector<Name>& names(std::size_t material) const { return entries_[material].names; }

 private:
  struct Entry {
    std::vector<Name> names;
    bool stainless_group;  // stainless by its category or, without one, by its names
  };
  template <class Pred>
  std::optional<std::size_t> first(Pred pred) const;

  const std::vector<Material>& materials_;
  std::vector<Entry> entries_;
};

// The cutting-table category that a grade's own name implies (SUS… stainless, AL… aluminium).
std::optional<std::string> category_of_grade(std::string_view grade);

// The cutting-table category of a sheet part whose material text is `material_text` and which
// found `found` in the price list.
std::optional<std::string> cutting_category(const std::vector<Material>& materials,
                                            std::optional<std::size_t> found,
                                            std::string_view material_text);

// The cutting table with every row's category key worked out once.
class CuttingTable {
 public:
  explicit CuttingTable(const std::vector<CutRow>& cutting);

  // The thinnest row of `category` that is at least `thickness_mm` thick (5 µm tolerance).
  std::optional<std::size_t> find(std::string_view category, double thickness_mm) const;

 private:
  const std::vector<CutRow>& cutting_;
  std::vector<std::string> keys_;
};

// The process library with the keys of every name and alias worked out once.
class ProcessLibrary {
 public:
  explicit ProcessLibrary(const std::vector<ProcessStd>& library);

  // The library process that a process line's name means: by name first, then by alias.
  std::optional<std::size_t> find(std::string_view process) const;

 private:
  std::vector<std::string> name_keys_;
  std::vector<std::vector<std::string>> alias_keys_;
};

// One look-up each, for a table or library used once.
std::optional<std::size_t> find_cut_row(const std::vector<CutRow>& cutting,
                                        std::string_view category, double thickness_mm);
std::optional<std::size_t> find_process(const std::vector<ProcessStd>& library,
                                        std::string_view process);

// The first library process priced by `method` (the library's cutting or bending process).
std::optional<std::size_t> first_process_with(const std::vector<ProcessStd>& library,
                                              Method method);

// When the item's material names a specific grade that none of its parts uses: the parts'
// materials (trimmed, each once, in part order) for the message; else nothing.
std::optional<std::vector<std::string>> item_material_mismatch(
    const PriceList& price_list, std::string_view item_material,
    const std::vector<SheetPart>& parts);

}  // namespace corvane
