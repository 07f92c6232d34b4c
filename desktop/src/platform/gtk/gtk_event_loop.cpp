#include <libsoup/soup.h>

#include <algorithm>
#include <thread>

#include "platform/gtk/gtk_bridge.hpp"
#include "platform/gtk/gtk_internal.hpp"
#include "platform/gtk/web_process_engine.hpp"

namespace corvane::platform::gtk {

namespace {

std::string origin_of(const std::string& uri) {
  // scheme://host[:port] of an absolute URI; empty when it has none.
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return {};
  const auto host_end = uri.find_first_of("/?#", scheme_end + 3);
  return uri.substr(0, host_end);
}

// WebKit gives back what the page's collector and allocators keep of pages left behind (its
// garbage between full collections, freed pages it has not returned) when it feels memory
// pressure, which by default is when a web process passes a third of the machine's memory, at
// most 3 GB: the program's one page, which holds about 60 MB of live objects at rest, kept
// growing by the heavy viewers' leftovers long before that. Against this limit WebKit releases
// once the page passes a third of it and more firmly past half, which a model view reaches; it
// never ends the page, and it looks at its memory as often as by default (every 30 s): looking
// every few seconds, its releases made the page grow faster after some fifteen rounds.
constexpr guint kWebMemoryLimitMb = 1200;

WebKitWebContext* new_context(WebKitWebsiteDataManager* manager) {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMb);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  return context;
}

Bytes read_body(WebKitURISchemeRequest* request, bool& too_large) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    gsize got = 0;
    if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &got, nullptr, nullptr)) break;
    if (body.size() + got > kMaxRequestBody) {
      too_large = true;
      Bytes().swap(body);
      break;
    }
    body.insert(body.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  g_object_unref(stream);
  return body;
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  // Setting the header map replaces a content type set on its own, so it travels in the map.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the map
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

GtkEventLoop::~GtkEventLoop() {
  windows_.clear();
  for (auto& [dir, context] : contexts_) g_object_unref(context);
}

Result<void> GtkEventLoop::ensure_toolkit() {
  if (toolkit_ready_) return {};
  if (!options_.app_id.empty()) g_set_prgname(options_.app_id.c_str());
  // Before any toolkit thread starts, and before the first web process inherits the environment.
  apply_web_process_engine_settings();
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
  toolkit_ready_ = true;
  return {};
}

void GtkEventLoop::register_scheme(const std::string& scheme, std::shared_ptr<SchemeHandler> handler) {
  schemes_.push_back(std::make_unique<Scheme>(Scheme{this, scheme, std::move(handler)}));
}

void GtkEventLoop::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* scheme = static_cast<Scheme*>(data);
  SchemeRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method ? method : "GET";
  req.uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  req.path = path ? path : "/";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) req.headers[name] = value;
  }
  req.body = read_body(request, req.body_too_large);
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    const char* page = webkit_web_view_get_uri(view);
    req.page_uri = page ? page : "";
    req.from_own_origin = origin_of(req.page_uri) == scheme->name + "://localhost";
    if (GtkAppWindow* window = scheme->loop->window_of(view)) {
      req.window = window;
      req.window_label = window->label();
    }
  }
  g_object_ref(request);
  SchemeResponder respond([request](SchemeResponse response) {
    finish(request, response);
    g_object_unref(request);
  });
  scheme->handler->handle(std::move(req), std::move(respond));
}

WebKitWebContext* GtkEventLoop::context_for(const WebViewOptions& options) {
  std::string key = options.data_dir ? options.data_dir->string() : std::string();
  key += '\n';
  key += options.cache_dir ? options.cache_dir->string() : std::string();
  if (auto found = contexts_.find(key); found != contexts_.end()) return found->second;

  // Without folders of its own a web view keeps its data in the application's folders.
  const std::string data_dir = options.data_dir ? options.data_dir->string()
                               : options_.app_id.empty()
                                   ? std::string()
                                   : std::string(g_get_user_data_dir()) + "/" + options_.app_id;
  const std::string cache_dir = options.cache_dir ? options.cache_dir->string()
                                : options_.app_id.empty()
                                    ? std::string()
                                    : std::string(g_get_user_cache_dir()) + "/" + options_.app_id;
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.empty() ? nullptr : data_dir.c_str(),
      "base-cache-directory", cache_dir.empty() ? nullptr : cache_dir.c_str(), nullptr);
  WebKitWebContext* context = new_context(manager);
  g_object_unref(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const auto& scheme : schemes_) {
    webkit_web_context_register_uri_scheme(context, scheme->name.c_str(), &on_scheme_request,
                                           scheme.get(), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme->name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme->name.c_str());
  }
  if (options_.automation && automation_context_ == nullptr) allow_automation(context);
  contexts_.emplace(key, context);
  return context;
}

