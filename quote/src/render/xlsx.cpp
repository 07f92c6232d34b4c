/*
 * Builds an xlsx file in memory: a ZIP package of XML parts. Worksheets collect cells, widths and
 * frozen panes in sorted containers, and nothing is turned into XML until Workbook::save(). All
 * sheets of a workbook share one Shared object, which holds the table of distinct texts and the
 * first failure. Writing methods report nothing themselves: once a failure is recorded the later
 * ones do nothing, and save() returns it as the error. The parts refer to each other by position
 * and number, so the order of styles, sheets and shared strings must agree between the functions
 * that write them.
 */
#include "xlsx.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>

// Texts in the XML parts go through the documents' escaper: & < > " and ' become references
// that XML reads back as they were.
#include "html.hpp"
#include "lib/number_text.hpp"
#include "lib/text_buffer.hpp"
#include "utc_time.hpp"
#include "xml_text.hpp"
#include "zip.hpp"

namespace corvane::xlsx {

// Hashes texts and their views alike, so that looking a view up makes no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    // A std::string argument arrives as a view, so the stored key and the looked-up view get the
    // same hash.
    return std::hash<std::string_view>{}(text);
  }
};

// What the sheets of one workbook share: the first failure and the shared-string table.
struct Shared {
  std::optional<std::string> failure;  // the first one; later steps are not taken
  std::vector<std::string> strings;  // in the order first written, as the file lists them
  // From a text to its position in strings. Both the hash and std::equal_to<> have to be
  // transparent for find() to accept a view.
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index;
  // Counts every intern() call, repeated texts included; it becomes the count attribute of the
  // shared-string part.
  std::size_t references = 0;

  void fail(std::string step, std::string_view cause) {
    // Later causes are dropped, so the error names the step where things first went wrong.
    if (!failure) failure = std::move(step) + ": " + std::string(cause);
  }
  // Returns the text's position in strings, adding it on first use. "kg" written three times is
  // stored once, gets the same number each time and raises references by 3. Numbers already handed
  // out sit in cells, so strings may only grow at its end.
  std::uint32_t intern(std::string_view text) {
    ++references;
    auto found = index.find(text);
    if (found != index.end()) return found->second;
    // Taken before the text is appended, so that it is the new entry's index and not the new size.
    auto n = static_cast<std::uint32_t>(strings.size());
    strings.emplace_back(text);
    index.emplace(std::string(text), n);
    return n;
  }
};

