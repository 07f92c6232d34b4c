// Matching drafted names against the built-in price list, cutting table and process library.
#include "preview/library_match.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "lib/builtin_pricing.hpp"
#include "preview/text_forms.hpp"

namespace corvane {
namespace {

// Built once and kept for the whole run, so indexes and references into it stay valid. Tests that
// need other data work on a copy.
const Pricing& builtin() {
  static const Pricing p = builtin_pricing();
  return p;
}

// Turns the index that find returns into the grade, because a grade in the table below says more
// than a position. An empty result stands for no match.
std::string grade_found(std::string_view text) {
  static const PriceList list(builtin().materials);
  const auto found = list.find(text);
  return found ? builtin().materials[*found].grade : "";
}

TEST(MaterialMatch, GradeSpellings) {
  struct Case {
    const char* text;
    const char* grade;  // "" when nothing matches
  };
  // Case, spaces and hyphens do not matter, and neither do words or prefixes around a known core:
  // "AISI 304" and "304不锈钢板" both lead to SUS304. The core alone is not enough when the rest does
  // not fit, as with 仿不锈钢304, and a category word without a grade, such as 不锈钢, finds nothing.
  const Case cases[] = {
      {"SUS304", "SUS304"},
      {"SUS 304", "SUS304"},
      {"sus-304", "SUS304"},
      {"S30408", "SUS304"},
      {"304", "SUS304"},
      {"不锈钢304", "SUS304"},
      {"304不锈钢板", "SUS304"},
      {"SS304", "SUS304"},
      {"ss316l", "SUS316L"},
      {"316L 不锈钢", "SUS316L"},
      {"AISI 304", "SUS304"},
      {"06Cr19Ni10", "SUS304"},
      {"022Cr17Ni12Mo2", "SUS316L"},
      {"q235b", "Q235"},
      {"Q235", "Q235"},
      {"冷轧板", "SPCC"},
      {"dc01", "SPCC"},
      {"镀锌板", "SGCC"},
      {"5052-H32", "AL5052"},
      {"al 6061 t6", "AL6061"},
      {"\u3000SUS304\u00a0", "SUS304"},  // ideographic and no-break spaces
      // Non-matches.
      {"仿不锈钢304", ""},
      {"SS400", ""},
      {"SS410", ""},
      {"不锈钢", ""},
      {"", ""},
      {"不锈钢板", ""},
      {"铜", ""},
      {"ＳＵＳ３０４", ""},  // full-width letters and digits are other characters
      {"３０４", ""},
      {"\xff\xfe", ""},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(grade_found(c.text), c.grade) << c.text;
}

TEST(MaterialMatch, StainlessWordsOnlyFindStainlessGrades) {
  std::vector<Material> list = builtin().materials;
  // A carbon-steel grade that shares the core 304 must not be taken for stainless 304.
  list.insert(list.begin(), Material{"X304", {"304"}, 7.85, 5, "碳钢"});
  // The alias of the new first row fits 304, but the word 不锈钢 rules out a row whose category is
  // 碳钢, so the search goes on to SUS304.
  const auto found = PriceList(list).find("304不锈钢");
  ASSERT_TRUE(found);
  EXPECT_EQ(list[*found].grade, "SUS304");
  // Without a category the grade's own looks decide.
  list[0].category = "";
  // With no category to contradict it, "AISI 304" itself reads as stainless, so row 0 is now
  // accepted and wins by coming first.
  list[0].grade = "AISI 304";
  EXPECT_EQ(PriceList(list).find("304不锈钢"), 0u);
}

TEST(MaterialMatch, CategoryOfGrade) {
  EXPECT_EQ(category_of_grade(" sus304 "), "不锈钢");
  EXPECT_EQ(category_of_grade("q235"), "碳钢");
  EXPECT_EQ(category_of_grade("SPCC"), "碳钢");
  // Stricter than the price list search: that takes q235b for Q235, but here the text must be a
  // known grade apart from case and outer spaces.
  EXPECT_EQ(category_of_grade("Q235B"), std::nullopt);
  EXPECT_EQ(category_of_grade("sgcc"), "镀锌板");
  EXPECT_EQ(category_of_grade("Al5052"), "铝");
  EXPECT_EQ(category_of_grade("铜"), std::nullopt);
  // A found material's own category wins over its grade's.
  std::vector<Material> list{{"SUS304", {}, 7.93, 18, " 特殊钢 "}};
  // The category is trimmed before it is returned, and the text given for the material is not
  // consulted once a row was found.
  EXPECT_EQ(cutting_category(list, 0, "whatever"), "特殊钢");
  list[0].category = "";
  // With an empty category, the grade of row 0, SUS304, decides.
  EXPECT_EQ(cutting_category(list, 0, "whatever"), "不锈钢");
  // Without a row only the text is left, and AL1060 is enough to tell aluminium.
  EXPECT_EQ(cutting_category(list, std::nullopt, "AL1060"), "铝");
}

TEST(CuttingRow, Thresholds) {
  const auto& cutting = builtin().cutting;
  struct Case {
    const char* category;
    double thickness;
    std::optional<double> row_thickness;
  };
  // The row taken is the thinnest one that is not thinner than the part, with a small tolerance:
  // 1.504 mm still uses the 1.5 mm row, 1.506 mm moves on to 2 mm. Anything below the thinnest row
  // uses that row, even -1, and anything beyond the thickest has no row: 6 mm stainless is found,
  // 6.006 mm is not.
  const Case cases[] = {
      {"不锈钢", 1.2, 1.5},   {"不锈钢", 1.5, 1.5},  {"不锈钢", 1.504, 1.5},
      {"不锈钢", 1.506, 2},   {"不锈钢", 0.1, 1},    {"不锈钢", 6, 6},
      {"不锈钢", 6.006, {}},  {"碳钢", 1.6, 2},      {"碳钢", 6.2, {}},
      {" 铝 ", 3, 3},        {"铜", 1, {}},          {"不锈钢", -1, 1},
  };
  for (const auto& c : cases) {
    const auto row = find_cut_row(cutting, c.category, c.thickness);
    ASSERT_EQ(row.has_value(), c.row_thickness.has_value()) << c.category << " " << c.thickness;
    if (row) {
      EXPECT_EQ(cutting[*row].thickness_mm, *c.row_thickness) << c.category << " " << c.thickness;
      // Compared by key, since " 铝 " has spaces that the row's category need not have.
      EXPECT_EQ(category_key(cutting[*row].category), category_key(c.category));
    }
  }
  // NaN compares false with every thickness, so it needs a case of its own: it must not end up in
  // some row.
  EXPECT_EQ(find_cut_row(cutting, "不锈钢", std::nan("")), std::nullopt);
  // On equal thickness the earlier row wins.
  std::vector<CutRow> rows{{"A", 2, 1, 0, ""}, {"a", 2, 9, 0, ""}};
  // "A" and "a" are the same category and both 2 mm rows can take 1 mm, so only their order
  // decides.
  EXPECT_EQ(find_cut_row(rows, "a", 1), 0u);
}

TEST(ProcessMatch, NamesThenAliases) {
  const auto& library = builtin().processes;
  struct Case {
    const char* text;
    const char* process;
  };
  // Spaces are ignored even inside a word, as in 焊 接, but the whole text has to match a name or an
  // alias: 焊接焊接 contains a name and still finds nothing. Blank text finds nothing either.
  const Case cases[] = {
      {"焊接", "焊接"},       {"焊 接", "焊接"},         {"氩弧焊", "焊接"},
      {"点焊", "点焊、焊螺柱"}, {"攻牙", "攻丝、压铆"},     {"打磨", "焊缝打磨抛光"},
      {"激光下料", "激光切割"}, {"\t清洗\u3000", "清洗包装"}, {"Laser", ""},
      {"", ""},              {"   ", ""},               {"焊接焊接", ""},
      {"ＬＡＳＥＲ", ""},
  };
  for (const auto& c : cases) {
    const auto found = find_process(library, c.text);
    EXPECT_EQ(found ? library[*found].name : "", c.process) << c.text;
  }
  // A name beats an alias of an earlier entry; case does not matter.
  std::vector<ProcessStd> custom{{"Cut", {"bend"}, Method::cut, {}, {}, {}, ""},
                                 {"BEND", {}, Method::bend, {}, {}, {}, ""}};
  EXPECT_EQ(find_process(custom, "bend"), 1u);
  // Ç is not folded to C, so this is not "Cut".
  EXPECT_EQ(find_process(custom, "ÇUT"), std::nullopt);
  EXPECT_EQ(first_process_with(library, Method::cut), 0u);
  EXPECT_EQ(first_process_with(library, Method::bend), 1u);
  EXPECT_EQ(first_process_with(custom, Method::area), std::nullopt);
}

TEST(ItemMaterial, AgainstItsParts) {
  struct Case {
    const char* item;
    std::vector<const char*> parts;
    // The materials of the parts when none agrees with the item, or nullopt when there is nothing
    // to report.
    std::optional<std::vector<std::string>> mismatch;
  };
  // The parts' texts are trimmed but keep their case and duplicates, so "Q235" and "q235 " come
  // back as two entries. One agreement is enough: "304不锈钢板 / Q235" fits a Q235 part although 304
  // is not used. Texts too vague to name a grade, such as 钢 or 1.5, and blank ones on either side
  // raise nothing.
  const Case cases[] = {
      {"SUS304", {"Q235", "q235 "}, std::vector<std::string>{"Q235", "q235"}},
      {"SUS304", {"304"}, std::nullopt},
      {"SUS304 1.5mm", {"SUS 304"}, std::nullopt},
      {"304不锈钢板 / Q235", {"Q235"}, std::nullopt},
      {"钢", {"Q235"}, std::nullopt},
      {"钢板", {"SUS304"}, std::nullopt},
      {"1.5", {"Q235"}, std::nullopt},
      {"SUS316L，Q235", {"SPCC", "AL5052"}, std::vector<std::string>{"SPCC", "AL5052"}},
      {"SUS304", {"  "}, std::nullopt},
      {"", {"Q235"}, std::nullopt},
      {"黄铜 H62", {"H62 黄铜"}, std::nullopt},  // no grade on either side: cores decide
      {"ＳＵＳ３０４", {"Q235"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<SheetPart> parts;
    // Only the material is set; the other fields keep their defaults.
    for (const char* m : c.parts) parts.push_back(SheetPart{.material = m});
    EXPECT_EQ(item_material_mismatch(PriceList(builtin().materials), c.item, parts), c.mismatch)
        << c.item;
  }
}

}  // namespace
}  // namespace corvane
