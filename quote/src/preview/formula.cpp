/*
 * Builds the explanation of a process's hours as segments: numbers from inputs carry a path, the
 * text between them none. Calls chain, and finish ends the chain by moving the segments out.
 */
#include "preview/formula.hpp"

#include "preview/numbers.hpp"

namespace corvane {

Formula& Formula::text(std::string_view text) {
  segments_.push_back({std::string(text), std::nullopt});
  return *this;
}

Formula& Formula::number(double value, std::string path) {
  segments_.push_back({number_display(value), std::move(path)});
  return *this;
}

Formula& Formula::times(double value, std::string path) {
  // Put in front so that the brackets enclose everything so far: "2 + 3" times 4 becomes "(2 + 3)
  // × 4".
  segments_.insert(segments_.begin(), FormulaSegment{"(", std::nullopt});
  text(") × ");
  return number(value, std::move(path));
}

std::string Formula::joined() const { return formula_text(segments_); }

std::vector<FormulaSegment> Formula::finish(double computed_hours) && {
  // An empty formula stays empty instead of turning into a bare " = 0 h".
  if (!segments_.empty()) {
    text(" = ");
    segments_.push_back({number_display(round2(computed_hours)), std::nullopt});
    text(" h");
  }
  return std::move(segments_);
}

std::string formula_text(const std::vector<FormulaSegment>& segments) {
  std::string out;
  for (const FormulaSegment& s : segments) out += s.text;
  return out;
}

}  // namespace corvane
