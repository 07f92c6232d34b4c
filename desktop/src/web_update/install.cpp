/*
 * Takes a downloaded bundle through its checks and swaps it into the store. The headers, the
 * version and the signature are checked before anything is written, and the archive is parsed only
 * once its signature holds. Unpacking goes to a ".partial" folder, which gets a metadata file and
 * is then renamed to the version's own folder; staging the version in the store comes last. One
 * running byte total is carried through the entries, so the size limit applies to the bundle as a
 * whole.
 */
#include "web_update/install.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "web_update/files.hpp"
#include "web_update/signed_file.hpp"
#include "web_update/semver.hpp"
#include "web_update/windows_path.hpp"
#include "web_update/zip_reader.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

Error system_error(const std::error_code& ec) { return fail(system_message(ec.value())); }

// A header that is present and holds only visible ASCII or TAB.
std::optional<std::string_view> header_text(const platform::Headers& headers, const char* name) {
  auto it = headers.find(name);
  if (it == headers.end()) return std::nullopt;
  for (char c : it->second) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return std::nullopt;
  }
  // The view points into `headers`, which must outlive it.
  return std::string_view(it->second);
}

// An unsigned 32-bit decimal: an optional "+", then digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot wrap: 4294967295 passes and 4294967296
    // is refused.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The entry's place below the staging folder, ".." resolved; nothing when the name could leave
// it (a NUL, a drive or other prefix, a root, or ".." climbing above the top).
std::optional<fs::path> safe_relative_path(std::string_view name) {
  const WindowsPath path = split_windows_path(name);
  if (path.has_nul || path.prefixed || path.rooted) return std::nullopt;
  std::vector<std::string_view> kept;
  // The name is resolved as text, before the file system sees it. "a/./b/../c" becomes "a/c"; in
  // "a/../../b" the second ".." finds nothing left to drop, and the name is refused.
  for (std::string_view part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  fs::path out;
  for (std::string_view part : kept) out /= fs::path(std::string(part));
  return out;
}

// Owns the descriptor of one file being written. The constructor cannot return an error, so it
// keeps errno for opened(), which must be asked before the first write. An explicit close()
// reports its failure; the destructor closes silently what an early return left open.
class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) error_ = errno;
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Result<void> opened() const { return error_ ? Result<void>(fail(system_message(error_))) : Result<void>(); }
  Result<void> write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      // A write may be interrupted or take only part of the bytes, so the loop retries or carries
      // on with the rest.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(system_message(errno));
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  }
  Result<void> close() {
    // The member becomes -1 first, so the destructor does not close the same number again, even
    // when this close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return fail(system_message(errno));
    return {};
  }

 private:
  int fd_;
  int error_ = 0;
};

Result<void> unpack_entry(const ZipReader& zip, const ZipEntry& entry, const fs::path& target, std::uint64_t& total) {
  std::error_code ec;
  // An archive need not carry entries for its folders, so the parents are made for each file.
  fs::create_directories(target.parent_path(), ec);
  if (ec) return system_error(ec);
  OutputFile file(target);
  if (auto opened = file.opened(); !opened) return opened;
  // The allowance is one byte more than the budget left, so too large can be told from exactly
  // full. With `total` at 314,572,790 it is 11: ten bytes still fit, and an eleventh makes
  // 314,572,801, which the check below refuses. `total` is within the limit on entry, so the
  // subtraction cannot wrap.
  auto read = zip.read(entry, BUNDLE_SIZE_LIMIT + 1 - total,
                       [&file](std::span<const std::uint8_t> chunk) { return file.write(chunk); });
  if (!read) return Error{read.error()};
  total += *read;
  if (total > BUNDLE_SIZE_LIMIT) return fail("the bundle is too large");
  return file.close();
}

}  // namespace

