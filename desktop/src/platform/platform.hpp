#pragma once
// The seam between the host and the operating system. Nothing outside src/platform/<backend>/
// includes a toolkit header; everything the host needs from the system is one of these small
// interfaces. The GTK 3 + WebKitGTK back end lives in gtk/.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace corvane::platform {

using Bytes = std::vector<std::uint8_t>;

// Header names compare without regard to case, as HTTP wants.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using Headers = std::map<std::string, std::string, HeaderNameLess>;

// ---------------------------------------------------------------------------------------------
// Paths of the user's session.
class Paths {
 public:
  virtual ~Paths() = default;
  // The user's data folder (XDG data folder); nothing when the system cannot say.
  virtual std::optional<std::filesystem::path> user_data_dir() const = 0;
  virtual std::optional<std::filesystem::path> user_cache_dir() const = 0;
  // The user's home folder; nothing when the system cannot say.
  virtual std::optional<std::filesystem::path> home_dir() const = 0;
  // The download folder as the user's settings name it (XDG DOWNLOAD), unchecked; nothing when
  // they name none. framework::downloads_folder decides what is used.
  virtual std::optional<std::filesystem::path> configured_download_dir() const = 0;
  virtual std::filesystem::path temp_dir() const = 0;
  // The running executable's path as the system reports it now; nothing when it cannot.
  virtual std::optional<std::filesystem::path> executable_path() const = 0;
};

// ---------------------------------------------------------------------------------------------
// The custom URI scheme. One handler answers every request of the scheme (assets and IPC).

class WebView;
class Window;

// The largest request body that is read; a larger one arrives empty, marked too large.
inline constexpr std::size_t kMaxRequestBody = std::size_t{512} * 1024 * 1024;

struct SchemeRequest {
  std::string method;        // "GET", "POST", ...
  std::string uri;           // the full URI, e.g. "corvane://localhost/index.html?x=1"
  std::string path;          // the URI's path, e.g. "/index.html"
  Headers headers;           // request headers as the page sent them
  Bytes body;                // the request body; empty for GET
  bool body_too_large = false;  // the body was over kMaxRequestBody and was not kept
  std::string window_label;  // the window whose web view asked; empty when unknown
  Window* window = nullptr;  // that window, valid while the request is being answered
  // The URI of the page shown in that web view when the request arrived, and whether that page
  // is of the scheme's own origin (e.g. "corvane://localhost"). Same-origin requests carry no
  // Origin header in WebKit, so a cross-origin frame shows itself by an Origin header.
  std::string page_uri;
  bool from_own_origin = false;
};

struct SchemeResponse {
  int status = 200;
  Headers headers;  // Content-Type belongs in here
  Bytes body;
};

// Answers one request, exactly once: at once or later, always on the event loop's thread
// (use EventLoop::post from other threads). Dropping the last copy without answering answers
// 500, so that the page never waits forever.
class SchemeResponder {
 public:
  explicit SchemeResponder(std::function<void(SchemeResponse)> deliver);
  // Only the first answer counts; later ones are ignored.
  void operator()(SchemeResponse response) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  // Runs on the event loop's thread.
  virtual void handle(SchemeRequest request, SchemeResponder respond) = 0;
};

// ---------------------------------------------------------------------------------------------
// Windows and their web views.

struct WindowConfig {
  std::string label;  // unique name of the window, e.g. "main"
  std::string url;    // an app-relative page ("index.html") or an absolute URL
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  std::optional<int> max_width;
  std::optional<int> max_height;
  bool center = false;
  bool resizable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  // The system's own handling of files dropped on the window. Off: dropped files reach the page
  // as ordinary drag-and-drop events and nothing else happens to them.
  bool drag_drop_enabled = true;
  bool create = true;  // created with the application; false: only code creates it
};

// A script added to every page at document start, in the top frame only, and only on pages
// whose URI matches one of `allow` (WebKit URL patterns, e.g. "corvane://localhost/*").
struct UserScript {
  std::string source;
  std::vector<std::string> allow;
};

struct WebViewOptions {
  // Website data (local storage, IndexedDB, cookies...) and caches. Both absent: the back end's
  // own default for the application.
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::filesystem::path> cache_dir;
  // The absolute URL the web view starts with.
  std::string url;
  std::vector<UserScript> scripts;
  Bytes icon_png;  // window icon; empty: none
  // Decides whether the web view may navigate its main frame or a subframe to a URI; a refused
  // navigation does not happen. Absent: every navigation is allowed.
  std::function<bool(const std::string& uri)> allow_navigation;
};

enum class ResizeEdge { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

struct WindowState {
  int width = 0;  // logical pixels
  int height = 0;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool focused = false;
};

// Why the process that ran a web view's page went away; the view shows nothing until it loads
// a page again.
enum class PageGone { crashed, memory_limit, ended };

// How a print the page started ended: failed, with the system's text; or done, and then, when
// the dialog's file printer wrote the file offered with set_print_file, that file. A print the
// user cancelled, or sent to a printer, ends with neither.
struct PrintOutcome {
  std::optional<std::string> error;
  std::optional<std::filesystem::path> written;
};

struct PageLoadEvent {
  enum class Phase { Started, Finished };
  Phase phase = Phase::Started;
  std::string uri;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual std::string uri() const = 0;
  virtual void load(const std::string& url) = 0;
  virtual void reload() = 0;
  // Runs a script in the top frame of the current page; fire and forget.
  virtual void evaluate(const std::string& script) = 0;
  // The system's print dialog for the current page.
  virtual void print() = 0;
  // The file the print dialog's "Print to File", preselected, offers when this page prints next
  // (empty: the dialog's own default printer and file).
  virtual void set_print_file(const std::filesystem::path& file) = 0;
};

// What the host itself says in a window whose page cannot (its process is gone for good): a
// message with buttons, drawn by the toolkit in place of the page.
struct NoticeAction {
  std::string label;
  std::function<void()> run;  // on the event loop's thread; the notice stays until hidden
};

struct Notice {
  std::string title;
  std::string text;
  std::vector<NoticeAction> actions;  // the first is the default (Enter)
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual WebView& web_view() = 0;

