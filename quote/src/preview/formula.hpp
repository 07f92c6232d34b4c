// How the hours of a process cost were worked out, kept as segments so that each number can
// point at the input it came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/records.hpp"

namespace corvane {

class Formula {
 public:
  Formula& text(std::string_view text);
  // The value in the number display, pointing at `path`.
  Formula& number(double value, std::string path);
  // "(" + formula + ") × <value>".
  Formula& times(double value, std::string path);

  bool empty() const { return segments_.empty(); }
  std::string joined() const;
  // Ends the formula with " = <hours rounded to the cent> h" and hands over the segments.
  std::vector<FormulaSegment> finish(double computed_hours) &&;

 private:
  std::vector<FormulaSegment> segments_;
};

std::string formula_text(const std::vector<FormulaSegment>& segments);

}  // namespace corvane