Result<void> unpack_bundle(std::span<const std::uint8_t> archive, const fs::path& staging) {
  auto zip = ZipReader::open(archive);
  if (!zip) return Error{zip.error()};
  std::uint64_t total = 0;
  for (const ZipEntry& entry : zip->entries()) {
    // Each name is checked just before its entry is written, so a refusal leaves earlier entries
    // on disk; the caller removes the staging folder.
    auto relative = safe_relative_path(entry.name);
    if (!relative) return fail("unsafe path in bundle: " + entry.name);
    const fs::path target = staging / *relative;
    if (entry.name.ends_with('/') || entry.name.ends_with('\\')) {
      std::error_code ec;
      fs::create_directories(target, ec);
      if (ec) return system_error(ec);
      continue;
    }
    if (auto unpacked = unpack_entry(*zip, entry, target, total); !unpacked) return unpacked;
  }
  return {};
}

Result<void> verify_bundle_signature(std::string_view pubkey, std::string_view signature,
                                     std::span<const std::uint8_t> body, std::string_view version) {
  return verify_signed_file(pubkey, signature, body, version, "bundle");
}

Result<std::string> install_web_update(WebUpdates& updates, std::string_view pubkey, const platform::Headers& headers,
                                       const platform::Bytes* body) {
  auto version_header = header_text(headers, "x-version");
  if (!version_header) return fail("missing x-version");
  auto signature = header_text(headers, "x-signature");
  if (!signature) return fail("missing x-signature");
  auto native_api = header_text(headers, "x-native-api");
  if (!native_api) return fail("missing x-native-api");
  // The level must match exactly. A malformed number gives an empty optional, which equals no
  // level, so it is refused with the same message.
  if (parse_u32(*native_api) != NATIVE_API) return fail("this update needs a newer app version");

  const std::string version(*version_header);
  // Besides checking the form, this limits the text to ASCII letters, digits, ".", "-" and "+", so
  // it can name a folder below the root without holding a separator.
  auto parsed = SemVer::parse(version);
  if (!parsed) return fail("invalid version " + version + ": " + parsed.error());
  auto current = SemVer::parse(updates.current_web_version());
  if (!current) return Error{current.error()};
  if (!(*parsed > *current)) return fail(version + " is not newer than " + current->text());
  if (updates.is_bad(version)) return fail(version + " failed to start before");

  if (body == nullptr) return fail("expected the bundle as raw bytes");
  // The signed comment must name the version from the header, so a validly signed older bundle
  // cannot pass under a newer number.
  if (auto verified = verify_bundle_signature(pubkey, *signature, *body, version); !verified) return Error{verified.error()};

  if (!updates.root()) return fail("no web-bundle store is available");
  const fs::path root = *updates.root();
  const fs::path staging = root / (version + ".partial");
  const fs::path final_dir = root / version;
  // Leftovers of an interrupted attempt would otherwise mix with this bundle's files.
  remove_tree_quietly(staging);
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return system_error(ec);

  if (auto unpacked = unpack_bundle(*body, staging); !unpacked) {
    remove_tree_quietly(staging);
    return Error{unpacked.error()};
  }
  if (!regular_file_exists(staging / "index.html")) {
    remove_tree_quietly(staging);
    return fail("the bundle has no index.html");
  }

  // Written after unpacking and with truncation, so a file of this name from the archive is
  // replaced by the one made here.
  OutputFile meta(staging / ".corvane-bundle.json");
  if (auto opened = meta.opened(); !opened) return Error{opened.error()};
  const std::string meta_text = BundleMeta{version, NATIVE_API}.serialise();
  if (auto written = meta.write({reinterpret_cast<const std::uint8_t*>(meta_text.data()), meta_text.size()}); !written)
    return Error{written.error()};
  if (auto closed = meta.close(); !closed) return Error{closed.error()};

  // A folder cannot be renamed onto one that is not empty, so an earlier copy of this version has
  // to go first.
  remove_tree_quietly(final_dir);
  fs::rename(staging, final_dir, ec);
  if (ec) return system_error(ec);

  updates.stage(version);
  return version;
}

}  // namespace corvane
