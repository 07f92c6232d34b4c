// The workbook writer's own checks and texts: sheet names, cell limits, texts a cell cannot
// hold, characters XML cannot carry, and the archive's checksums and time stamps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "render/xlsx.hpp"
#include "render/xml_text.hpp"
#include "render/zip.hpp"

namespace corvane::xlsx {
namespace {

// Equals 2024-06-10 06:13:20.123 UTC; the odd 123 milliseconds show that the time stamps drop the
// fraction.
constexpr std::int64_t kNow = 1718000000123;

// The workbook saves, or fails with exactly `failure`.
void expect_saved(const Workbook& book, const std::string& failure) {
  // Adding sheets and writing cells report nothing themselves; a bad name or cell surfaces only
  // here, as the error of save.
  auto saved = book.save(kNow);
  if (failure.empty()) {
    EXPECT_TRUE(saved.ok()) << saved.error();
  } else {
    // ASSERT leaves the function at once, so error() is not read from a book that did save.
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), failure);
  }
}

// Searching these bytes for XML works only while the parts stand uncompressed in the archive.
std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string too_long(const std::string& name) {
  return "worksheet.set_name(\"" + name + "\"): the name is longer than 31 characters";
}

TEST(XlsxWriter, SheetNames) {
  // 32 characters of three bytes each. Cutting at 31 * 3 bytes leaves 31 whole characters, which
  // must pass although they take 93 bytes: the limit counts characters.
  const std::string cjk32 = "零件明细零件明细零件明细零件明细零件明细零件明细零件明细零件明细";
  struct Case {
    std::string name;
    std::string failure;  // "" when the name is taken
  };
  const Case cases[] = {
      {"报价汇总", ""},
      {std::string(31, 'a'), ""},
      {cjk32.substr(0, 31 * 3), ""},
      {cjk32, too_long(cjk32)},
      {"", "worksheet.set_name(\"\"): the name is empty"},
      {std::string(32, 'a'), too_long(std::string(32, 'a'))},
      {"a[b]", "worksheet.set_name(\"a[b]\"): the name contains one of [ ] : * ? / \\"},
      {"Q1/Q2", "worksheet.set_name(\"Q1/Q2\"): the name contains one of [ ] : * ? / \\"},
      {"a\\b", "worksheet.set_name(\"a\\\\b\"): the name contains one of [ ] : * ? / \\"},
      {"'quoted", "worksheet.set_name(\"'quoted\"): the name starts or ends with an apostrophe"},
      {"Costs", "worksheet.set_name(\"Costs\"): another sheet has this name"},
      {"COSTS", "worksheet.set_name(\"COSTS\"): another sheet has this name"},
      {"tab\tname", "worksheet.set_name(\"tab\tname\"): the name contains a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook book;
    // This first sheet is what the "Costs" and "COSTS" rows collide with; names are compared
    // without regard to case.
    book.add_worksheet("Costs");
    // A refused name still yields a sheet that can be written to, so callers need no check before
    // save.
    book.add_worksheet(c.name).write_string(0, 0, "x", Format::text);
    expect_saved(book, c.failure);
  }
}

TEST(XlsxWriter, CellChecks) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*write)(Worksheet&);
    std::string failure;
  };
  // Rows and columns count from zero, so 1048575 and 16383 are the last that fit and the next of
  // each must fail. Messages repeat the arguments as given, not as a cell name.
  const Case cases[] = {
      {"longest text",
       [](Worksheet& s) { s.write_string(0, 0, std::string(32767, 'x'), Format::text); }, ""},
      {"one too long",
       [](Worksheet& s) { s.write_string(2, 3, std::string(32768, 'x'), Format::text); },
       "worksheet.write_string(2, 3): the text is longer than the 32767 characters a cell holds"},
      {"long in UTF-16 units",
       [](Worksheet& s) {
         std::string text;
         // 16384 of these make 32768 units, one over the limit, although the character count is
         // only half of it.
         for (int k = 0; k < 16384; ++k) text += "😀";  // two units each
         s.write_string(0, 0, text, Format::text);
       },
       "worksheet.write_string(0, 0): the text is longer than the 32767 characters a cell holds"},
      {"invalid UTF-8", [](Worksheet& s) { s.write_string(0, 1, "a\xC3", Format::text); },
       "worksheet.write_string(0, 1): the text is not valid UTF-8"},
      {"last cell", [](Worksheet& s) { s.write_number(1048575, 16383, 1, Format::number); }, ""},
      {"row beyond", [](Worksheet& s) { s.write_number(1048576, 0, 1, Format::number); },
       "worksheet.write_number(1048576, 0): the cell is beyond the sheet's limits"},
      {"column beyond", [](Worksheet& s) { s.write_string(0, 16384, "x", Format::text); },
       "worksheet.write_string(0, 16384): the cell is beyond the sheet's limits"},
      {"not finite", [](Worksheet& s) { s.write_number(4, 2, 1.0 / 0.0, Format::money); },
       "worksheet.write_number(4, 2): the number is not finite"},
      {"width", [](Worksheet& s) { s.set_column_width(1, 256); },
       "worksheet.set_column_width(1, 256): the width is not between 0 and 255"},
      {"first failure kept",
       [](Worksheet& s) {
         // Both writes are bad. If a later failure replaced the earlier one, the message would
         // speak of the text's length instead of the column.
         s.write_string(0, 16384, "x", Format::text);
         s.write_string(0, 0, std::string(40000, 'x'), Format::text);
       },
       "worksheet.write_string(0, 16384): the cell is beyond the sheet's limits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure stays with its workbook, so each row needs a fresh one.
    Workbook book;
    c.write(book.add_worksheet("Sheet"));
    expect_saved(book, c.failure);
  }
}

