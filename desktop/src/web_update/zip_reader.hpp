#pragma once
// A reader of ZIP archives held in memory: the central directory, and each entry's data, stored
// or deflated, streamed out in chunks and checked against its CRC-32.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace corvane {

struct ZipEntry {
  std::string name;  // UTF-8 when the archive says so, else read as code page 437
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t declared_size = 0;  // as the archive declares it; never trusted
  std::uint64_t local_header_offset = 0;
};

class ZipReader {
 public:
  // Reads the central directory. `data` must outlive the reader.
  static Result<ZipReader> open(std::span<const std::uint8_t> data);

  // In central-directory order.
  const std::vector<ZipEntry>& entries() const { return entries_; }

  using Sink = std::function<Result<void>(std::span<const std::uint8_t>)>;
  // Hands the entry's uncompressed bytes to `sink` in chunks, stopping once `limit` bytes have
  // come out; answers how many did. The CRC is checked when the entry ends within the limit.
  Result<std::uint64_t> read(const ZipEntry& entry, std::uint64_t limit, const Sink& sink) const;

 private:
  explicit ZipReader(std::span<const std::uint8_t> data) : data_(data) {}
  Result<std::span<const std::uint8_t>> compressed_data(const ZipEntry& entry) const;

  std::span<const std::uint8_t> data_;
  std::vector<ZipEntry> entries_;
};

}  // namespace corvane
