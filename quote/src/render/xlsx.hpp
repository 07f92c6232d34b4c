#pragma once
// A small XLSX writer: worksheets of text and number cells in a fixed set of formats,
// column widths and frozen panes, one shared-string table, the styles part and the document
// properties, packed into a ZIP archive. The first failure (an invalid sheet name, a cell
// beyond the sheet, a text longer than a cell holds) is kept and reported when the workbook
// is saved, as "<step>: <cause>".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace corvane::xlsx {

// Every format uses the font "Microsoft YaHei", 10 pt unless said otherwise.
enum class Format : std::uint8_t {
  plain,        // no border
  title,        // 14 pt, bold, #0f1b2a
  meta,         // 9 pt, #6a7684
  header,       // bold, background #f4f6f9, border #d8dee5
  text,         // border #d8dee5
  wrapped,      // text that wraps
  money,        // border, "#,##0.00"
  number,       // border, "0.###"
  total,        // bold
  total_money,  // bold, "#,##0.00"
};

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;
inline constexpr std::size_t kMaxCellText = 32767;  // UTF-16 code units
inline constexpr std::size_t kMaxSheetName = 31;

struct Shared;

class Worksheet {
 public:
  const std::string& name() const { return name_; }

  // An empty text writes an empty cell in the format.
  void write_string(std::uint32_t row, std::uint32_t col, std::string_view text, Format format);
  void write_number(std::uint32_t row, std::uint32_t col, double value, Format format);
  void write_blank(std::uint32_t row, std::uint32_t col, Format format);
  // Width in characters of the default font.
  void set_column_width(std::uint32_t col, double width);
  // Rows above `row` and columns left of `col` stay in view.
  void freeze_panes(std::uint32_t row, std::uint32_t col);

 private:
  friend class Workbook;
  struct Cell {
    enum class Kind : std::uint8_t { blank, string, number } kind = Kind::blank;
    Format format = Format::plain;
    double number = 0;
    std::uint32_t string = 0;  // index into the shared strings
  };
  Worksheet(Shared& shared, std::string name) : shared_(shared), name_(std::move(name)) {}
  bool place(std::string_view step, std::uint32_t row, std::uint32_t col);
  std::string xml(bool selected) const;

  Shared& shared_;
  std::string name_;
  std::map<std::uint32_t, std::map<std::uint32_t, Cell>> rows_;
  std::map<std::uint32_t, double> widths_;
  std::uint32_t freeze_row_ = 0, freeze_col_ = 0;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Sheet names: 1 to 31 characters, none of [ ] : * ? / \, no apostrophe at either end,
  // different from every other sheet's name regardless of case.
  Worksheet& add_worksheet(std::string_view name);

  // The package, created at `now_ms` (milliseconds since the epoch, written in UTC), or the
  // first failure.
  Result<std::vector<std::uint8_t>> save(std::int64_t now_ms) const;

 private:
  std::unique_ptr<Shared> shared_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
};

// The cell reference of a zero-based row and column ("A1", "AB12").
std::string cell_name(std::uint32_t row, std::uint32_t col);

}  // namespace corvane::xlsx
