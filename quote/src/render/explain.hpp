#pragma once
// How each derived figure of a quote is computed, in the quote's language: the text the
// editor shows for a figure ("<figure> = <expression> = <result>") and the paths of the
// inputs and figures the expression uses.

#include "annotation.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// The explainer of a quote's figures; it refers to `quote`, which must outlive it. Figures
// that are not shown (those of a failed item, the totals of an incomplete quotation) and
// figures that are not computed (the quotation's number and dates) have no explanation.
Explainer explain_derived(const Quote& quote, const Labels& labels);

// Gross margins as the documents show them: gross profit ÷ price excluding VAT, rounded to
// three decimals, 0 when the price is not above 0.
double line_margin(const Line& line);
double order_margin(const Totals& totals);

}  // namespace corvane::quote
