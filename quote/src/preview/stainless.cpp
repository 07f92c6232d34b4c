/*
 * Recognises stainless steel from how a material text is spelled, and cuts grade texts down to
 * forms that can be compared. looks_stainless takes raw text and tries it as a whole, word by word
 * and finally with the words run together. Each of those pieces is upper-cased and stripped of
 * separators before is_stainless_designation sees it, because the patterns there are plain
 * upper-case strings. The grade functions compact in the same way, and nothing is kept between
 * calls.
 */
#include "preview/stainless.hpp"

#include <array>

#include "lib/text.hpp"
#include "preview/text_forms.hpp"

namespace corvane {
namespace {

// Compared with the whole leading run of digits, so 3040 does not pass as 304.
constexpr std::array<std::string_view, 43> aisi_numbers = {
    "201", "202", "204", "301", "302", "303", "304",  "305",  "308",  "309", "310",
    "314", "316", "317", "321", "329", "347", "348",  "403",  "405",  "409", "410",
    "414", "416", "420", "429", "430", "431", "434",  "436",  "439",  "440", "441",
    "443", "444", "446", "630", "631", "904", "2101", "2205", "2304", "2507"};

// The empty entry lets a bare number such as 304 match.
constexpr std::array<std::string_view, 19> grade_suffixes = {
    "",   "L", "H", "S", "N", "LN", "LX", "TI", "NB", "CB",
    "SE", "F", "A", "B", "C", "CU", "J1", "J2", "J1L"};

constexpr std::array<std::string_view, 4> designation_prefixes = {"AISI", "UNS", "TP", "SS"};

// Each of these contains the stainless word itself, so finding that word is not enough.
constexpr std::array<std::string_view, 5> imitation_words = {"仿不锈钢", "非不锈钢", "代不锈钢",
                                                             "类不锈钢", "不锈钢色"};

constexpr std::string_view stainless_word = "不锈钢";

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view s) {
  for (std::string_view entry : list) {
    if (entry == s) return true;
  }
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty view; the callers check the length first.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Drops the first designation prefix that `s` starts with; answers the prefix or "".
std::string_view drop_prefix(std::string_view& s) {
  for (std::string_view prefix : designation_prefixes) {
    if (s.starts_with(prefix)) {
      s.remove_prefix(prefix.size());
      return prefix;
    }
  }
  return {};
}

// "CR" followed by a whole number greater than 10 somewhere in `s` (GB designations).
bool has_chromium_above_10(std::string_view s) {
  for (std::size_t at = s.find("CR"); at != std::string_view::npos; at = s.find("CR", at + 1)) {
    std::string_view digits = s.substr(at + 2);
    std::size_t n = 0;
    while (n < digits.size() && is_digit(digits[n])) ++n;
    // Leading zeros go, so the length tells the size: three digits left are above 10, and two
    // compare correctly as text. CR19 passes, CR10 and CR010 do not.
    digits = digits.substr(0, n);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 2 || (digits.size() == 2 && digits > "10")) return true;
  }
  return false;
}

bool is_uns_number(std::string_view r) {
  return r.size() == 6 && r[0] == 'S' && r[1] >= '1' && r[1] <= '5' && all_digits(r.substr(2));
}

// The dot is already gone: 1.4301 arrives as 14301, whose third digit 3 is accepted, while 14601
// is refused.
bool is_en_number(std::string_view r) {
  if (r.size() != 5 || !all_digits(r) || !r.starts_with("14")) return false;
  const char third = r[2];
  return (third >= '0' && third <= '5') || third == '7' || third == '8';
}

}  // namespace

bool names_stainless(std::string_view text) {
  if (!contains(text, stainless_word)) return false;
  for (std::string_view word : imitation_words) {
    if (contains(text, word)) return false;
  }
  return true;
}

bool is_stainless_designation(std::string_view s) {
  if (s.starts_with("SUS") || s.starts_with("SUH") || s.starts_with("STS")) return true;
  std::string_view r = s;
  // Two rounds, so that doubled prefixes such as AISI SS come off; for UNSS30408 the first leaves
  // S30408 and the second finds nothing.
  const std::string_view first_prefix = drop_prefix(r);
  const std::string_view second_prefix = drop_prefix(r);
  std::size_t n = 0;
  while (n < r.size() && is_digit(r[n])) ++n;
  const std::string_view d = r.substr(0, n);
  const std::string_view x = r.substr(n);

  // SS410 with no other prefix is read as a structural grade, though 410 is in the list. A bare
  // 440 is refused too, while 440C passes.
  const bool jis_structural = first_prefix == "SS" && second_prefix.empty() && d == "410";
  if (listed(aisi_numbers, d) && listed(grade_suffixes, x) && r != "440" && !jis_structural) {
    return true;
  }
  if (!d.empty() && x == "PH") return true;
  if (is_uns_number(r)) return true;
  // The leading digits are required: 06CR19NI10 splits into 06 and CR19NI10 and passes, but
  // CR12MOV does not, despite its 12.
  if (!d.empty() && has_chromium_above_10(x)) return true;
  return is_en_number(r);
}

bool looks_stainless(std::string_view text) {
  const std::string upper = to_upper(text);
  if (std::string_view(upper).starts_with("SUS")) {
    const std::string_view rest = trim(std::string_view(upper).substr(3));
    if (!rest.starts_with("替") && !rest.starts_with("代")) return true;
  }
  if (names_stainless(text)) return true;
  const auto words = split_white_space(upper);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    const bool bare_prefix = word == "AISI" || word == "UNS" || word == "SS" || word == "TP" ||
                             word == "SUS" || word == "SUH" || word == "STS";
    // Joins a prefix standing alone to its number and skips that number, so in "SS 410" the 410 is
    // not judged without its SS.
    if (bare_prefix && i + 1 < words.size()) word += words[++i];
    if (is_stainless_designation(compact(word))) return true;
  }
  // Catches a designation split by a space: "17-4 PH" fails word by word but compacts to 174PH.
  return is_stainless_designation(compact(text));
}

std::string grade_core(std::string_view text) {
  std::string s = compact(remove_all(remove_all(text, stainless_word), "板"));
  const std::string_view view = s;
  if (view.starts_with("SUS")) {
    const std::string_view rest = view.substr(3);
    // A digit is enough after SUS, so SUS329J3L gives 329J3L although J3L is not a listed suffix.
    // The SS branch needs a full designation.
    if (!rest.empty() && (is_digit(rest[0]) || is_stainless_designation(rest))) {
      return std::string(rest);
    }
  } else if (view.starts_with("SS")) {
    const std::string_view rest = view.substr(2);
    if (!rest.empty() && is_stainless_designation(rest)) return std::string(rest);
  }
  return s;
}

// Gives 400 for SS400, where grade_core keeps the prefix; a bare SUS becomes empty.
std::string grade_plain(std::string_view text) {
  const std::string s = compact(text);
  const std::string_view view = s;
  if (view.starts_with("SUS")) return std::string(view.substr(3));
  if (view.starts_with("SS")) return std::string(view.substr(2));
  return s;
}

}  // namespace corvane
