/*
 * Finds a child process's window over its own X connection, reads what the window declares about
 * itself, and starts, closes and reaps the process. The usual path is start(), then
 * wait_for_title() with the returned pid, ask_to_close() with the id found, and wait_exit(). The
 * pid links the two halves: windows are matched to it by the _NET_WM_PID property. A start() that
 * succeeds needs a wait_exit(), which collects the child and kills it when it overstays.
 */
#pragma once
// Looks at a program's windows from outside, as a window manager would, and runs programs.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

struct SeenWindow {
  ::Window id = 0;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  std::optional<std::pair<int, int>> min_size;
  std::optional<bool> decorated;  // from _MOTIF_WM_HINTS, when set
  std::string wm_instance, wm_class;  // WM_CLASS, which desktops match with StartupWMClass
};

class X11Probe {
 public:
  X11Probe() : display_(XOpenDisplay(nullptr)) {}
  ~X11Probe() {
    if (display_) XCloseDisplay(display_);
  }
  // The connection fails without a display; other methods hand display_ to Xlib unchecked, so
  // tests assert this first.
  bool ok() const { return display_ != nullptr; }
  int screen_width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
  int screen_height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

  // The first mapped top-level window of process `pid`.
  std::optional<SeenWindow> window_of(pid_t pid) {
    ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<SeenWindow> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      if (cardinal(children[i], "_NET_WM_PID") != static_cast<long>(pid)) continue;
      found = describe(children[i], attributes);
    }
    if (children) XFree(children);
    return found;
  }

  // Waits until a window of `pid` has the title `title`.
  std::optional<SeenWindow> wait_for_title(pid_t pid, const std::string& title, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // The title is compared whole, and a window that still shows another title is looked up
      // again 100 ms later, so a page may change its title while loading.
      if (auto seen = window_of(pid); seen && seen->title == title) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

  // What a window manager sends when the user closes the window.
  void ask_to_close(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    // Nothing here waits for a reply, so without the flush the event could stay in Xlib's buffer
    // while the caller waits for the process to exit.
    XFlush(display_);
  }

 private:
  long cardinal(::Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Never the pid of a running process, so a window without the property does not match one.
    long value = -1;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data && items == 1) {
      // Xlib hands format 32 items back as longs, whatever the width of a long, hence the cast.
      value = *reinterpret_cast<long*>(data);
    }
    if (data) XFree(data);
    return value;
  }

  SeenWindow describe(::Window window, const XWindowAttributes& attributes) {
    SeenWindow seen;
    seen.id = window;
    seen.width = attributes.width;
    seen.height = attributes.height;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &seen.x, &seen.y, &child);

    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units: 1024 allow titles of up to 4096 bytes. items counts bytes
    // here, as UTF-8 text has format 8.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      seen.title.assign(reinterpret_cast<char*>(data), items);
    }
    if (data) XFree(data);
    // Cleared so that the free at the end cannot hit the title's buffer again should the next
    // query leave data untouched.
    data = nullptr;

    XClassHint class_hint{};
    if (XGetClassHint(display_, window, &class_hint)) {
      if (class_hint.res_name) seen.wm_instance = class_hint.res_name;
      if (class_hint.res_class) seen.wm_class = class_hint.res_class;
      XFree(class_hint.res_name);
      XFree(class_hint.res_class);
    }

    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &hints, &supplied) && (hints.flags & PMinSize)) {
      seen.min_size = std::pair(hints.min_width, hints.min_height);
    }

    const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(display_, window, motif, 0, 5, False, motif, &type, &format, &items, &after, &data) ==
            Success &&
        data && items >= 3) {
      const long* fields = reinterpret_cast<long*>(data);
      constexpr long kDecorationsFlag = 1L << 1;
      // The flag bit says whether field 2 counts. For example, flags 2 with decorations 0 gives
      // false, and flags 1 leaves decorated empty.
      if (fields[0] & kDecorationsFlag) seen.decorated = fields[2] != 0;
    }
    if (data) XFree(data);
    return seen;
  }

  Display* display_;
};

// Starts `program` with `args` and the current environment, changed by `env` (NAME=value
// entries). Its standard error goes to `stderr_file` when one is given.
inline pid_t start(const std::filesystem::path& program, const std::map<std::string, std::string>& env,
                   const std::optional<std::filesystem::path>& stderr_file = std::nullopt,
                   std::vector<std::string> args = {}) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) all[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
  // entries must be complete before envp points into its strings, as growth could move them.
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  std::vector<char*> argv{path.data()};
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is redirected in the child alone. The file is truncated, so a second run into it
  // leaves that run's text only.
  if (stderr_file)
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn returns an error number rather than setting errno, and takes the path as it
  // stands, without a PATH search.
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The exit code, or nothing when the process is still running after `limit` (it is then killed).
inline std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A death by signal becomes 128 plus its number: SIGSEGV, 11 on Linux, gives 139.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A limit of 0s comes straight here, which is how the tests drop a program that never showed its
  // title. The second waitpid blocks until the killed child is collected, so no zombie stays.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

}  // namespace corvane::testing
