/*
 * Reads ZIP archives from memory, working backwards from the end of the data to find the directory
 * and then forwards through its entries. Opening checks the directory's bounds and copies out each
 * entry's fields, but leaves the entry data alone. Reading an entry later locates its bytes
 * through the local header, then copies or inflates them to the caller's sink while a running CRC
 * is kept. Sizes and offsets come from the archive, so they are compared with the data's length
 * before use.
 */
#include "web_update/zip_reader.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
// These sizes cover just the fixed part of each record; names, extra fields and comments follow it
// and are added from their length fields.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kChunk = 64 * 1024;

// Indexed by the byte minus 0x80, since the lower half is taken as ASCII.
constexpr std::array<char16_t, 128> kCp437High = {
    0xc7,   0xfc,   0xe9,   0xe2,   0xe4,   0xe0,   0xe5,   0xe7,   0xea,   0xeb,   0xe8,   0xef,   0xee,
    0xec,   0xc4,   0xc5,   0xc9,   0xe6,   0xc6,   0xf4,   0xf6,   0xf2,   0xfb,   0xf9,   0xff,   0xd6,
    0xdc,   0xa2,   0xa3,   0xa5,   0x20a7, 0x192,  0xe1,   0xed,   0xf3,   0xfa,   0xf1,   0xd1,   0xaa,
    0xba,   0xbf,   0x2310, 0xac,   0xbd,   0xbc,   0xa1,   0xab,   0xbb,   0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514,
    0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c,
    0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x3b1,  0xdf,   0x393,  0x3c0,  0x3a3,  0x3c3,  0xb5,   0x3c4,
    0x3a6,  0x398,  0x3a9,  0x3b4,  0x221e, 0x3c6,  0x3b5,  0x2229, 0x2261, 0xb1,   0x2265, 0x2264, 0x2320,
    0x2321, 0xf7,   0x2248, 0xb0,   0x2219, 0xb7,   0x221a, 0x207f, 0xb2,   0x25a0, 0xa0};

