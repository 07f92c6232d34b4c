/*
 * Asks an endpoint for a release manifest, compares its version with the running one, and either
 * describes the newer release as JSON or fetches and opens its installer. Both commands go through
 * `find_update`, so an install reads the manifest again and does not depend on an earlier check.
 * An install goes in a fixed order: download, signature check, write, open. A failure in one step
 * returns its error before the next step begins.
 */
#include "app_update/app_updates.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app_update/release_manifest.hpp"
#include "app_update/update_url.hpp"
#include "web_update/signed_file.hpp"

namespace corvane {

namespace {

std::string status_text(const platform::HttpResponse& response) {
  std::string text = std::to_string(response.status);
  if (!response.reason.empty()) text += " " + response.reason;
  return text;
}

bool success(int status) { return status >= 200 && status < 300; }

// The declared body length; nothing when missing or not a plain decimal number.
std::optional<std::uint64_t> content_length(const platform::Headers& headers) {
  // Nineteen digits is the longest length that cannot overflow: 19 nines are below 2^64 - 1, which
  // has 20 digits.
  auto it = headers.find("Content-Length");
  if (it == headers.end() || it->second.empty() || it->second.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : it->second) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Null data leaves the key out, so `message("finished")` is just {"event":"finished"}.
Json message(const char* event, Json data = nullptr) {
  Json out = {{"event", event}};
  if (!data.is_null()) out["data"] = std::move(data);
  return out;
}

Error system_error(const char* what, int error) { return fail(std::string(what) + ": " + std::strerror(error)); }

}  // namespace

struct AppUpdates::Offer {
  Release release;
  Json info() const;
  std::string current_version;
};

Json AppUpdates::Offer::info() const {
  Json out = Json::object();
  out["version"] = release.version.text();
  out["currentVersion"] = current_version;
  // Missing notes or date are sent as null, so the page finds the same keys in each answer.
  out["notes"] = release.notes ? Json(*release.notes) : Json(nullptr);
  out["date"] = release.date ? Json(*release.date) : Json(nullptr);
  return out;
}

AppUpdates::AppUpdates(AppUpdateSettings settings, platform::HttpClient& http, platform::Opener& opener,
                       std::filesystem::path downloads)
    : settings_(std::move(settings)), http_(http), opener_(opener), downloads_(std::move(downloads)) {}

Result<std::optional<AppUpdates::Offer>> AppUpdates::find_update(const std::string& endpoint) {
  auto url = parse_update_url(endpoint);
  if (!url) return fail("invalid update URL: " + url.error());
  // The plain comparison is enough because `parse_update_url` has put the scheme in lower case.
  if (url->scheme != "https" && !settings_.allow_insecure_transport)
    return fail("the update endpoint must use https: " + endpoint);

  platform::HttpRequest request;
  request.url = endpoint;
  request.headers["Accept"] = "application/json";
  auto response = http_.send(request);
  if (!response) return fail("could not fetch the update manifest: " + response.error());
  // Tested before the general success range, which also holds 204: an empty body would otherwise
  // fail as invalid JSON.
  if (response->status == 204) return std::optional<Offer>();  // the server's way of saying "none"
  if (!success(response->status))
    return fail("update manifest request failed with status: " + status_text(*response));

  const std::string_view text(reinterpret_cast<const char*>(response->body.data()), response->body.size());
  auto release = parse_release_manifest(text, release_target());
  if (!release) return Error{release.error()};
  auto current = SemVer::parse(settings_.current_version);
  if (!current) return fail("invalid program version " + settings_.current_version + ": " + current.error());
  // Strictly greater, so with 1.4.0 running a manifest for 1.4.0 or 1.3.9 gives no offer, and
  // 1.4.1 gives one.
  if (!(release->version > *current)) return std::optional<Offer>();
  return std::optional<Offer>(Offer{std::move(*release), settings_.current_version});
}

Result<Json> AppUpdates::check(bool portable, const std::string& endpoint) {
  // The portable edition never updates itself, so it never asks.
  if (portable) return Json(nullptr);
  auto offer = find_update(endpoint);
  if (!offer) return Error{offer.error()};
  // Two layers: the Result tells whether the question could be answered, the optional inside it
  // whether there is an update.
  if (!*offer) return Json(nullptr);
  return (*offer)->info();
}

Result<Json> AppUpdates::install(const std::string& endpoint, const Channel& on_progress) {
  auto offer = find_update(endpoint);
  if (!offer) return Error{offer.error()};
  if (!*offer) return fail("no update is available");
  // A reference into `offer`, which therefore has to live until the end of the install.
  const Release& release = (*offer)->release;

  platform::HttpRequest request;
  request.url = release.url;
  bool started = false;
  auto response = http_.send(request, [&](const platform::HttpResponse& so_far, std::size_t) {
    // The body of an error answer is not the installer, so it causes no progress messages.
    if (!success(so_far.status)) return;
    if (!started) {
      started = true;
      auto total = content_length(so_far.headers);
      on_progress.send(message("started", {{"total", total ? Json(*total) : Json(nullptr)}}));
    }
    // The size of the whole body so far, not of the latest piece.
    on_progress.send(message("progress", {{"downloaded", so_far.body.size()}}));
  });
  if (!response) return fail("Download request failed: " + response.error());
  if (!success(response->status)) return fail("Download request failed with status: " + status_text(*response));
  // Tells only that the download has ended; the signature check, the writing or the opening can
  // still fail after it.
  on_progress.send(message("finished"));

  const std::string version = release.version.text();
  // A view into `version`, which must outlive the check. Left empty, it asks for no particular
  // version in the signature.
  std::optional<std::string_view> signed_version;
  if (settings_.require_signed_version) signed_version = version;
  // The check covers the bytes in memory, and those same bytes are then written out.
  if (auto verified = verify_signed_file(settings_.pubkey, release.signature, response->body, signed_version, "update");
      !verified)
    return Error{verified.error()};

  // Only a verified installer is written where the system's handler can open it.
  auto installer = write_installer(response->body, version);
  if (!installer) return Error{installer.error()};
  if (auto opened = opener_.open_path(*installer); !opened)
    return fail("could not start the installer: " + opened.error());
  return Json(nullptr);
}

Result<std::filesystem::path> AppUpdates::write_installer(const Bytes& bytes, const std::string& version) {
  // A private folder of its own, so that no other user can swap the file before it is opened.
  std::string folder = (downloads_ / "corvane-update-XXXXXX").string();
  // `mkdtemp` replaces the six X's in place, hence the writable string, and makes the folder with
  // access for its owner only.
  if (::mkdtemp(folder.data()) == nullptr) return system_error("could not make a folder for the installer", errno);
  // The version passed the semantic-version parser: letters, digits, dots, hyphens, plus signs.
  const std::filesystem::path path = std::filesystem::path(folder) / ("corvane_" + version + ".deb");
  // O_EXCL fails if the name exists, even as a symbolic link, and O_CLOEXEC keeps the descriptor
  // out of programs started later.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return system_error("could not write the installer", errno);
  std::size_t done = 0;
  // A write may take fewer bytes than asked: if 4 of 10 go out, the next round offers the
  // remaining 6 from offset 4.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since `close` may overwrite errno.
      const int error = errno;
      ::close(fd);
      return system_error("could not write the installer", error);
    }
    done += static_cast<std::size_t>(n);
  }
  // Closing can report a write error that was held back, so the path is returned only after it
  // succeeds.
  if (::close(fd) != 0) return system_error("could not write the installer", errno);
  return path;
}

}  // namespace corvane
