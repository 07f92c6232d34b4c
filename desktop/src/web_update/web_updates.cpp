/*
 * Tracks which web bundle is served so that one that never confirms a good start is dropped at the
 * next launch. A version passes from staged to active, through apply or at the next load, and then
 * waits for confirm. Changes to a live store are made in memory under the state lock and saved
 * once it is released; where folders are pruned, that comes last. Asset requests see only the
 * shared folder handle, which load, apply and reset update.
 */
#include "web_update/web_updates.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "web_update/files.hpp"
#include "web_update/semver.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_text(const fs::path& file) {
  auto bytes = read_regular_file(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The checks a bundle named active must pass before it is served.
bool is_servable(const fs::path& root, const std::string& version) {
  // Checked again at every load: once the program itself carries 0.14.0, a stored 0.14.0 is no
  // longer newer and is dropped.
  if (!is_newer_version(version, EMBEDDED_WEB_VERSION)) return false;
  const fs::path dir = root / version;
  if (!regular_file_exists(dir / "index.html")) return false;
  auto text = read_text(dir / ".corvane-bundle.json");
  if (!text) return false;
  auto meta = BundleMeta::parse(*text);
  return meta && meta->version == version && meta->native_api == NATIVE_API;
}

// Writes the whole text and flushes it to the disk; false on any failure.
bool write_durably(const fs::path& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin; a short write carries on
    // from `done`.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // Close stands first in the condition so that the descriptor is released even after a failed
  // write.
  return ::close(fd) == 0 && ok;
}

// The rename in `save` changes the folder, not the file, so the folder needs its own flush to
// survive a power loss.
void sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

WebUpdates::WebUpdates(std::optional<fs::path> root, bool portable, StateFile state)
    : root_(std::move(root)), state_(std::move(state)), active_dir_(std::make_shared<ActiveDir>()), portable_(portable) {}

std::optional<fs::path> WebUpdates::bundle_dir(const std::optional<std::string>& version) const {
  if (!root_ || !version) return std::nullopt;
  return *root_ / *version;
}

std::shared_ptr<WebUpdates> WebUpdates::load(std::optional<fs::path> root, bool portable) {
  if (!root) return std::shared_ptr<WebUpdates>(new WebUpdates(std::nullopt, portable, {}));
  std::error_code ec;
  fs::create_directories(*root, ec);

  // A missing or unreadable record leaves this default, with no active bundle.
  StateFile state;
  if (auto text = read_text(*root / "state.json"))
    if (auto parsed = StateFile::parse(*text)) state = std::move(*parsed);

  // Promotion comes before the check below, so a newly staged bundle is validated and its first
  // start counted in this same load.
  if (state.staged) {
    state.active = std::exchange(state.staged, std::nullopt);
    state.confirmed = false;
    state.launches = 0;
  }
  if (state.active) {
    const bool valid = is_servable(*root, *state.active);
    // An unconfirmed bundle gets one start. The first load finds `launches` 0 and raises it to 1;
    // if `confirm` has not run by the next load, the 1 makes `keep` false and the version goes
    // into `bad`. A bundle that is merely not servable is dropped without being marked bad.
    bool keep = valid && (state.confirmed || state.launches == 0);
    if (keep && !state.confirmed) ++state.launches;
    if (valid && !keep) {
      std::fprintf(stderr, "web update %s did not start; rolling back\n", state.active->c_str());
      std::fflush(stderr);
      state.bad.push_back(*state.active);
    }
    if (!keep) {
      state.active.reset();
      state.confirmed = false;
      state.launches = 0;
    }
  }

  auto updates = std::shared_ptr<WebUpdates>(new WebUpdates(std::move(root), portable, std::move(state)));
  updates->active_dir_->set(updates->bundle_dir(updates->state_.active));
  updates->save();
  updates->prune();
  return updates;
}

// Takes the state lock through `snapshot`, and the mutex is not recursive, so callers must have
// released it.
void WebUpdates::save() const {
  if (!root_) return;
  const std::string text = snapshot().serialise();
  const fs::path tmp = *root_ / "state.json.tmp";
  if (!write_durably(tmp, text)) return;
  std::error_code ec;
  fs::rename(tmp, *root_ / "state.json", ec);
  if (!ec) sync_folder(*root_);
}

void WebUpdates::prune() const {
  if (!root_) return;
  const StateFile state = snapshot();
  std::error_code ec;
  fs::directory_iterator it(*root_, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    std::error_code status_ec;
    if (!fs::is_directory(it->path(), status_ec)) continue;  // links followed; files stay
    // An empty optional equals no name, so with nothing active or staged every folder goes.
    if (name == state.active || name == state.staged) continue;
    remove_tree_quietly(it->path());
  }
}

StateFile WebUpdates::snapshot() const {
  std::lock_guard lock(state_mutex_);
  return state_;
}

std::string WebUpdates::current_web_version() const {
  std::lock_guard lock(state_mutex_);
  return state_.active.value_or(EMBEDDED_WEB_VERSION);
}

bool WebUpdates::is_bad(std::string_view version) const {
  std::lock_guard lock(state_mutex_);
  return std::find(state_.bad.begin(), state_.bad.end(), version) != state_.bad.end();
}

void WebUpdates::stage(const std::string& version) {
  {
    std::lock_guard lock(state_mutex_);
    state_.staged = version;
  }
  save();
  prune();
}

Result<void> WebUpdates::apply() {
  {
    std::lock_guard lock(state_mutex_);
    auto version = std::exchange(state_.staged, std::nullopt);
    if (!version) return fail("no update is staged");
    state_.active = std::move(version);
    state_.confirmed = false;
    // This start is already under way, so it counts as the one allowed; without `confirm`, the
    // next load rolls back.
    state_.launches = 1;
    // Under the state lock, so that the state and the served folder change together.
    active_dir_->set(bundle_dir(state_.active));
  }
  save();
  return {};
}

void WebUpdates::confirm() {
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.active || state_.confirmed) return;
    state_.confirmed = true;
    state_.launches = 0;
  }
  save();
}

void WebUpdates::reset() {
  {
    std::lock_guard lock(state_mutex_);
    state_.active.reset();
    state_.staged.reset();
    state_.confirmed = false;
    state_.launches = 0;
  }
  // The handle is cleared before `prune` deletes the folder, so later lookups no longer get its
  // path.
  active_dir_->set(std::nullopt);
  save();
  prune();
}

}  // namespace corvane
