/*
 * Answers the program's questions to the system through GLib and POSIX: where its folders are, how
 * to open an address or a path, how to restart or end the process, and what time it is. Folder
 * lookups pass through one filter that turns unusable answers into no value, and all opening ends
 * in one launch call that reports failure as a result. The classes hold no state and are reached
 * through the factories at the end.
 */
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/gtk/gtk_internal.hpp"

extern char** environ;

namespace corvane::platform::gtk {

namespace {

// Null, empty and relative answers all become no value: "/home/u/Downloads" passes, "Downloads"
// does not, as it would depend on the working folder.
std::optional<std::filesystem::path> absolute_or_nothing(const char* dir) {
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  std::filesystem::path path(dir);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

class GlibPaths final : public Paths {
 public:
  std::optional<std::filesystem::path> user_data_dir() const override {
    return absolute_or_nothing(g_get_user_data_dir());
  }
  std::optional<std::filesystem::path> user_cache_dir() const override {
    return absolute_or_nothing(g_get_user_cache_dir());
  }
  std::optional<std::filesystem::path> home_dir() const override { return absolute_or_nothing(g_get_home_dir()); }
  std::optional<std::filesystem::path> configured_download_dir() const override {
    // GLib returns null when no download folder is configured, which comes out as no value.
    return absolute_or_nothing(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  }
  std::filesystem::path temp_dir() const override { return g_get_tmp_dir(); }
  std::optional<std::filesystem::path> executable_path() const override {
    std::error_code error;
    // The error code overload keeps a failed read from throwing.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
  }
};

Result<void> launch(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  // The message must be copied out before the error that owns it is freed.
  std::string message = error ? error->message : "no handler for " + uri;
  if (error) g_error_free(error);
  return fail(message);
}

std::string file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

class GioOpener final : public Opener {
 public:
  Result<void> open_url(const std::string& url) override { return launch(url); }
  Result<void> open_path(const std::filesystem::path& path) override { return launch(file_uri(path)); }
  Result<void> reveal(const std::filesystem::path& path) override {
    // Without a file manager interface to select the file, show the folder that holds it.
    return launch(file_uri(path.parent_path()));
  }
};

class PosixProcess final : public Process {
 public:
  // Starts the program with its path as the sole argument and this process's environment, then
  // ends this process. The arguments this process was started with are not passed on.
  [[noreturn]] void restart(const std::filesystem::path& executable) override {
    const std::string program = executable.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    std::exit(0);
  }
  [[noreturn]] void exit(int code) override { std::exit(code); }
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
  std::chrono::steady_clock::time_point steady_now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

std::unique_ptr<Paths> make_paths() { return std::make_unique<GlibPaths>(); }
std::unique_ptr<Opener> make_opener() { return std::make_unique<GioOpener>(); }
std::unique_ptr<Process> make_process() { return std::make_unique<PosixProcess>(); }
std::unique_ptr<Clock> make_clock() { return std::make_unique<SystemClock>(); }

}  // namespace corvane::platform::gtk
