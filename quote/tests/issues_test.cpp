// How issues are built: placeholders, labels, paths and the merging of part-level issues.
#include "preview/issues.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Index 2 must show up as items[2] and draft.items.2. The spaces around the name show that neither
// the agent text nor Issue::name trims it.
const ItemRef box{2, " Box "};
const SheetPartRef panel{1, "Panel", false};
// Differs from the panel only in the last flag, which turns the wording from “sheet part” (钣金件)
// into plain “part” (零件).
const SheetPartRef weighed{1, "Panel", true};

TEST(Issues, NumbersAreShortestForTheAgentAndDisplayedForPeople) {
  // The agent text writes the shortest digits that read back as the same double, so 35.0 becomes
  // "35" without a decimal point.
  const Issue thick = issues::part_unusual_thickness(box, panel, 35.0).issue;
  EXPECT_EQ(thick.agent,
            "items[2] \" Box \" sheet_parts[1] \"Panel\": thickness 35 mm is unusual for sheet metal");
  // Five decimals separate the two ways of writing: the agent gets all of 30.12345, while the
  // Chinese and English texts round to three places, 30.123.
  const Issue fine = issues::part_unusual_thickness(box, panel, 30.12345).issue;
  EXPECT_NE(fine.agent.find("thickness 30.12345 mm"), std::string::npos);
  EXPECT_EQ(fine.zh, "钣金件“Panel”板厚 30.123 mm，对钣金件来说少见");
  EXPECT_EQ(fine.en, "sheet part “Panel” is 30.123 mm thick, which is unusual for sheet metal");

  // 0.1 + 0.2 is not exactly 0.3 as a double. The agent text keeps the 17 digits that tell them
  // apart; the display text rounds to three places and drops the zeros at the end, giving 0.3.
  const PartIssue speed = issues::no_cutting_speed(panel, "碳钢", 0.1 + 0.2).issue;
  EXPECT_NE(speed.agent.find("no cutting speed for 碳钢 0.30000000000000004 mm;"), std::string::npos);
  EXPECT_NE(speed.zh.find("碳钢 0.3 mm"), std::string::npos);

  // Money has two decimals in both texts, but only the display text groups thousands: 1234.50
  // against 1,234.50. The margin is a fraction, turned into a percentage with one decimal: 0.04567
  // is 4.567%, written 4.6%.
  const Issue margin = issues::item_thin_margin(box, 1234.5, 0.04567).issue;
  EXPECT_EQ(margin.agent,
            "items[2] \" Box \": manual unit price 1234.50 leaves a gross margin of 4.6%");
  EXPECT_EQ(margin.zh, "手动设定的单价 1,234.50，毛利率仅 4.6%");
}

TEST(Issues, PathsAndLevels) {
  struct Case {
    Raised raised;
    Severity severity;
    std::optional<std::string> path;
    std::optional<std::uint32_t> item;
  };
  // Path indexes follow dots, as in draft.items.2.risks.4, while agent labels use brackets. The
  // material price row points into the price list yet still belongs to item 2. Issues made without
  // an item go through of_item, which puts the item's path in front; one with no part of its own,
  // such as the missing bending process, ends up at the item itself.
  const Case cases[] = {
      {issues::no_items(), Severity::error, "draft.items", std::nullopt},
      {issues::validity_too_long(), Severity::error, "pricing.validity_days", std::nullopt},
      {issues::item_name_empty(box), Severity::error, "draft.items.2.name", 2},
      {issues::item_no_costs(box), Severity::error, "draft.items.2", 2},
      {issues::item_risk(box, 4), Severity::error, "draft.items.2.risks.4", 2},
      {issues::item_no_sources(box), Severity::warning, "draft.items.2.sources", 2},
      {issues::material_price(box, panel, 7, "Q235"), Severity::error,
       "pricing.materials.7.price_per_kg", 2},
      {issues::part_blank_sizes(box, panel), Severity::error, "draft.items.2.sheet_parts.1", 2},
      {issues::bought_unit_cost_zero(box, {BoughtKind::outsourced, 3, "Paint"}), Severity::warning,
       "draft.items.2.outsourced.3.unit_cost", 2},
      {issues::of_item(issues::process_not_in_library({1, 3, "喷粉"}), box), Severity::note,
       "draft.items.2.processes.1.process", 2},
      {issues::of_item(issues::no_bending_process(), box), Severity::warning, "draft.items.2", 2},
      {issues::of_item(issues::hand_hours_negative(panel, PartWork::bending), box), Severity::error,
       "draft.items.2.sheet_parts.1.hand_bend_hours", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.raised.severity, c.severity) << c.raised.issue.agent;
    EXPECT_EQ(c.raised.issue.path, c.path) << c.raised.issue.agent;
    EXPECT_EQ(c.raised.issue.item, c.item) << c.raised.issue.agent;
    // The name comes with the item index: both are set, untrimmed, or the name is empty.
    EXPECT_EQ(c.raised.issue.name, c.item ? " Box " : "") << c.raised.issue.agent;
  }
}