namespace {

constexpr std::string_view kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kApplication = "VORN Corvane";

// The failing call as shown in an error, with the zero-based row and column the caller passed:
// "worksheet.write_string(3, 0)".
std::string step_at(std::string_view call, std::uint32_t row, std::uint32_t col) {
  return std::string(call) + "(" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

// For error messages only: quotes and backslashes get a backslash, so that the end of the name
// stays recognisable. XML parts use the html escaper instead.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The number as an XML Schema double: the shortest text that reads back the same.
std::string number_text(double value) { return format_number(value); }

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Spreadsheet programs treat sheet names that differ only in case as the same, so "Costs" and
// "COSTS" must clash. Only ASCII letters are folded; all other bytes have to match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lower_ascii(a[k]) != lower_ascii(b[k])) return false;
  return true;
}

// Gives the reason a sheet name cannot be used, or nullopt when it can. The empty name is ruled
// out before front() and back() are called, which need at least one character. The returned views
// point to literals and stay valid.
std::optional<std::string_view> sheet_name_fault(std::string_view name) {
  auto length = utf16_length(name);
  if (!length) return "the name is not valid UTF-8";
  if (*length == 0) return "the name is empty";
  // The limit is compared with the UTF-16 length, not with the bytes: a name of four Chinese
  // characters counts as 4 although it takes 12 bytes.
  if (*length > kMaxSheetName) return "the name is longer than 31 characters";
  if (name.find_first_of("[]:*?/\\") != std::string_view::npos)
    return "the name contains one of [ ] : * ? / \\";
  if (name.front() == '\'' || name.back() == '\'')
    return "the name starts or ends with an apostrophe";
  // The cast matters where char is signed: the bytes of non-ASCII characters would be negative
  // there and pass for control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "the name contains a control character";
  return std::nullopt;
}

// The index of each format in the styles part's cell formats (the enum's order).
unsigned style_index(Format f) { return static_cast<unsigned>(f); }

// The styles part. Fonts, fills, borders and cell formats are referred to by their position in
// their lists, so an entry put in the middle shifts every later reference, and each count
// attribute has to be kept equal to the number of entries.
std::string styles_xml() {
  std::string x(kXmlHead);
  x += "<styleSheet xmlns=\"";
  x += kMainNs;
  x += "\">";
  // Ids below 164 are kept for built-in number formats, so the first custom one is 164. It shows
  // up to three decimals: 12.3456 appears as 12.346, while the cell keeps the full value.
  x += "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.###\"/></numFmts>";
  const auto font = [](bool bold, std::string_view size, std::string_view rgb) {
    std::string f = bold ? "<font><b/>" : "<font>";
    f += "<sz val=\"" + std::string(size) + "\"/>";
    if (!rgb.empty()) f += "<color rgb=\"" + std::string(rgb) + "\"/>";
    return f + "<name val=\"Microsoft YaHei\"/><family val=\"2\"/><charset val=\"134\"/></font>";
  };
  // By position: 0 is the body text, 1 the large bold one, 2 the small grey one and 3 the body
  // text in bold. The fontId values below mean these.
  x += "<fonts count=\"4\">";
  x += font(false, "10", "");
  x += font(true, "14", "FF0F1B2A");
  x += font(false, "9", "FF6A7684");
  x += font(true, "10", "");
  x += "</fonts>";
  // Spreadsheet programs reserve the first two fills for none and gray125, whatever the file says,
  // so the first usable fill of our own is number 2.
  x += "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
       "<fill><patternFill patternType=\"gray125\"/></fill>"
       "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFF4F6F9\"/>"
       "<bgColor indexed=\"64\"/></patternFill></fill></fills>";
  // Border 0 has no lines; border 1 has a thin one on each side. The sides must come in this
  // order, as the schema defines them as a sequence.
  x += "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border><border>";
  for (std::string_view side : {"left", "right", "top", "bottom"}) {
    x.append("<").append(side).append(" style=\"thin\"><color rgb=\"FFD8DEE5\"/></");
    x.append(side).append(">");
  }
  x += "<diagonal/></border></borders>";
  // The single base style, which the xfId="0" of every cell format below points to.
  x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
       "</cellStyleXfs>";
  // In the order of Format.
  x += "<cellXfs count=\"10\">";
  // Entry 0 applies to cells that name no style, which is why xml() leaves the style attribute out
  // for Format::plain.
  x += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  x += "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
  x += "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
  // The only format with the solid fill. Its text wraps, so a heading longer than its column stays
  // readable.
  x += "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
       "applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment vertical=\"center\" "
       "wrapText=\"1\"/></xf>";
  x += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
       "applyAlignment=\"1\"><alignment vertical=\"top\"/></xf>";
  x += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
       "applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>";
  // Number format 4 is built in: thousands separators and two decimals, so 1234.5 is shown as
  // 1,234.50. The last entry uses it as well, in bold and without a border.
  x += "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" "
       "applyNumberFormat=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment "
       "vertical=\"top\"/></xf>";
  // Uses the custom format 164 declared at the top of this part.
  x += "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" "
       "applyNumberFormat=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment "
       "vertical=\"top\"/></xf>";
  x += "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
  x += "<xf numFmtId=\"4\" fontId=\"3\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
       "applyNumberFormat=\"1\" applyFont=\"1\"/>";
  x += "</cellXfs>";
  x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
       "builtinId=\"0\"/></cellStyles>";
  x += "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
  return x;
}

// Lists the texts in the order of their numbers, since a cell names its text only by position. It
// is complete only when no more cells will be written, so save() builds it from the final table.
std::string shared_strings_xml(const Shared& shared) {
  std::string x(kXmlHead);
  x += "<sst xmlns=\"";
  x += kMainNs;
  x += "\" count=\"" + std::to_string(shared.references) + "\" uniqueCount=\"" +
       std::to_string(shared.strings.size()) + "\">";
  for (const auto& s : shared.strings) {
    // Without xml:space a reader may drop spaces at the start and end of a text.
    x += "<si><t xml:space=\"preserve\">";
    html::escape_into(x, cell_text(s));
    x += "</t></si>";
  }
  x += "</sst>";
  return x;
}

// Each part needs a content type. The xml default is too general for the parts listed here, so
// each gets an override, whose name must match the path under which save() adds the part.
// Worksheets are numbered from 1.
std::string content_types_xml(std::size_t sheets) {
  std::string x(kXmlHead);
  x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/"
       "vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
       "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
       "vnd.openxmlformats-package.core-properties+xml\"/>"
       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  for (std::size_t k = 1; k <= sheets; ++k) {
    x += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(k) +
         ".xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  x += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  x += "</Types>";
  return x;
}

// The entry point of the package: from here a reader finds the workbook part and the two property
// parts.
std::string root_rels_xml() {
  std::string x(kXmlHead);
  x += "<Relationships xmlns=\"";
  x += kPackageRelNs;
  x += "\"><Relationship Id=\"rId1\" Type=\"";
  x += kRelNs;
  x += "/officeDocument\" Target=\"xl/workbook.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
       "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"";
  x += kRelNs;
  x += "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
  return x;
}

// Sheet k gets the id rIdk, the same one save() writes in the workbook's sheet list. Styles and
// shared strings take the next two ids: with four sheets these are rId5 and rId6. Targets are
// relative to the xl folder.
std::string workbook_rels_xml(std::size_t sheets) {
  std::string x(kXmlHead);
  x += "<Relationships xmlns=\"";
  x += kPackageRelNs;
  x += "\">";
  const auto rel = [&](std::size_t id, std::string_view type, const std::string& target) {
    x += "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + std::string(kRelNs) + "/" +
         std::string(type) + "\" Target=\"" + target + "\"/>";
  };
  for (std::size_t k = 1; k <= sheets; ++k)
    rel(k, "worksheet", "worksheets/sheet" + std::to_string(k) + ".xml");
  rel(sheets + 1, "styles", "styles.xml");
  rel(sheets + 2, "sharedStrings", "sharedStrings.xml");
  x += "</Relationships>";
  return x;
}

// Keeps the last two digits and pads with a zero: 7 gives "07". Larger numbers lose their front
// digits, so w3c_time() splits the year first.
std::string two_digits(unsigned n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// W3CDTF in UTC: "2024-06-10T06:13:20Z".
std::string w3c_time(const UtcTime& t) {
  // The year is written in two halves, 2024 as "20" and "24", which gives four digits for the
  // years 0 to 9999. save() has turned away all others, negative ones included, before this cast.
  auto year = static_cast<unsigned>(t.year);
  return two_digits(year / 100) + two_digits(year % 100) + "-" + two_digits(t.month) + "-" +
         two_digits(t.day) + "T" + two_digits(t.hour) + ":" + two_digits(t.minute) + ":" +
         two_digits(t.second) + "Z";
}

// One time serves as both creation and modification. It holds only digits, hyphens, colons and the
// letters T and Z, so it needs no escaping.
std::string core_xml(const std::string& created) {
  std::string x(kXmlHead);
  x +=
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
      "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  x += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + created + "</dcterms:created>";
  x += "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + created + "</dcterms:modified>";
  x += "</cp:coreProperties>";
  return x;
}

// The sheet count appears twice, in the heading pairs and as the size of the title list, and both
// must equal the number of names written. Names may hold & or ' and are escaped.
std::string app_xml(const std::vector<std::unique_ptr<Worksheet>>& sheets) {
  std::string x(kXmlHead);
  x += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "docPropsVTypes\">";
  x += "<Application>";
  x += kApplication;
  x += "</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>";
  x += "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets"
       "</vt:lpstr></vt:variant><vt:variant><vt:i4>" +
       std::to_string(sheets.size()) + "</vt:i4></vt:variant></vt:vector></HeadingPairs>";
  x += "<TitlesOfParts><vt:vector size=\"" + std::to_string(sheets.size()) +
       "\" baseType=\"lpstr\">";
  for (const auto& sheet : sheets) x += "<vt:lpstr>" + html::escape(sheet->name()) + "</vt:lpstr>";
  x += "</vt:vector></TitlesOfParts><LinksUpToDate>false</LinksUpToDate><SharedDoc>false"
       "</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
       "</Properties>";
  return x;
}

}  // namespace

namespace {

// The cell's name written in place: the column's letters, then the row's number from 1.
class CellName {
 public:
  // Works outward from a fixed point: the digits are written to its right and the letters to its
  // left, last letter first, so nothing has to be moved. The row is widened to 64 bits before 1 is
  // added, so that the largest 32-bit row does not wrap to 0.
  CellName(std::uint32_t row, std::uint32_t col) {
    // The digits go after room for the letters: seven at most for a 32-bit column.
    start_ = text_ + 8;
    end_ = std::to_chars(start_, std::end(text_), std::uint64_t{row} + 1).ptr;
    // Column letters have no zero, hence the n - 1 in both steps. For column 27, n is 28: 27 % 26
    // is 1, giving B, then n becomes 27 / 26 = 1, giving A, and the name reads AB.
    for (std::uint32_t n = col + 1; n > 0; n = (n - 1) / 26)
      *--start_ = static_cast<char>('A' + (n - 1) % 26);
  }
  std::string_view view() const { return {start_, static_cast<std::size_t>(end_ - start_)}; }

 private:
  // start_ and end_ point into this array. A copied object would still point into the original,
  // and a view is good only while its object lives.
  char text_[24];
  char* start_;
  char* end_;
};

}  // namespace

std::string cell_name(std::uint32_t row, std::uint32_t col) {
  return std::string(CellName(row, col).view());
}

// The gate of the cell writers and freeze_panes(): false means the caller must return without
// storing anything, because the workbook has already failed or because the zero-based position is
// out of range, which is recorded here as the failure.
bool Worksheet::place(std::string_view step, std::uint32_t row, std::uint32_t col) {
  if (shared_.failure) return false;
  if (row >= kMaxRows || col >= kMaxColumns) {
    shared_.fail(step_at(step, row, col), "the cell is beyond the sheet's limits");
    return false;
  }
  return true;
}

// Checks the text before storing it, so a refused text leaves neither a cell nor a shared string
// behind.
void Worksheet::write_string(std::uint32_t row, std::uint32_t col, std::string_view text,
                             Format format) {
  if (!place("worksheet.write_string", row, col)) return;
  auto length = utf16_length(text);
  if (!length)
    return shared_.fail(step_at("worksheet.write_string", row, col), "the text is not valid UTF-8");
  if (*length > kMaxCellText) {
    return shared_.fail(step_at("worksheet.write_string", row, col),
                        "the text is longer than the 32767 characters a cell holds");
  }
  Cell cell;
  cell.format = format;
  // An empty text makes a blank cell that carries only its format, such as a border, and takes no
  // place in the shared strings.
  if (!text.empty()) {
    cell.kind = Cell::Kind::string;
    cell.string = shared_.intern(text);
  }
  // Creates the row if needed; writing to the same cell again replaces what it held.
  rows_[row][col] = cell;
}

void Worksheet::write_number(std::uint32_t row, std::uint32_t col, double value, Format format) {
  if (!place("worksheet.write_number", row, col)) return;
  // Infinity and NaN have no representation as a cell's number, so they fail the workbook here
  // rather than leave a file that cannot be read.
  if (!std::isfinite(value))
    return shared_.fail(step_at("worksheet.write_number", row, col), "the number is not finite");
  Cell cell;
  cell.kind = Cell::Kind::number;
  cell.format = format;
  cell.number = value == 0 ? 0.0 : value;  // no "-0" in the file
  rows_[row][col] = cell;
}

// Stores a cell with a format and no content, the same result as write_string() with an empty
// text.
void Worksheet::write_blank(std::uint32_t row, std::uint32_t col, Format format) {
  if (!place("worksheet.write_blank", row, col)) return;
  Cell cell;
  cell.format = format;
  rows_[row][col] = cell;
}

void Worksheet::set_column_width(std::uint32_t col, double width) {
  if (shared_.failure) return;
  std::string step =
      "worksheet.set_column_width(" + std::to_string(col) + ", " + format_number(width) + ")";
  if (col >= kMaxColumns) return shared_.fail(step, "the column is beyond the sheet's limits");
  // Written as a negated range so that NaN, for which each comparison is false, is refused too.
  if (!(width >= 0 && width <= 255))
    return shared_.fail(step, "the width is not between 0 and 255");
  widths_[col] = width;
}

// The position is the first cell that still scrolls: (4, 0) holds the top four rows, (1, 2) the
// first row and the first two columns. (0, 0) freezes nothing.
void Worksheet::freeze_panes(std::uint32_t row, std::uint32_t col) {
  if (!place("worksheet.freeze_panes", row, col)) return;
  freeze_row_ = row;
  freeze_col_ = col;
}

// Writes the whole sheet part. The elements must come in the order the schema gives: dimension,
// views, default row height, columns, cells, margins. selected marks the tab that is shown on
// opening and is meant for one sheet of the workbook.
std::string Worksheet::xml(bool selected) const {
  std::string x(kXmlHead);
  x += "<worksheet xmlns=\"";
  x += kMainNs;
  x += "\" xmlns:r=\"";
  x += kRelNs;
  x += "\">";
  // The range in use, "A1" for an empty sheet. Rows are sorted, so the first and last keys bound
  // it vertically, but the columns have to be compared over all rows: cells D1 and B3 give
  // "B1:D3". A row exists only once a cell was put into it, so begin() and rbegin() are valid.
  std::string dimension = "A1";
  if (!rows_.empty()) {
    std::uint32_t first_col = kMaxColumns, last_col = 0;
    for (const auto& [r, cells] : rows_) {
      first_col = std::min(first_col, cells.begin()->first);
      last_col = std::max(last_col, cells.rbegin()->first);
    }
    dimension = cell_name(rows_.begin()->first, first_col);
    std::string last = cell_name(rows_.rbegin()->first, last_col);
    // A single cell is named alone, without a range.
    if (last != dimension) dimension += ":" + last;
  }
  x += "<dimension ref=\"" + dimension + "\"/>";
  x += "<sheetViews><sheetView ";
  if (selected) x += "tabSelected=\"1\" ";
  x += "workbookViewId=\"0\"";
  if (freeze_row_ == 0 && freeze_col_ == 0) {
    x += "/>";
  } else {
    x += ">";
    std::string top_left = cell_name(freeze_row_, freeze_col_);
    // The active pane is the one that scrolls. Rows alone split the sheet into top and bottom,
    // columns alone into left and right, and both into four. For (4, 0) this gives ySplit 4, top
    // left cell A5 and the pane bottomLeft.
    std::string pane = freeze_row_ && freeze_col_ ? "bottomRight"
                       : freeze_row_              ? "bottomLeft"
                                                  : "topRight";
    x += "<pane";
    if (freeze_col_) x += " xSplit=\"" + std::to_string(freeze_col_) + "\"";
    if (freeze_row_) x += " ySplit=\"" + std::to_string(freeze_row_) + "\"";
    x += " topLeftCell=\"" + top_left + "\" activePane=\"" + pane + "\" state=\"frozen\"/>";
    // With four panes the other two besides the top left one get a selection as well, each at its
    // own first cell: for (1, 2) these are C1 and A2, while the active pane starts at C2.
    if (freeze_row_ && freeze_col_) {
      std::string right = cell_name(0, freeze_col_), below = cell_name(freeze_row_, 0);
      x += "<selection pane=\"topRight\" activeCell=\"" + right + "\" sqref=\"" + right + "\"/>";
      x += "<selection pane=\"bottomLeft\" activeCell=\"" + below + "\" sqref=\"" + below + "\"/>";
    }
    x += "<selection pane=\"" + pane + "\" activeCell=\"" + top_left + "\" sqref=\"" + top_left +
         "\"/></sheetView>";
  }
  x += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  // The schema asks for at least one col inside cols, so the element is left out when no width was
  // set.
  if (!widths_.empty()) {
    x += "<cols>";
    for (const auto& [col, width] : widths_) {
      // Widths are kept by zero-based column, but the file counts from 1. Each column is written
      // as a range of its own.
      std::string n = std::to_string(col + 1);
      x += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + number_text(width) +
           "\" customWidth=\"1\"/>";
    }
    x += "</cols>";
  }
  // The cells are most of a sheet: written piece by piece into one buffer.
  TextBuffer data;
  // Appends a whole number without making a string. The buffer holds more than the 20 digits a
  // 64-bit value can have, so the error code needs no check.
  auto whole = [&](std::uint64_t n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, std::end(digits), n);
    data += std::string_view(digits, static_cast<std::size_t>(end - digits));
  };
  data += "<sheetData>";
  // Rows and cells must appear in ascending order in the file. The containers are sorted by key,
  // so the order in which the cells were written does not matter.
  for (const auto& [r, cells] : rows_) {
    data += "<row r=\"";
    whole(std::uint64_t{r} + 1);
    data += "\">";
    for (const auto& [c, cell] : cells) {
      data += "<c r=\"";
      // The temporary CellName lives to the end of this statement, long enough for its view to be
      // copied into the buffer.
      data += CellName(r, c).view();
      data += '"';
      if (cell.format != Format::plain) {
        data += " s=\"";
        whole(style_index(cell.format));
        data += '"';
      }
      // A blank cell closes its tag at once. A string cell has the type s, and its value is the
      // number of a shared string, not the text itself. A number needs no type, as that is the
      // default.
      switch (cell.kind) {
        case Cell::Kind::blank: data += "/>"; break;
        case Cell::Kind::string:
          data += " t=\"s\"><v>";
          whole(cell.string);
          data += "</v></c>";
          break;
        case Cell::Kind::number:
          data += "><v>";
          data += format_number_in_place(cell.number).view();
          data += "</v></c>";
          break;
      }
    }
    data += "</row>";
  }
  data += "</sheetData>";
  x += data.view();
  x += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/></worksheet>";
  return x;
}

// Shared lives on the heap, so the references the sheets hold to it do not depend on where the
// Workbook object is. The destructor is defined here, where Shared is a complete type, as
// unique_ptr needs in order to delete it.
Workbook::Workbook() : shared_(std::make_unique<Shared>()) {}
Workbook::~Workbook() = default;

// Returns a usable sheet even when the name is refused, so callers need no check: the failure is
// recorded, writes to the sheet do nothing, and save() reports it. The sheets are held by pointer,
// so earlier references stay valid when the list grows.
Worksheet& Workbook::add_worksheet(std::string_view name) {
  std::string step = "worksheet.set_name(" + quoted(name) + ")";
  if (auto fault = sheet_name_fault(name)) {
    shared_->fail(step, *fault);
  } else {
    // Runs before the new sheet is added, which would otherwise clash with itself.
    for (const auto& sheet : sheets_)
      if (same_name(sheet->name(), name)) shared_->fail(step, "another sheet has this name");
  }
  sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(*shared_, std::string(name))));
  return *sheets_.back();
}