// Packs six bits into each trailing byte and the rest into the lead byte: U+00FC becomes C3 BC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> raw) {
  std::string out;
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::uint8_t c = raw[i];
    // The 99 marks bytes that cannot start a sequence: stray continuation bytes, C0 and C1, which
    // could only begin overlong forms, and anything above F4.
    std::size_t extra = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 99;
    if (extra == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    std::size_t k = 1;
    bool ok = extra != 99;
    for (; ok && k <= extra; ++k) {
      if (i + k >= raw.size() || (raw[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (raw[i + k] & 0x3F);
    }
    // The lead byte alone cannot rule out overlong three- and four-byte forms, surrogates or
    // values past U+10FFFF, so the decoded value is tested.
    if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (ok) {
      out.append(reinterpret_cast<const char*>(raw.data() + i), extra + 1);
      i += extra + 1;
    } else {
      append_utf8(out, 0xFFFD);
      // `k` is the index of the first byte that did not fit, which is read afresh. E2 82 41 gives
      // one U+FFFD for the first two bytes, then "A". When all bytes fit but the value is refused,
      // `k` spans the whole sequence.
      i += std::max<std::size_t>(1, k == 1 ? 1 : k);
    }
  }
  return out;
}

std::string from_cp437(std::span<const std::uint8_t> raw) {
  std::string out;
  for (std::uint8_t c : raw) append_utf8(out, c < 0x80 ? c : kCp437High[c - 0x80]);
  return out;
}

// Little-endian, with no bounds check of its own: callers must first make sure that the bytes
// exist.
std::uint16_t u16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at) {
  // Each byte is widened before the shift, because shifting a promoted int by 24 could reach its
  // sign bit.
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

Error invalid(const std::string& why) { return fail("invalid Zip archive: " + why); }
Error unsupported(const std::string& why) { return fail("unsupported Zip archive: " + why); }

}  // namespace

Result<ZipReader> ZipReader::open(std::span<const std::uint8_t> data) {
  if (data.size() < kEndRecordSize) return invalid("could not find the end of the central directory");
  // The end record is the last one that fits: it may be followed by a comment of up to 64 KiB.
  std::size_t end = std::string::npos;
  const std::size_t lowest = data.size() > kEndRecordSize + 0xFFFF ? data.size() - kEndRecordSize - 0xFFFF : 0;
  // The decrement happens in the test, so the first offset tried is size - 22 and the last is
  // `lowest`. With exactly 22 bytes, `at` starts at 1 and offset 0 is tried.
  for (std::size_t at = data.size() - kEndRecordSize + 1; at-- > lowest;) {
    // The comment length must reach exactly to the end of the data, which filters out most chance
    // matches of the signature inside a comment.
    if (u32(data, at) == kEndOfCentralDirectory && at + kEndRecordSize + u16(data, at + 20) == data.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return invalid("could not find the end of the central directory");
  if (u16(data, end + 4) != 0 || u16(data, end + 6) != 0) return unsupported("archives that span several disks");
  const std::uint16_t count = u16(data, end + 10);
  const std::uint32_t directory_size = u32(data, end + 12);
  const std::uint32_t directory_offset = u32(data, end + 16);
  // All-ones fields are ZIP64's sign that the real values are stored elsewhere.
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
    return unsupported("ZIP64 archives");
  // Widened to 64 bits so that the sum of two 32-bit values cannot wrap past the check.
  if (static_cast<std::uint64_t>(directory_offset) + directory_size > end)
    return invalid("the central directory lies outside the archive");

  ZipReader reader(data);
  std::size_t at = directory_offset;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The bounds test must come first, since `u32` reads without checking. `end` is the limit
    // because the directory has to stop before the end record.
    if (at + kCentralHeaderSize > end || u32(data, at) != kCentralHeader) return invalid("invalid central directory header");
    ZipEntry entry;
    entry.flags = u16(data, at + 8);
    entry.method = u16(data, at + 10);
    entry.crc32 = u32(data, at + 16);
    entry.compressed_size = u32(data, at + 20);
    entry.declared_size = u32(data, at + 24);
    const std::size_t name_length = u16(data, at + 28);
    const std::size_t extra_length = u16(data, at + 30);
    const std::size_t comment_length = u16(data, at + 32);
    entry.local_header_offset = u32(data, at + 42);
    const std::size_t next = at + kCentralHeaderSize + name_length + extra_length + comment_length;
    if (next > end) return invalid("invalid central directory header");
    if (entry.compressed_size == 0xFFFFFFFF || entry.declared_size == 0xFFFFFFFF || entry.local_header_offset == 0xFFFFFFFF)
      return unsupported("ZIP64 archives");
    auto raw_name = data.subspan(at + kCentralHeaderSize, name_length);
    // Flag bit 11 declares the name to be UTF-8.
    entry.name = (entry.flags & 0x0800) ? utf8_lossy(raw_name) : from_cp437(raw_name);
    reader.entries_.push_back(std::move(entry));
    at = next;
  }
  return reader;
}

Result<std::span<const std::uint8_t>> ZipReader::compressed_data(const ZipEntry& entry) const {
  if (entry.flags & 0x0001) return unsupported("encrypted files");
  if (entry.method != 0 && entry.method != 8)
    return unsupported("compression method " + std::to_string(entry.method) + " of " + entry.name);
  const std::uint64_t at = entry.local_header_offset;
  if (at + kLocalHeaderSize > data_.size() || u32(data_, at) != kLocalHeader) return invalid("invalid local file header");
  // The name and extra lengths are read from the local header because its extra field may differ
  // from the directory's. The compressed size still comes from the directory, as a local header
  // may leave it zero when the sizes follow the data.
  const std::uint64_t start = at + kLocalHeaderSize + u16(data_, at + 26) + u16(data_, at + 28);
  if (start + entry.compressed_size > data_.size()) return invalid("the data of " + entry.name + " lies outside the archive");
  return data_.subspan(start, entry.compressed_size);
}

// The sink receives bytes before the CRC is known, so a caller must discard what it collected if
// this fails. Reaching `limit` early is not an error: the count is returned and the CRC is left
// unchecked.
Result<std::uint64_t> ZipReader::read(const ZipEntry& entry, std::uint64_t limit, const Sink& sink) const {
  auto compressed = compressed_data(entry);
  if (!compressed) return Error{compressed.error()};
  uLong crc = ::crc32(0, nullptr, 0);
  std::uint64_t total = 0;
  bool complete = false;

  if (entry.method == 0) {
    std::span<const std::uint8_t> rest = *compressed;
    while (!rest.empty() && total < limit) {
      // A stored entry of 150000 bytes with a larger limit arrives as 65536, 65536 and 18928.
      auto chunk = rest.first(std::min<std::uint64_t>({rest.size(), kChunk, limit - total}));
      crc = ::crc32(crc, chunk.data(), static_cast<uInt>(chunk.size()));
      if (auto written = sink(chunk); !written) return Error{written.error()};
      total += chunk.size();
      rest = rest.subspan(chunk.size());
    }
    complete = rest.empty();
  } else {
    z_stream z{};
    // Negative window bits select raw deflate, as ZIP entries carry no zlib header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fail("the deflate decoder could not start");
    std::vector<std::uint8_t> out(kChunk);
    std::span<const std::uint8_t> rest = *compressed;
    // Loop failures are held here instead of returned at once, so that `inflateEnd` frees the
    // decoder first.
    Result<void> outcome;
    while (total < limit) {
      const std::size_t input = std::min<std::size_t>(rest.size(), 1u << 30);
      z.next_in = const_cast<Bytef*>(rest.data());
      z.avail_in = static_cast<uInt>(input);
      // The loop condition keeps this above zero, and capping it stops the output exactly at
      // `limit`.
      const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - total));
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(room);
      const int status = ::inflate(&z, Z_NO_FLUSH);
      // `avail_in` now holds what inflate left unread, so only the consumed bytes are dropped.
      rest = rest.subspan(input - z.avail_in);
      const std::size_t produced = room - z.avail_out;
      // Z_BUF_ERROR means no further progress was possible; without any output it would repeat, so
      // it ends the read.
      if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && produced > 0)) {
        outcome = invalid("corrupt deflate stream in " + entry.name);
        break;
      }
      if (produced > 0) {
        crc = ::crc32(crc, out.data(), static_cast<uInt>(produced));
        total += produced;
        if (auto written = sink(std::span<const std::uint8_t>(out.data(), produced)); !written) {
          outcome = Error{written.error()};
          break;
        }
      }
      if (status == Z_STREAM_END) {
        complete = true;
        break;
      }
      // The input has run out with no end marker and nothing more came out, so the stream was cut
      // short.
      if (produced == 0 && rest.empty()) {
        outcome = invalid("the deflate stream of " + entry.name + " ends early");
        break;
      }
    }
    ::inflateEnd(&z);
    if (!outcome) return Error{outcome.error()};
  }
  // A partial CRC could not match the stored one, which covers the whole entry, hence the test of
  // `complete`.
  if (complete && crc != entry.crc32) return invalid("checksum mismatch in " + entry.name);
  return total;
}

}  // namespace corvane