void GtkEventLoop::allow_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(&GtkEventLoop::on_automation_started), this);
  automation_context_ = context;
}

void GtkEventLoop::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* loop = static_cast<GtkEventLoop*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, loop->options_.app_id.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkEventLoop::on_automation_web_view), self);
}

WebKitWebView* GtkEventLoop::on_automation_web_view(WebKitAutomationSession*, gpointer self) {
  // The program has one window: the session drives it rather than a browsing context of its own.
  auto* loop = static_cast<GtkEventLoop*>(self);
  return loop->windows_.empty() ? nullptr : loop->windows_.front()->native_view();
}

Result<Window*> GtkEventLoop::create_window(const WindowConfig& config, const WebViewOptions& options) {
  if (auto ready = ensure_toolkit(); !ready) return fail(ready.error());
  if (window(config.label) != nullptr) return fail("a window labelled \"" + config.label + "\" exists already");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& script : options.scripts) {
    std::vector<const char*> allow;
    for (const auto& pattern : script.allow) allow.push_back(pattern.c_str());
    allow.push_back(nullptr);
    WebKitUserScript* user_script = webkit_user_script_new(
        script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, script.allow.empty() ? nullptr : allow.data(), nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_for(options),
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  guard_navigation(view, options.allow_navigation);

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width.value_or(G_MAXINT16);
    geometry.max_height = config.max_height.value_or(G_MAXINT16);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focus);
  if (!options.icon_png.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, options.icon_png.data(), options.icon_png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
    }
    g_object_unref(loader);
  }
  // With the system's drop handling off there is nothing to install: WebKit hands dropped files
  // to the page as DOM drag-and-drop events, and the page decides what happens to them.
  // The page, and beside it the host's own notice when there is one (Window::show_notice).
  GtkWidget* pages = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(pages), GTK_WIDGET(view), "page");
  gtk_container_add(GTK_CONTAINER(window), pages);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);

  windows_.push_back(std::make_unique<GtkAppWindow>(*this, config.label, window, view));
  GtkAppWindow* created = windows_.back().get();
  // The load starts before the window shows. The view's first draw waits on its web process (up
  // to half a second), and a web process that has just started waits on this one in turn: shown
  // first, one start in five or so stayed black for that half second, both main threads waiting.
  webkit_web_view_load_uri(view, options.url.c_str());
  if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
  return static_cast<Window*>(created);
}

Window* GtkEventLoop::window(std::string_view label) {
  for (auto& w : windows_) {
    if (w->label() == label) return w.get();
  }
  return nullptr;
}

std::vector<Window*> GtkEventLoop::windows() {
  std::vector<Window*> all;
  for (auto& w : windows_) all.push_back(w.get());
  return all;
}

GtkAppWindow* GtkEventLoop::window_of(WebKitWebView* view) {
  for (auto& w : windows_) {
    if (w->native_view() == view) return w.get();
  }
  return nullptr;
}

void GtkEventLoop::forget(GtkAppWindow* gone) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [gone](auto& w) { return w.get() == gone; });
  if (it == windows_.end()) return;
  // The window object may still be on the stack of its own signal handler: delete it later.
  GtkAppWindow* raw = it->release();
  windows_.erase(it);
  g_idle_add(
      [](gpointer p) -> gboolean {
        delete static_cast<GtkAppWindow*>(p);
        return G_SOURCE_REMOVE;
      },
      raw);
  if (windows_.empty()) exit(0);
}

Result<int> GtkEventLoop::run() {
  if (options_.first_thread && *options_.first_thread != std::this_thread::get_id()) {
    return fail("the event loop must be created on the main thread");
  }
  if (auto ready = ensure_toolkit(); !ready) return fail(ready.error());
  if (!exit_requested_) {
    running_ = true;
    gtk_main();
    running_ = false;
  }
  return exit_code_;
}

void GtkEventLoop::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  if (running_) gtk_main_quit();
}

void GtkEventLoop::post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void GtkEventLoop::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

std::unique_ptr<Platform> make_platform(const Options& options) {
  auto platform = std::make_unique<Platform>();
  platform->paths = make_paths();
  platform->event_loop = std::make_unique<GtkEventLoop>(options);
  platform->opener = make_opener();
  platform->http = make_http_client();
  platform->dialogs = make_dialogs();
  platform->process = make_process();
  platform->clock = make_clock();
  return platform;
}

}  // namespace corvane::platform::gtk