TEST(Issues, PartLevelIssuesTakeTheItemLabel) {
  // The two numbers differ on purpose: the second, 3, goes into the agent label processes[3],
  // while the first, 1, goes into the path, as the processes.1 row above shows.
  const Raised merged = issues::of_item(issues::process_hours_negative({1, 3, "焊接"}), box);
  EXPECT_EQ(merged.issue.agent, "items[2] \" Box \" processes[3] \"焊接\": hours must be ≥ 0");
  // The item label is added to the agent text only; the Chinese text names just the process.
  EXPECT_EQ(merged.issue.zh, "工序“焊接”的工时不能为负");
  const Raised cut = issues::of_item(issues::no_cutting_process(), box);
  // rfind from position 0 is a starts-with test. This issue has no part label, so its sentence
  // follows the item label directly, without a colon.
  EXPECT_EQ(cut.issue.agent.rfind("items[2] \" Box \" sheet parts give cut_m", 0), 0u);
}

TEST(Issues, LabelsFollowHowThePartIsGiven) {
  // Same index and name both times, so the changed noun can only come from the flag.
  EXPECT_EQ(issues::part_qty(box, panel).issue.zh, "钣金件“Panel”的数量必须大于 0");
  EXPECT_EQ(issues::part_qty(box, weighed).issue.zh, "零件“Panel”的数量必须大于 0");
  EXPECT_EQ(issues::part_qty(box, weighed).issue.en, "the quantity of part “Panel” must be more than 0");
  EXPECT_EQ(issues::bought_qty(box, {BoughtKind::purchased, 0, "Lock"}).issue.zh,
            "外购件“Lock”的数量必须大于 0");
  // The kind of bought line picks the list named in the agent label, here outsourced[0]; for
  // purchased lines the Chinese text says 外购件.
  EXPECT_EQ(issues::bought_qty(box, {BoughtKind::outsourced, 0, "Paint"}).issue.agent,
            "items[2] \" Box \" outsourced[0] \"Paint\": qty must be > 0");
}

TEST(Issues, ConfirmMissingWithAndWithoutAShare) {
  // The share arrives as finished text, without the percent sign. The flag false gives the medium
  // risk wording, true the high one.
  const Issue shared = issues::item_confirm_missing(box, "42", false).issue;
  EXPECT_EQ(shared.en,
            "42% of the cost rests on assumptions (medium risk), but no points for the customer to "
            "confirm are listed");
  EXPECT_EQ(shared.zh, "42% 的成本基于假设（中风险），但没有列出需客户确认的事项");
  // With a share of "0" the texts for people leave the percentage out and speak of the rating
  // alone, while the agent text still says 0%.
  const Issue bare = issues::item_confirm_missing(box, "0", true).issue;
  EXPECT_EQ(bare.en, "rated high risk, but no points for the customer to confirm are listed");
  EXPECT_EQ(bare.zh, "评估为高风险，但没有列出需客户确认的事项");
  EXPECT_EQ(bare.agent,
            "items[2] \" Box \": 0% of the cost rests on assumptions (risk high) but `confirm` is "
            "empty: what should the customer confirm?");
}

}  // namespace
}  // namespace corvane
