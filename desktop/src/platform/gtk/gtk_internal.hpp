#pragma once
// Classes of the GTK back end, shared between its files only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.hpp"

namespace corvane::platform::gtk {

class GtkEventLoop;

class GtkWebView final : public WebView {
 public:
  explicit GtkWebView(WebKitWebView* view) : view_(view) {}
  std::string uri() const override;
  void load(const std::string& url) override;
  void reload() override;
  void evaluate(const std::string& script) override;
  void print() override;
  void set_print_file(const std::filesystem::path& file) override { print_file_ = file; }
  WebKitWebView* native() const { return view_; }
  // Offers the file set for printing to the operation's "Print to File" and follows the
  // operation to its end, which goes to the print-done handler.
  void prepare_print(WebKitPrintOperation* operation);
  void on_print_done(std::function<void(const PrintOutcome&)> handler) { print_done_ = std::move(handler); }

 private:
  struct PrintWatch;
  static void on_print_failed(WebKitPrintOperation*, GError* error, gpointer watch);
  static void on_print_finished(WebKitPrintOperation*, gpointer watch);

  WebKitWebView* view_;
  std::filesystem::path print_file_;
  std::function<void(const PrintOutcome&)> print_done_;
  // Prints still running when the view goes hold this only weakly and then report nothing.
  std::shared_ptr<GtkWebView*> self_ = std::make_shared<GtkWebView*>(this);
};

// The name GTK's file back end gives its printer ("Print to File"), in the language its dialog
// speaks.
std::string file_printer_name();

// Makes `file` the output of the print dialog's "Print to File", and that printer the one the
// dialog starts with, in the operation's settings.
void set_print_output(WebKitPrintOperation* operation, const std::filesystem::path& file);

class GtkAppWindow final : public Window {
 public:
  GtkAppWindow(GtkEventLoop& loop, std::string label, GtkWindow* window, WebKitWebView* view);
  ~GtkAppWindow() override;

  const std::string& label() const override { return label_; }
  WebView& web_view() override { return web_view_; }
  std::string title() const override;
  void set_title(const std::string& title) override;
  WindowState state() const override;
  void minimize() override;
  void toggle_maximize() override;
  bool is_maximized() const override;
  void show() override;
  void focus() override;
  void request_close() override;
  void destroy() override;
  void start_drag() override;
  void start_resize(ResizeEdge edge) override;
  void show_notice(const Notice& notice) override;
  void hide_notice() override;
  bool notice_shown() const override;
  void on_print_done(std::function<void(const PrintOutcome&)> handler) override {
    web_view_.on_print_done(std::move(handler));
  }
  void on_close_requested(std::function<bool()> handler) override { close_requested_ = std::move(handler); }
  void on_state_changed(std::function<void(const WindowState&)> handler) override {
    state_changed_ = std::move(handler);
  }
  void on_page_load(std::function<void(const PageLoadEvent&)> handler) override {
    page_load_ = std::move(handler);
  }
  void on_page_gone(std::function<void(PageGone)> handler) override { page_gone_ = std::move(handler); }
  void on_destroyed(std::function<void()> handler) override { destroyed_ = std::move(handler); }

  GtkWindow* native() const { return window_; }
  // The notice shown in place of the page; null while the page shows.
  GtkWidget* notice_widget() const { return notice_; }
  WebKitWebView* native_view() const { return web_view_.native(); }
  GtkWindow* native_window() const { return window_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_change(GtkWidget*, GdkEventFocus*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_title_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static void on_notice_button(GtkButton* button, gpointer self);
  GtkStack* stack() const;
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  void report_state(std::optional<bool> focused = std::nullopt);

  GtkEventLoop& loop_;
  std::string label_;
  GtkWindow* window_;
  GtkWebView web_view_;
  WindowState last_state_;
  GtkWidget* notice_ = nullptr;
  std::vector<NoticeAction> notice_actions_;
  std::function<bool()> close_requested_;
  std::function<void(const WindowState&)> state_changed_;
  std::function<void(const PageLoadEvent&)> page_load_;
  std::function<void(PageGone)> page_gone_;
  std::function<void()> destroyed_;
};

class GtkEventLoop final : public EventLoop {
 public:
  explicit GtkEventLoop(Options options) : options_(std::move(options)) {}
  ~GtkEventLoop() override;

  void register_scheme(const std::string& scheme, std::shared_ptr<SchemeHandler> handler) override;
  Result<Window*> create_window(const WindowConfig& config, const WebViewOptions& options) override;
  Window* window(std::string_view label) override;
  std::vector<Window*> windows() override;
  Result<int> run() override;
  void exit(int code) override;
  void post(std::function<void()> task) override;
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;

  // Called by a window whose GTK window was destroyed.
  void forget(GtkAppWindow* window);
  GtkAppWindow* window_of(WebKitWebView* view);

 private:
  struct Scheme {
    GtkEventLoop* loop;
    std::string name;
    std::shared_ptr<SchemeHandler> handler;
  };
  Result<void> ensure_toolkit();
  WebKitWebContext* context_for(const WebViewOptions& options);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer scheme);
  void allow_automation(WebKitWebContext* context);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_web_view(WebKitAutomationSession*, gpointer self);

  Options options_;
  bool toolkit_ready_ = false;
  bool running_ = false;
  bool exit_requested_ = false;
  int exit_code_ = 0;
  std::vector<std::unique_ptr<Scheme>> schemes_;
  std::map<std::string, WebKitWebContext*> contexts_;  // by website-data folder
  WebKitWebContext* automation_context_ = nullptr;     // WebKit lets only one context allow it
  std::vector<std::unique_ptr<GtkAppWindow>> windows_;
};

std::unique_ptr<Paths> make_paths();
std::unique_ptr<Opener> make_opener();
std::unique_ptr<Process> make_process();
std::unique_ptr<Clock> make_clock();

}  // namespace corvane::platform::gtk