TEST(XlsxWriter, TextsKeepTheirMeaningInXml) {
  struct Case {
    std::string given, stored;
  };
  // Characters XML cannot carry become _xHHHH_. A text that already looks like such an escape gets
  // its first underscore written as _x005F_, so that it reads back as typed; _x12_ and _x123G_
  // lack four hex digits and stay as they are. The length 7 keeps the zero byte, where a plain
  // literal would end.
  const Case cases[] = {
      {"plain", "plain"},
      {"a\x01z", "a_x0001_z"},
      {std::string("nul\0end", 7), "nul_x0000_end"},
      {"\x1f", "_x001F_"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {"_x0041_", "_x005F_x0041_"},
      {"_X00aF_ and _x12_ and _x123G_", "_x005F_X00aF_ and _x12_ and _x123G_"},
      {"\xEF\xBF\xBF", "_xFFFF_"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD is a character like any other
  };
  for (const auto& c : cases) EXPECT_EQ(cell_text(c.given), c.stored) << c.given;

  Workbook book;
  // Runs both layers at once: the control character and the lookalike are escaped as cell text,
  // and < > & and the quote as XML entities.
  book.add_worksheet("S").write_string(0, 0, "<b>&\"\x02_x0041_", Format::text);
  auto saved = book.save(kNow);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_NE(as_text(*saved).find(
                "<t xml:space=\"preserve\">&lt;b&gt;&amp;&quot;_x0002__x005F_x0041_</t>"),
            std::string::npos);
}

// Column letters have no zero digit, so Z (25) is followed by AA (26). XFD is 24 * 676 + 6 * 26 +
// 4 = 16384, counted from one, hence index 16383.
TEST(XlsxWriter, CellNames) {
  EXPECT_EQ(cell_name(0, 0), "A1");
  EXPECT_EQ(cell_name(4, 25), "Z5");
  EXPECT_EQ(cell_name(0, 26), "AA1");
  EXPECT_EQ(cell_name(1048575, 16383), "XFD1048576");
}

TEST(XlsxWriter, CreationTimeIsWrittenInUtc) {
  Workbook book;
  book.add_worksheet("S");
  auto saved = book.save(kNow);
  ASSERT_TRUE(saved.ok());
  EXPECT_NE(as_text(*saved).find(">2024-06-10T06:13:20Z</dcterms:created>"), std::string::npos);

  // The first millisecond past year 9999. The same book has just saved, so the refusal comes from
  // the time alone.
  auto far = book.save(253402300800000);  // 10000-01-01
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error(),
            "workbook.set_properties(253402300800000): the creation time is outside the years 0000 "
            "to 9999");
}

TEST(Zip, Crc32AndTimeStamps) {
  EXPECT_EQ(zip::crc32(""), 0u);
  // The customary check value of CRC-32 for these nine digits.
  EXPECT_EQ(zip::crc32("123456789"), 0xCBF43926u);
  auto t = zip::dos_time(kNow);  // 2024-06-10 06:13:20
  // The date packs years since 1980, month and day. The time below counts seconds in twos, so 20
  // is stored as 10.
  EXPECT_EQ(t.date, ((2024 - 1980) << 9) | (6 << 5) | 10);
  EXPECT_EQ(t.time, (6 << 11) | (13 << 5) | 10);
  auto early = zip::dos_time(0);
  // DOS dates cannot go below 1980, so the 1970 epoch is raised to 1 January 1980, midnight.
  EXPECT_EQ(early.date, (1 << 5) | 1);
  EXPECT_EQ(early.time, 0);
}

// The CRC is taken eight bytes a step with a byte-wise tail: every length around the steps
// and every alignment of the start must give the bit-by-bit remainder.
TEST(Zip, Crc32MatchesTheBitwiseRemainderAtEveryLengthAndAlignment) {
  // The plain definition, one bit at a time with the lowest bit first: slow, but simple enough to
  // judge the fast version by.
  const auto bitwise = [](std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::string bytes;
  std::uint32_t seed = 12345;
  for (int k = 0; k < 300; ++k) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 23 to 30, because the low bits of such a generator repeat after short cycles.
    bytes += static_cast<char>(seed >> 23);
  }
  // Eight successive starts meet every offset within an eight-byte step, wherever the string
  // itself is placed.
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; length + start <= bytes.size(); ++length) {
      const std::string_view piece = std::string_view(bytes).substr(start, length);
      ASSERT_EQ(zip::crc32(piece), bitwise(piece)) << "start " << start << " length " << length;
    }
  }
}

// The contents differ, so the name alone decides. add gives no sign of the clash; finish reports
// it.
TEST(Zip, RefusesTheSameNameTwice) {
  zip::Writer w(zip::dos_time(kNow));
  w.add("a.xml", "1");
  w.add("a.xml", "2");
  auto bytes = w.finish();
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "zip: entry a.xml given twice");
}

}  // namespace
}  // namespace corvane::xlsx
