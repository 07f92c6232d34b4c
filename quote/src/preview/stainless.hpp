#pragma once
// Whether a material text means stainless steel, and the grade forms that price-list grades
// are compared in.

#include <string>
#include <string_view>

namespace corvane {

// The text contains "不锈钢" and none of the words that name an imitation of it.
bool names_stainless(std::string_view text);

// A compact text (see `compact`) that is a stainless designation: JIS, AISI, UNS, GB and EN
// forms such as SUS304, AISI316L, S30408, 06Cr19Ni10 or 14301.
bool is_stainless_designation(std::string_view compact_text);

// Used for a price-list grade without a category: the text reads like stainless steel.
bool looks_stainless(std::string_view text);

// "不锈钢" and "板" removed, compacted; then a leading "SUS" dropped when the rest starts
// with an ASCII digit or is a stainless designation, or a leading "SS" dropped when the rest
// is a stainless designation (so SS304 gives 304 while the structural SS400 stays SS400).
std::string grade_core(std::string_view text);

// Compacted, then a leading "SUS", or failing that "SS", dropped whatever follows.
std::string grade_plain(std::string_view text);

}  // namespace corvane
