/*
 * Holds the fixed wording of the quotation in Chinese and English and picks one set by locale.
 * Each set joins a table of texts, a table of formula sentences and a flag that says whether it is
 * English. Rendering code looks a text up by its position alone, so a position must carry the same
 * meaning in both tables. Words in braces are markers to be replaced with values before the text
 * is shown. The sets are compile-time constants, so the references handed out stay valid for the
 * whole run and can be shared freely.
 */
#include "labels.hpp"

namespace corvane::quote {
namespace {

// The numbers at the end of the rows are only comments; the order of the rows is what counts. A
// row inserted in the middle moves all later texts to other positions, so add it to both tables
// and adjust the index constants with it. Some runs are reached by adding an offset to their first
// row and must stay together in order: risk levels 107 to 110, level words 134 to 136, difficulty
// 142 to 144. Don't merge equal texts: rows 20 and 145 match here but are "Qty" and "Amount" in
// English.
constexpr LabelTable kChinese = {{
    "zh-CN",  // 0
    "报价单",  // 1
    "QUOTATION",  // 2
    "成本核算明细",  // 3
    "内部资料 · 严禁外传",  // 4
    "报价单号",  // 5
    "报价日期",  // 6
    "有效期至",  // 7
    "客户名称",  // 8
    "联系人",  // 9
    "电话",  // 10
    "邮箱",  // 11
    "地址",  // 12
    "项目名称",  // 13
    "询价编号",  // 14
    "感谢贵司的询价与信任。根据贵司提供的图纸及技术资料，现就下列产品报价如下：",  // 15
    "序号",  // 16
    "产品名称",  // 17
    "图号/规格",  // 18
    "材质",  // 19
    "数量",  // 20
    "交期",  // 21
    "见商务条款",  // 22
    "不含税单价",  // 23
    "含税单价",  // 24
    "含税总价",  // 25
    "不含税合计",  // 26
    "增值税",  // 27
    "含税合计",  // 28
    "金额大写",  // 29
    "商务条款",  // 30
    "报价有效期",  // 31
    "本报价自报价日期起 {days} 天内有效",  // 32
    "交货方式",  // 33
    "付款方式",  // 34
    "发票",  // 35
    "包装",  // 36
    "质保",  // 37
    "报价说明",  // 38
    "供方",  // 39
    "需方确认",  // 40
    "授权代表（签字/盖章）",  // 41
    "日期",  // 42
    "税号",  // 43
    "开户行及账号",  // 44
    "金额单位：人民币元",  // 45
    "需求分析",  // 46
    "需求概述",  // 47
    "报价要求",  // 48
    "类别",  // 49
    "要求",  // 50
    "出处",  // 51
    "客户资料",  // 52
    "文件",  // 53
    "内容",  // 54
    "估算假设",  // 55
    "待与客户确认",  // 56
    "核算提示",  // 57
    "核算参数",  // 58
    "以上参数适用于本报价单的全部报价项。",  // 59
    "{days} 天",  // 60
    "单品成本拆解",  // 61
    "自制钣金件（材料）",  // 62
    "零件",  // 63
    "厚度 mm",  // 64
    "下料尺寸 mm",  // 65
    "件数",  // 66
    "单件重 kg",  // 67
    "重量 kg",  // 68
    "单价 元/kg",  // 69
    "材料费（含损耗）",  // 70
    "评估工时",  // 71
    "工序",  // 72
    "工时 h",  // 73
    "依据",  // 74
    "计算 / 依据",  // 75
    "费率 元/h",  // 76
    "按各工序费率",  // 77
    "外购件",  // 78
    "外协",  // 79
    "规格",  // 80
    "单价",  // 81
    "金额",  // 82
    "成本汇总（每单位）",  // 83
    "人工费",  // 84
    "制造费用分摊",  // 85
    "小计",  // 86
    "洁净包装费",  // 87
    "物流及运输保险费",  // 88
    "生产总成本",  // 89
    "毛利",  // 90
    "毛利率",  // 91
    "成本与毛利汇总",  // 92
    "订单总成本",  // 93
    "采购与外协清单（按订单数量）",  // 94
    "板材/型材",  // 95
    "净重 kg",  // 96
    "含损耗 kg",  // 97
    "约需整板",  // 98
    "估算金额",  // 99
    "无",  // 100
    "材料损耗",  // 101
    "人工单价",  // 102
    "冗余工时",  // 103
    "密度 g/cm³",  // 104
    "本文件含成本与毛利信息，仅供内部评审使用。",  // 105
    "风险提示",  // 106
    "高风险",  // 107
    "中风险",  // 108
    "低风险",  // 109
    "依据明确",  // 110
    "共 {items} 项报价，其中 {flagged} 项需要关注（高风险 {high} 项、中风险 {medium} 项）；订单成本中约 {share} 基于估算而非客户资料。",  // 111
    "所有报价项均有客户资料依据，未发现明显风险。",  // 112
    "风险等级取以下最高者：估算占比（≥ 40% 高，≥ 15% 中，> 0 低）、工程师对资料完整度的判断、风险说明与核算提示。标“估”的行不是来自客户资料，而是估算或假设。",  // 113
    "估算占比",  // 114
    "风险说明",  // 115
    "{share} 的成本基于估算：{names}",  // 116
    "核算提示：",  // 117
    "需客户确认",  // 118
    "待确认事项",  // 119
    "以下标注 ※ 的事项请贵司确认；如与本报价的依据不同，我司将相应调整报价。",  // 120
    "估",  // 121
    "手动调价",  // 122
    "按成本模型计算的单价",  // 123
    "最低单价",  // 124
    "，不低于最低单价 {value}",  // 125
    "计算公式（每单位产品）",  // 126
    "",  // 127: the formula lines, below
    "待填写",  // 128
    "图号",  // 129
    "表面处理",  // 130
    "单位",  // 131
    "备注",  // 132
    "把握",  // 133
    "高",  // 134
    "中",  // 135
    "低",  // 136
    "切割长度",  // 137
    "穿孔",  // 138
    "折弯",  // 139
    "折弯难度",  // 140
    "难度",  // 141
    "简单",  // 142
    "一般",  // 143
    "复杂",  // 144
    "数量",  // 145
    "本项有错误，改正后才能计算",  // 146
    "报价单有错误，改正后才能合计",  // 147
    "生产成本",  // 148
    "毛利",  // 149
    "长",  // 150
    "宽",  // 151
    "厚",  // 152
    "密度",  // 153
    "单件重",  // 154
    "重量",  // 155
    "单价",  // 156
    "工时",  // 157
    "算得工时",  // 158
    "费率",  // 159
    "手填",  // 160
    "算得",  // 161
    "难度标准",  // 162
    "工艺库没有为这道工序设定难度标准",  // 163
    "估算部分",  // 164
    "估算的行",  // 165
    "风险等级",  // 166
    "取最高",  // 167
    "{n} 条",  // 168
    "报价项数",  // 169
    "需要关注的项",  // 170
    "由系统生成",  // 171
    "保存当天",  // 172
    "来自",  // 173
    "下料面积",  // 174
    "整板",  // 175
}};

// Marker names must match the Chinese rows exactly, though their order may differ: row 111 starts
// with {flagged} here and with {items} there. Row 116 is an exception, as the item card cuts it at
// {share} first and {names} second. Spaces and punctuation at the ends belong to the text: row 117
// ends with a space because the first warning follows directly, and row 125 starts with a comma
// because it continues a sentence. Row 127 is empty but keeps its place, so that the later rows
// don't move.
constexpr LabelTable kEnglish = {{
    "en",  // 0
    "Quotation",  // 1
    "报价单",  // 2
    "Cost Breakdown",  // 3
    "Internal · Confidential",  // 4
    "Quotation No.",  // 5
    "Date",  // 6
    "Valid until",  // 7
    "Customer",  // 8
    "Contact",  // 9
    "Phone",  // 10
    "Email",  // 11
    "Address",  // 12
    "Project",  // 13
    "Inquiry ref.",  // 14
    "Thank you for your inquiry. Based on the drawings and documents you provided, we are pleased to quote as follows:",  // 15
    "No.",  // 16
    "Product",  // 17
    "Drawing / spec.",  // 18
    "Material",  // 19
    "Qty",  // 20
    "Lead time",  // 21
    "See terms",  // 22
    "Unit price excl. VAT",  // 23
    "Unit price incl. VAT",  // 24
    "Amount incl. VAT",  // 25
    "Total excl. VAT",  // 26
    "VAT",  // 27
    "Total incl. VAT",  // 28
    "In words (RMB)",  // 29
    "Commercial terms",  // 30
    "Validity",  // 31
    "This quotation is valid for {days} days from its date",  // 32
    "Delivery",  // 33
    "Payment",  // 34
    "Invoice",  // 35
    "Packaging",  // 36
    "Warranty",  // 37
    "Notes",  // 38
    "Supplier",  // 39
    "Accepted by the buyer",  // 40
    "Authorized signature / stamp",  // 41
    "Date",  // 42
    "Tax ID",  // 43
    "Bank account",  // 44
    "Amounts in CNY",  // 45
    "Requirements analysis",  // 46
    "What the customer needs",  // 47
    "Quotation requirements",  // 48
    "Topic",  // 49
    "Requirement",  // 50
    "Source",  // 51
    "Customer documents",  // 52
    "File",  // 53
    "Content",  // 54
    "Estimating assumptions",  // 55
    "To confirm with the customer",  // 56
    "Checks",  // 57
    "Calculation parameters",  // 58
    "The parameters above apply to every item of this quotation.",  // 59
    "{days} days",  // 60
    "Cost per item",  // 61
    "Self-made sheet-metal parts (material)",  // 62
    "Part",  // 63
    "Thk. mm",  // 64
    "Blank mm",  // 65
    "Pcs",  // 66
    "kg / pc",  // 67
    "Weight kg",  // 68
    "CNY / kg",  // 69
    "Material (incl. loss)",  // 70
    "Evaluated hours",  // 71
    "Process",  // 72
    "Hours",  // 73
    "Basis",  // 74
    "Formula / basis",  // 75
    "Rate CNY/h",  // 76
    "at each process's rate",  // 77
    "Purchased parts",  // 78
    "Outsourced work",  // 79
    "Spec.",  // 80
    "Unit cost",  // 81
    "Amount",  // 82
    "Cost roll-up (per unit)",  // 83
    "Direct labour",  // 84
    "Factory overhead",  // 85
    "Subtotal",  // 86
    "Cleanroom packaging",  // 87
    "Logistics and insurance",  // 88
    "Production cost",  // 89
    "Gross profit",  // 90
    "Gross margin",  // 91
    "Cost and margin summary",  // 92
    "Order cost",  // 93
    "Purchasing and outsourcing (order quantities)",  // 94
    "Sheet and bar stock",  // 95
    "Net kg",  // 96
    "With loss kg",  // 97
    "Sheets (approx.)",  // 98
    "Est. cost",  // 99
    "None",  // 100
    "Material loss",  // 101
    "Labour rate",  // 102
    "Extra hours",  // 103
    "Density g/cm³",  // 104
    "Contains costs and margins. For internal review only.",  // 105
    "Risks",  // 106
    "High risk",  // 107
    "Medium risk",  // 108
    "Low risk",  // 109
    "Well defined",  // 110
    "{flagged} of {items} items need attention ({high} high, {medium} medium); about {share} of the order's cost rests on estimates rather than the customer's documents.",  // 111
    "Every item is backed by the customer's documents; no notable risks.",  // 112
    "The risk level is the highest of: the share of the cost that is estimated (≥ 40% high, ≥ 15% medium, > 0 low), the engineer's view of how complete the documents are, the risk notes and the checks. Rows marked “est.” are estimates or assumptions, not taken from the customer's documents.",  // 113
    "Estimated share",  // 114
    "Risk notes",  // 115
    "{share} of the cost is estimated: {names}",  // 116
    "Check: ",  // 117
    "To confirm",  // 118
    "To be confirmed",  // 119
    "Please confirm the points marked ※; if they differ from what this quotation assumes, we will adjust the price accordingly.",  // 120
    "est.",  // 121
    "Price set by hand",  // 122
    "Price from the cost model",  // 123
    "Minimum unit price",  // 124
    ", and at least the minimum unit price {value}",  // 125
    "Formulas (per unit)",  // 126
    "",  // 127: the formula lines, below
    "To fill in",  // 128
    "Drawing no.",  // 129
    "Finish",  // 130
    "Unit",  // 131
    "Remarks",  // 132
    "Confidence",  // 133
    "high",  // 134
    "medium",  // 135
    "low",  // 136
    "Cut length",  // 137
    "Pierces",  // 138
    "Bends",  // 139
    "Bend level",  // 140
    "Level",  // 141
    "simple",  // 142
    "normal",  // 143
    "complex",  // 144
    "Amount",  // 145
    "this item has errors; it is computed once they are fixed",  // 146
    "the quotation has errors; it adds up once they are fixed",  // 147
    "production cost",  // 148
    "margin",  // 149
    "length",  // 150
    "width",  // 151
    "thickness",  // 152
    "density",  // 153
    "weight per piece",  // 154
    "weight",  // 155
    "price per kg",  // 156
    "hours",  // 157
    "computed hours",  // 158
    "rate",  // 159
    "set by hand",  // 160
    "computed",  // 161
    "standard",  // 162
    "the process library gives this process no levels",  // 163
    "estimated cost",  // 164
    "estimated lines",  // 165
    "risk level",  // 166
    "the highest of",  // 167
    "{n}",  // 168
    "items",  // 169
    "items that need attention",  // 170
    "set by the system",  // 171
    "the day it is saved",  // 172
    "from",  // 173
    "blank area",  // 174
    "stock sheet",  // 175
}};

// These sentences explain the calculation to the reader; editing one changes no figure, so they
// have to be kept in line with the pricing code by hand. They run in the order of the calculation,
// later ones using the results of earlier ones. As an example of the first two, a blank of 1000 ×
// 500 × 2 mm at 7.85 g/cm³ weighs 7.85 kg, and at 6 per kg with 10% loss its material costs 51.81.
constexpr FormulaTable kChineseFormulas = {{
    "下料重量 = 长 × 宽 × 厚 × 密度 × 件数（图纸给出重量时用给出的重量）",
    "材料费 = 下料重量 × 材料单价 × (1 + 材料损耗 {loss})",
    "工时 = 评估工时 × (1 + 冗余工时 {redundancy})",
    "人工费 = Σ 各工序工时 × (1 + 冗余工时 {redundancy}) × 该工序费率（未设时为人工单价 {labor_rate}）",
    "制造费用分摊 = 人工费 × {overhead}",
    "外购件 = 采购单价 × 数量 × (1 + {purchased})",
    "外协 = 外协单价 × 数量 × (1 + {outsourced})",
    "小计 = 材料费 + 人工费 + 制造费用分摊 + 外购件 + 外协",
    "生产总成本 = 小计 × (1 + 洁净包装费 {packaging} + 物流及运输保险费 {logistics})",
    "不含税单价 = 生产总成本 ÷ (1 − 毛利率 {margin})，四舍五入到分{min}（手动调价的行用手动单价）",
    "含税单价 = 不含税单价 × (1 + 增值税 {vat})",
    "含税总价 = 含税单价 × 数量",
}};

// Keep the same sentences in the same order as the Chinese table, with the same markers. The {min}
// marker follows its word without a space, so that the sentence still reads well when nothing is
// put there. The margin is a share of the price, not of the cost: a subtotal of 100 with 3%
// packaging and 2% logistics costs 105, and a 30% margin gives 105 ÷ 0.7 = 150, of which 45 is
// profit.
constexpr FormulaTable kEnglishFormulas = {{
    "Blank weight = length × width × thickness × density × count (or the weight the drawing gives)",
    "Material = blank weight × price per kg × (1 + material loss {loss})",
    "Hours = evaluated hours × (1 + extra hours {redundancy})",
    "Direct labour = Σ process hours × (1 + extra hours {redundancy}) × the process's rate (the labour rate {labor_rate} when unset)",
    "Factory overhead = direct labour × {overhead}",
    "Purchased parts = unit cost × quantity × (1 + {purchased})",
    "Outsourced work = unit cost × quantity × (1 + {outsourced})",
    "Subtotal = material + direct labour + factory overhead + purchased parts + outsourced work",
    "Production cost = subtotal × (1 + cleanroom packaging {packaging} + logistics and insurance {logistics})",
    "Unit price excl. VAT = production cost ÷ (1 − gross margin {margin}), rounded to the cent{min} (rows priced by hand keep their price)",
    "Unit price incl. VAT = unit price excl. VAT × (1 + VAT {vat})",
    "Amount incl. VAT = unit price incl. VAT × quantity",
}};

// The flag has to agree with the tables beside it. The item card uses it to choose list separators
// and the language of warnings, so a wrong flag would mix two languages in one sentence.
constexpr Labels kChineseLabels{kChinese, kChineseFormulas, false};
constexpr Labels kEnglishLabels{kEnglish, kEnglishFormulas, true};

}  // namespace

// The match is exact and case-sensitive: "en" is English, while "EN" and "en-US" are not.
bool is_english(std::string_view locale) { return locale == "en"; }

// Doesn't fail on an unknown or empty locale, which gets the Chinese set. The result refers to a
// constant, so callers may keep the reference and need not copy the tables.
const Labels& labels_for(std::string_view locale) {
  return is_english(locale) ? kEnglishLabels : kChineseLabels;
}

}  // namespace corvane::quote