  virtual std::string title() const = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual WindowState state() const = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  // Asks to close: the close-request handler may refuse. `destroy` closes without asking.
  virtual void request_close() = 0;
  virtual void destroy() = 0;
  // Moves or resizes the window from the pointer's current position (a press in the page's drag
  // region or on its edge).
  virtual void start_drag() = 0;
  virtual void start_resize(ResizeEdge edge) = 0;
  // Shows `notice` over the whole window in place of the page, focused, until hide_notice();
  // showing another replaces it.
  virtual void show_notice(const Notice& notice) = 0;
  virtual void hide_notice() = 0;
  virtual bool notice_shown() const = 0;

  // One handler each; setting again replaces. All run on the event loop's thread.
  // Close request (system button, Alt+F4, request_close): answer false to keep the window open.
  virtual void on_close_requested(std::function<bool()> handler) = 0;
  virtual void on_state_changed(std::function<void(const WindowState&)> handler) = 0;
  virtual void on_page_load(std::function<void(const PageLoadEvent&)> handler) = 0;
  virtual void on_page_gone(std::function<void(PageGone)> handler) = 0;
  virtual void on_print_done(std::function<void(const PrintOutcome&)> handler) = 0;
  // The window is gone; the Window object is deleted right after the handler returns.
  virtual void on_destroyed(std::function<void()> handler) = 0;
};

// ---------------------------------------------------------------------------------------------
// The event loop; owns the windows.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Answers every request of `scheme` (e.g. "corvane", origin "corvane://localhost") with
  // `handler`, as a secure, CORS-enabled scheme. Register before creating windows.
  virtual void register_scheme(const std::string& scheme, std::shared_ptr<SchemeHandler> handler) = 0;
  virtual Result<Window*> create_window(const WindowConfig& config, const WebViewOptions& options) = 0;
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<Window*> windows() = 0;
  // Runs until exit(), or until the last window is gone (exit code 0). Refused on any thread but
  // the process's first. Answers the exit code.
  virtual Result<int> run() = 0;
  virtual void exit(int code) = 0;
  // Runs `task` on the event loop's thread soon; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the event loop's thread once `delay` has passed; callable from any thread.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// ---------------------------------------------------------------------------------------------
// Native dialogs; each answers asynchronously on the event loop's thread.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct OpenDialogOptions {
  std::string title;
  std::optional<std::filesystem::path> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct SaveDialogOptions {
  std::string title;
  std::optional<std::filesystem::path> default_path;
  std::vector<FileFilter> filters;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Nothing when the user cancels.
  virtual void open(Window* parent, const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) = 0;
  virtual void save(Window* parent, const SaveDialogOptions& options,
                    std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// The system's handlers for links and files.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<void> open_url(const std::string& url) = 0;
  virtual Result<void> open_path(const std::filesystem::path& path) = 0;
  virtual Result<void> reveal(const std::filesystem::path& path) = 0;
};

// ---------------------------------------------------------------------------------------------
// HTTP/1.1 with the system's proxy settings and certificate store. Blocking: call it off the
// event loop's thread. Redirects are followed; bodies arrive as the server sent them (no
// content decoding), so that a signature over a file holds for the bytes received.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  Bytes body;
  // The longest wait for the next bytes from the server, not a limit on the whole transfer.
  std::chrono::milliseconds idle_timeout{60'000};
};

struct HttpResponse {
  int status = 0;
  std::string reason;  // the reason phrase, e.g. "Not Found"
  Headers headers;
  Bytes body;
};

// Sees the response as it grows: called after each chunk of the body, with the status and
// headers known and the body read so far in `response.body`; `chunk` is the new chunk's size.
using HttpChunkObserver = std::function<void(const HttpResponse& response, std::size_t chunk)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Fails only when no answer came (bad URL, connection, TLS, time-out); any status is an answer.
  virtual Result<HttpResponse> send(const HttpRequest& request, const HttpChunkObserver& on_chunk = {}) = 0;
};

// ---------------------------------------------------------------------------------------------
class Process {
 public:
  virtual ~Process() = default;
  // Starts `executable` again, detached, and ends this process with code 0.
  [[noreturn]] virtual void restart(const std::filesystem::path& executable) = 0;
  [[noreturn]] virtual void exit(int code) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual std::chrono::steady_clock::time_point steady_now() const = 0;
};

// Everything a back end provides. Members a back end does not offer yet are null.
struct Platform {
  std::unique_ptr<Paths> paths;
  std::unique_ptr<EventLoop> event_loop;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Opener> opener;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<Process> process;
  std::unique_ptr<Clock> clock;
};

}  // namespace corvane::platform
