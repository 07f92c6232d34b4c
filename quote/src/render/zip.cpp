/*
 * Builds a ZIP archive in memory from stored entries. Writer::add only collects them; finish
 * checks their count and names, writes each local header, name and content while noting offset and
 * CRC-32, repeats those in the central directory, and closes with the end record that locates the
 * directory. Bytes holds the growing little-endian output, and crc32 works from tables computed at
 * compile time. Sizes and offsets are 32-bit fields, so finish fails rather than cut one short.
 */
#include "zip.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <set>

#include "utc_time.hpp"

namespace corvane::zip {
namespace {

// Eight tables, so that eight bytes are taken per step: table[0] is the byte-wise CRC-32
// table, table[k] the remainder of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables make_crc_tables() {
  CrcTables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // This is the CRC-32 polynomial with its bits reversed, which is why the remainder shifts
    // right and its lowest bit decides each step.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      const std::uint32_t c = tables[k - 1][n];
      // Each table extends the previous one by one more zero byte: the remainder moves on eight
      // bits and the byte shifted out is folded back through table[0].
      tables[k][n] = (c >> 8) ^ tables[0][c & 0xFF];
    }
  }
  return tables;
}
constexpr CrcTables kCrc = make_crc_tables();

std::uint32_t little_endian_u32(const unsigned char* p) {
  // Assembled byte by byte, the value does not depend on the machine's byte order or on the
  // alignment of p. Widening before the shift keeps the top byte out of a signed int's sign bit.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

class Bytes {
 public:
  // Keeps the low 16 bits only, so the caller must have checked the range, as finish does for the
  // entry count and the name lengths.
  void u16(std::uint32_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // One copy of the whole text: inserting chars into bytes would go element by element.
  void text(std::string_view s) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (s.empty()) return;
    const std::size_t at = out_.size();
    out_.resize(at + s.size());
    std::memcpy(out_.data() + at, s.data(), s.size());
  }
  void reserve(std::size_t size) { out_.reserve(size); }
  std::size_t size() const { return out_.size(); }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentral = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // 2.0: what readers of stored entries expect
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  std::uint32_t c = 0xFFFFFFFFu;
  for (; left >= 8; p += 8, left -= 8) {
    // The running CRC is 32 bits wide, so it is folded into the first four bytes only.
    const std::uint32_t low = little_endian_u32(p) ^ c;
    const std::uint32_t high = little_endian_u32(p + 4);
    // A byte's table is chosen by how many bytes follow it in the step: seven after the first,
    // none after the last.
    c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^
        kCrc[4][low >> 24] ^ kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^
        kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
  }
  // Up to seven bytes remain. For "123456789", one step above takes eight and this loop the ninth.
  for (; left > 0; ++p, --left) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

DosTime dos_time(std::int64_t unix_ms) {
  const UtcTime t = utc_time(unix_ms);
  if (t.year < 1980) return DosTime{};
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year; the stamp is its 31
  // December, 23:59:58.
  if (t.year > 2107) return DosTime{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  // 13:45:30 gives 13 * 2048 + 45 * 32 + 15 = 28079; an odd second is rounded down. The date
  // 2024-06-01 gives 44 * 512 + 6 * 32 + 1 = 22721.
  return DosTime{static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2)),
                 static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day)};
}

void Writer::add(std::string name, std::string bytes) {
  entries_.push_back({std::move(name), std::move(bytes)});
}

Result<std::vector<std::uint8_t>> Writer::finish() const {
  if (entries_.size() > 0xFFFF) return Error{"zip: too many entries"};
  // The views point into entries_, which this const method leaves unchanged.
  std::set<std::string_view> names;
  for (const auto& e : entries_) {
    if (e.name.empty() || e.name.size() > 0xFFFF) return Error{"zip: invalid entry name"};
    if (!names.insert(e.name).second) return Error{"zip: entry " + e.name + " given twice"};
  }
  // Local header and name, the bytes, central header and name; then the end record.
  std::size_t archive_size = 22;
  // Per entry: 30 bytes of local header, 46 of central header, the name in both, the content once.
  // An entry "a" of 5 bytes makes 22 + 76 + 2 + 5 = 105, so the output is allocated once.
  for (const auto& e : entries_) archive_size += 30 + 46 + 2 * e.name.size() + e.bytes.size();
  Bytes out;
  out.reserve(archive_size);
  std::vector<std::uint32_t> offsets, crcs;
  for (const auto& e : entries_) {
    // Both values are narrowed to 32 bits below, so they are checked first. Growth caused by the
    // last entry is caught after the loop.
    if (out.size() > kMax32 || e.bytes.size() >= kMax32)
      return Error{"zip: the archive is larger than 4 GiB"};
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    crcs.push_back(crc32(e.bytes));
    out.u32(kLocalHeader);
    out.u16(kVersion);
    out.u16(0);  // flags
    out.u16(0);  // stored
    out.u16(stamp_.time);
    out.u16(stamp_.date);
    out.u32(crcs.back());
    // Compressed and uncompressed size, equal because the entry is stored.
    out.u32(static_cast<std::uint32_t>(e.bytes.size()));
    out.u32(static_cast<std::uint32_t>(e.bytes.size()));
    out.u16(static_cast<std::uint32_t>(e.name.size()));
    out.u16(0);  // no extra field
    out.text(e.name);
    out.text(e.bytes);
  }
  if (out.size() > kMax32) return Error{"zip: the archive is larger than 4 GiB"};
  const auto central_start = static_cast<std::uint32_t>(out.size());
  // Runs in the same order as the loop above, so that offsets[k] and crcs[k] belong to
  // entries_[k].
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    const auto& e = entries_[k];
    out.u32(kCentralHeader);
    out.u16(kVersion);  // made by: MS-DOS attributes, version 2.0
    out.u16(kVersion);
    out.u16(0);
    out.u16(0);
    out.u16(stamp_.time);
    out.u16(stamp_.date);
    out.u32(crcs[k]);
    out.u32(static_cast<std::uint32_t>(e.bytes.size()));
    out.u32(static_cast<std::uint32_t>(e.bytes.size()));
    out.u16(static_cast<std::uint32_t>(e.name.size()));
    out.u16(0);  // extra field
    out.u16(0);  // comment
    out.u16(0);  // disk
    out.u16(0);  // internal attributes
    out.u32(0);  // external attributes
    // Where the entry's local header begins, counted from the start of the archive.
    out.u32(offsets[k]);
    out.text(e.name);
  }
  if (out.size() > kMax32) return Error{"zip: the archive is larger than 4 GiB"};
  const auto central_size = static_cast<std::uint32_t>(out.size() - central_start);
  out.u32(kEndOfCentral);
  out.u16(0);
  out.u16(0);
  // The count appears twice: entries on this disk and entries in total, the same in an archive of
  // one part.
  out.u16(static_cast<std::uint32_t>(entries_.size()));
  out.u16(static_cast<std::uint32_t>(entries_.size()));
  out.u32(central_size);
  out.u32(central_start);
  out.u16(0);  // comment length
  return out.take();
}

}  // namespace corvane::zip