// Assembles the package, or returns an error when a step has failed, no sheet was added, the time
// is out of range or the archive cannot be finished. The recorded failure is checked first, so no
// part is built from incomplete sheets.
Result<std::vector<std::uint8_t>> Workbook::save(std::int64_t now_ms) const {
  if (shared_->failure) return Error{*shared_->failure};
  if (sheets_.empty()) return Error{"workbook.save(): the workbook has no sheet"};
  const UtcTime created = utc_time(now_ms);
  // The property part writes the year with exactly four digits, so any other year is refused
  // before w3c_time() is called.
  if (created.year < 0 || created.year > 9999) {
    return Error{"workbook.set_properties(" + std::to_string(now_ms) +
                 "): the creation time is outside the years 0000 to 9999"};
  }
  zip::Writer zip(zip::dos_time(now_ms));
  zip.add("[Content_Types].xml", content_types_xml(sheets_.size()));
  zip.add("_rels/.rels", root_rels_xml());
  zip.add("docProps/app.xml", app_xml(sheets_));
  zip.add("docProps/core.xml", core_xml(w3c_time(created)));
  std::string workbook(kXmlHead);
  workbook += "<workbook xmlns=\"";
  workbook += kMainNs;
  workbook += "\" xmlns:r=\"";
  workbook += kRelNs;
  workbook += "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets>";
  // The order of this list is the order of the tabs. The same k gives the sheet's id, its
  // relationship in workbook_rels_xml() and its file name, and the three must stay in step.
  for (std::size_t k = 0; k < sheets_.size(); ++k) {
    std::string id = std::to_string(k + 1);
    workbook += "<sheet name=\"" + html::escape(sheets_[k]->name()) + "\" sheetId=\"" + id +
                "\" r:id=\"rId" + id + "\"/>";
  }
  workbook += "</sheets></workbook>";
  zip.add("xl/workbook.xml", std::move(workbook));
  zip.add("xl/_rels/workbook.xml.rels", workbook_rels_xml(sheets_.size()));
  zip.add("xl/styles.xml", styles_xml());
  // Only the first sheet is marked as selected.
  for (std::size_t k = 0; k < sheets_.size(); ++k)
    zip.add("xl/worksheets/sheet" + std::to_string(k + 1) + ".xml", sheets_[k]->xml(k == 0));
  zip.add("xl/sharedStrings.xml", shared_strings_xml(*shared_));
  auto bytes = zip.finish();
  if (!bytes) return Error{"workbook.save(): " + bytes.error()};
  return bytes;
}

}  // namespace corvane::xlsx
