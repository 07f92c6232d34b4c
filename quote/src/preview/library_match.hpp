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

// The price-list material that a material text means.
std::optional<std::size_t> find_material(const std::vector<Material>& materials,
                                         std::string_view text);

// The cutting-table category that a grade's own name implies (SUS… stainless, AL… aluminium).
std::optional<std::string> category_of_grade(std::string_view grade);

// The cutting-table category of a sheet part whose material text is `material_text` and which
// found `found` in the price list.
std::optional<std::string> cutting_category(const std::vector<Material>& materials,
                                            std::optional<std::size_t> found,
                                            std::string_view material_text);

// The thinnest row of `category` that is at least `thickness_mm` thick (5 µm tolerance).
std::optional<std::size_t> find_cut_row(const std::vector<CutRow>& cutting,
                                        std::string_view category, double thickness_mm);

// The library process that a process line's name means: by name first, then by alias.
std::optional<std::size_t> find_process(const std::vector<ProcessStd>& library,
                                        std::string_view process);

// The first library process priced by `method` (the library's cutting or bending process).
std::optional<std::size_t> first_process_with(const std::vector<ProcessStd>& library,
                                              Method method);

// When the item's material names a specific grade that none of its parts uses: the parts'
// materials (trimmed, each once, in part order) for the message; else nothing.
std::optional<std::vector<std::string>> item_material_mismatch(
    const std::vector<Material>& materials, std::string_view item_material,
    const std::vector<SheetPart>& parts);

}  // namespace corvane
