/*
 * Wraps a GTK window and its WebKit view, turning toolkit signals into the handlers the program
 * registers and its calls into toolkit calls. Signals arrive in static functions that get the
 * wrapper back from their data pointer. Printing goes through one preparation step, whether the
 * page or the program asks, and a record per print carries the outcome to the end. Once GTK
 * destroys the window, the window pointer is null, which turns later window calls into no-ops, and
 * the event loop is told last.
 */
#include "platform/gtk/gtk_internal.hpp"

namespace corvane::platform::gtk {

std::string GtkWebView::uri() const {
  // WebKit has no address before a first load; that reads as an empty string.
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

void GtkWebView::load(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

void GtkWebView::reload() { webkit_web_view_reload(view_); }

void GtkWebView::evaluate(const std::string& script) {
  // No callback is given, so the script's result and any error it throws are dropped.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// Prints at the program's request. The view's print signal does not serve this path, so the
// operation is prepared here, before the dialog opens and reads its settings.
void GtkWebView::print() {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  prepare_print(operation);
  // For a view outside any window this returns the topmost widget, which need not be a window,
  // hence the check before the cast.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(operation);
}

// What one print needs to know when it ends, possibly after the view is gone. It copies the file
// path, so a later change of the view's print file does not affect a print under way.
struct GtkWebView::PrintWatch {
  std::weak_ptr<GtkWebView*> view;
  std::filesystem::path file;
  std::optional<std::filesystem::file_time_type> before;  // the file's time when the print began
  std::optional<std::string> error;
};

namespace {

// Gives the modification time of a regular file, and no value for an empty path, a missing file, a
// folder or a failed lookup. Nothing throws, since this runs inside signal handlers.
std::optional<std::filesystem::file_time_type> written_at(const std::filesystem::path& file) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  auto time = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  return time;
}

}  // namespace

void GtkWebView::prepare_print(WebKitPrintOperation* operation) {
  if (!print_file_.empty()) set_print_output(operation, print_file_);
  // The file's time has to be taken before printing starts, as it is the mark the finished handler
  // compares with.
  auto* watch = new PrintWatch{self_, print_file_, written_at(print_file_), std::nullopt};
  // Both handlers share the watch, but just the "finished" connection frees it; a second destroy
  // notice here would delete it twice.
  g_signal_connect(operation, "failed", G_CALLBACK(&GtkWebView::on_print_failed), watch);
  g_signal_connect_data(operation, "finished", G_CALLBACK(&GtkWebView::on_print_finished), watch,
                        [](gpointer data, GClosure*) { delete static_cast<PrintWatch*>(data); },
                        GConnectFlags{});
}

// Keeps the message for the finished handler, which WebKit calls after a failure too, so that a
// print reports once.
void GtkWebView::on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* watch = static_cast<PrintWatch*>(data);
  watch->error = error && error->message ? error->message : "printing failed";
}

void GtkWebView::on_print_finished(WebKitPrintOperation*, gpointer data) {
  auto* watch = static_cast<PrintWatch*>(data);
  // The lock fails once the view is destroyed, because the view holds the one lasting strong
  // reference.
  auto view = watch->view.lock();
  if (!view || !(*view)->print_done_) return;
  PrintOutcome outcome;
  outcome.error = watch->error;
  if (!outcome.error) {
    // Written now, and not the file as it was: the user printed to the offered file.
    auto now = written_at(watch->file);
    // With a time of 10:00 before the print, 10:00 now means the file was not touched and 10:05
    // means it was written. If there was no file before, its mere presence counts.
    if (now && (!watch->before || *now != *watch->before)) outcome.written = watch->file;
  }
  // Neither an error nor a new file, for example after printing to a paper printer: there is
  // nothing to report.
  if (!outcome.error && !outcome.written) return;
  (*view)->print_done_(outcome);
}

// The lookup uses GTK's own translation domain, because a printer is selected by name and the name
// has to match the translated one in the dialog.
std::string file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

void set_print_output(WebKitPrintOperation* operation, const std::filesystem::path& file) {
  GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
  // Works on a copy so that the settings already chosen are kept and the output is changed on top
  // of them.
  GtkPrintSettings* settings = current ? gtk_print_settings_copy(current) : gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, file_printer_name().c_str());
  // Without these GTK's file printer writes output.pdf into the working folder.
  if (gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr)) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
  }
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, file.parent_path().c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, file.stem().c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings);
  // The operation keeps its own reference, so this one is given up.
  g_object_unref(settings);
}

// The handlers receive this object as a bare pointer, so they must be disconnected before it dies;
// the destructor and on_destroy see to that. The object must not move either.
GtkAppWindow::GtkAppWindow(GtkEventLoop& loop, std::string label, GtkWindow* window, WebKitWebView* view)
    : loop_(loop), label_(std::move(label)), window_(window), web_view_(view) {
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkAppWindow::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkAppWindow::on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkAppWindow::on_window_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkAppWindow::on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkAppWindow::on_focus_change), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkAppWindow::on_focus_change), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&GtkAppWindow::on_load_changed), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(&GtkAppWindow::on_title_changed), this);
  g_signal_connect(view, "print", G_CALLBACK(&GtkAppWindow::on_print), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&GtkAppWindow::on_web_process_terminated), this);
}

// Serves prints the page starts itself, such as window.print().
gboolean GtkAppWindow::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  static_cast<GtkAppWindow*>(self)->web_view_.prepare_print(operation);
  return FALSE;  // on to the print dialog, which starts from these settings
}

GtkAppWindow::~GtkAppWindow() {
  // A null window means on_destroy has already run and disconnected the view. Otherwise the
  // handlers go first, so that destroying the window here does not call back into a half-destroyed
  // object, and neither the destroyed handler nor the loop's forget runs.
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_.native(), this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

std::string GtkAppWindow::title() const {
  const char* title = window_ ? gtk_window_get_title(window_) : nullptr;
  return title ? title : "";
}

void GtkAppWindow::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(window_, title.c_str());
}

// The state as last reported, not a fresh reading; until a first event arrives it is the default
// one.
WindowState GtkAppWindow::state() const { return last_state_; }

void GtkAppWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}

void GtkAppWindow::toggle_maximize() {
  if (!window_) return;
  if (is_maximized()) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// The window's state as the window manager last told it, the state the state-changed reports
// carry: GtkWindow's own flag follows only in its handler of the same event, after ours, so a
// page that asks on the report would read the state before it.
bool GtkAppWindow::is_maximized() const {
  // A window not yet realized has no GDK window and counts as not maximized.
  GdkWindow* surface = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

void GtkAppWindow::show() {
  if (window_) gtk_widget_show_all(GTK_WIDGET(window_));
}

void GtkAppWindow::focus() {
  if (window_) gtk_window_present(window_);
}

// Asks the same handler as the window's close button does, since destroying a widget sends no
// delete-event. Without a handler the window closes.
void GtkAppWindow::request_close() {
  if (!window_) return;
  if (close_requested_ && !close_requested_()) return;
  destroy();
}

void GtkAppWindow::destroy() {
  // Runs on_destroy before it returns, and that ends by handing this object to the loop's forget,
  // so no member may be used after this call.
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// Notices need the window's child to be a stack. Any other child, or a destroyed window, gives
// null, and showing or hiding a notice then does nothing.
GtkStack* GtkAppWindow::stack() const {
  GtkWidget* child = window_ ? gtk_bin_get_child(GTK_BIN(window_)) : nullptr;
  return child && GTK_IS_STACK(child) ? GTK_STACK(child) : nullptr;
}

void GtkAppWindow::show_notice(const Notice& notice) {
  GtkStack* pages = stack();
  if (pages == nullptr) return;
  // Removes an earlier notice first, so the stack holds at most one child named "notice".
  hide_notice();
  // Buttons carry just an index into this list, so it has to be filled before they are built and
  // stay unchanged while they show.
  notice_actions_ = notice.actions;

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(box, 420, -1);
  GtkWidget* title = gtk_label_new(notice.title.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(title), "title");
  // The escaping makes a title such as "A & B" appear as written instead of being parsed as
  // markup.
  if (gchar* markup = g_markup_printf_escaped("<big><b>%s</b></big>", notice.title.c_str())) {
    gtk_label_set_markup(GTK_LABEL(title), markup);
    g_free(markup);
  }
  GtkWidget* text = gtk_label_new(notice.text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 50);
  gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_CENTER);
  gtk_box_set_spacing(GTK_BOX(buttons), 8);
  GtkWidget* first = nullptr;
  for (std::size_t i = 0; i < notice_actions_.size(); ++i) {
    GtkWidget* button = gtk_button_new_with_label(notice_actions_[i].label.c_str());
    // Index 0 is stored as a null pointer, which GLib treats as no data; reading it back gives
    // null and so 0 again, the right action.
    g_object_set_data(G_OBJECT(button), "corvane-action", GSIZE_TO_POINTER(i));
    g_signal_connect(button, "clicked", G_CALLBACK(&GtkAppWindow::on_notice_button), this);
    gtk_container_add(GTK_CONTAINER(buttons), button);
    if (first == nullptr) first = button;
  }
  gtk_box_pack_start(GTK_BOX(box), title, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 12);

  notice_ = box;
  gtk_stack_add_named(pages, box, "notice");
  // A stack switches only to a child that is itself visible, so the box is shown before it is
  // selected.
  gtk_widget_show_all(box);
  gtk_stack_set_visible_child(pages, box);
  // The keyboard reaches the notice at once: Enter takes the first action, Tab moves on.
  if (first != nullptr) {
    // GTK accepts a widget as the window's default only after it is allowed to be one.
    gtk_widget_set_can_default(first, TRUE);
    gtk_window_set_default(window_, first);
    gtk_widget_grab_focus(first);
  }
}

void GtkAppWindow::hide_notice() {
  GtkStack* pages = stack();
  if (notice_ == nullptr || pages == nullptr) return;
  // The page comes back before the box is destroyed, so the stack is not left to choose a child
  // itself. Destroying the box also takes it out of the stack.
  gtk_stack_set_visible_child(pages, GTK_WIDGET(web_view_.native()));
  gtk_widget_destroy(notice_);
  notice_ = nullptr;
  // The focus was on a notice button, so it is handed back to the page.
  gtk_widget_grab_focus(GTK_WIDGET(web_view_.native()));
}

bool GtkAppWindow::notice_shown() const { return notice_ != nullptr; }

void GtkAppWindow::on_notice_button(GtkButton* button, gpointer self) {
  auto* me = static_cast<GtkAppWindow*>(self);
  const auto at = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(button), "corvane-action"));
  // Guards against an index from a list that has since been cleared or replaced by a shorter one.
  if (at >= me->notice_actions_.size()) return;
  // A copy: the action may hide the notice, which drops the actions, or close the window.
  auto run = me->notice_actions_[at].run;
  // Last on purpose: the action may close the window, so nothing of this object is used
  // afterwards.
  if (run) run();
}

namespace {

// Fills in the pointer device and its position on the screen, the root coordinates that move and
// resize drags expect. Without a seat or pointer it returns false and leaves x and y alone.
bool pointer_position(GtkWindow* window, GdkDevice** device, int* x, int* y) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  *device = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (*device == nullptr) return false;
  gdk_device_get_position(*device, nullptr, x, y);
  return true;
}

GdkWindowEdge edge_of(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::West: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
  }
  // Reached just for a value outside the enumeration.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

// Hands the move over to the window manager, which follows the pointer from here on. Before the
// window is realized, or without a pointer, nothing happens.
void GtkAppWindow::start_drag() {
  GdkDevice* device = nullptr;
  int x = 0, y = 0;
  GdkWindow* surface = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (surface && pointer_position(window_, &device, &x, &y)) {
    // The call comes without a GDK event, so the primary button, 1, is assumed to be held and the
    // current time stands for the event's.
    gdk_window_begin_move_drag_for_device(surface, device, 1, x, y, GDK_CURRENT_TIME);
  }
}

// Works like start_drag, with the edge telling which sides follow the pointer.
void GtkAppWindow::start_resize(ResizeEdge edge) {
  GdkDevice* device = nullptr;
  int x = 0, y = 0;
  GdkWindow* surface = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (surface && pointer_position(window_, &device, &x, &y)) {
    gdk_window_begin_resize_drag_for_device(surface, edge_of(edge), device, 1, x, y, GDK_CURRENT_TIME);
  }
}

// Runs when the user or the window manager asks to close. FALSE lets GTK destroy the window, which
// leads to on_destroy.
gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkAppWindow*>(self);
  const bool allow = !me->close_requested_ || me->close_requested_();
  return allow ? FALSE : TRUE;  // TRUE keeps the window
}

void GtkAppWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* me = static_cast<GtkAppWindow*>(self);
  // The window's destroy handlers run before its children are destroyed, so the view still exists
  // here and can be disconnected.
  g_signal_handlers_disconnect_by_data(me->web_view_.native(), me);
  // Cleared before the handler runs, so calls it makes on this window find no window and do
  // nothing.
  me->window_ = nullptr;
  me->notice_ = nullptr;
  me->notice_actions_.clear();
  if (me->destroyed_) me->destroyed_();
  // Must stay last, as the loop may release this object.
  me->loop_.forget(me);
}

// Reads the window's current state, stores it and reports it if anything differs. A caller that
// knows the focus better than GTK does at that moment passes it in.
void GtkAppWindow::report_state(std::optional<bool> focused) {
  if (!window_) return;
  WindowState now;
  gtk_window_get_size(window_, &now.width, &now.height);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  const GdkWindowState flags = surface ? gdk_window_get_state(surface) : GdkWindowState{};
  now.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  now.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  now.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  now.focused = focused.value_or(gtk_window_is_active(window_) != FALSE);
  // Configure events come for moves too: a window moved while it stays 800 by 600 gives an equal
  // state and no report.
  const bool changed = now.width != last_state_.width || now.height != last_state_.height ||
                       now.maximized != last_state_.maximized || now.minimized != last_state_.minimized ||
                       now.fullscreen != last_state_.fullscreen || now.focused != last_state_.focused;
  // Stored before the handler runs, so state() called from inside it already gives the new values.
  last_state_ = now;
  if (changed && state_changed_) state_changed_(now);
}

gboolean GtkAppWindow::on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
  static_cast<GtkAppWindow*>(self)->report_state();
  // FALSE lets GTK's own handling of the event go on; TRUE would leave its window flags stale.
  return FALSE;
}

gboolean GtkAppWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkAppWindow*>(self)->report_state();
  return FALSE;
}

gboolean GtkAppWindow::on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer self) {
  // is-active is updated only after the focus event, so the event says it.
  static_cast<GtkAppWindow*>(self)->report_state(event->in != 0);
  return FALSE;
}

void GtkAppWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* me = static_cast<GtkAppWindow*>(self);
  if (!me->page_load_) return;
  PageLoadEvent load;
  if (event == WEBKIT_LOAD_STARTED) {
    load.phase = PageLoadEvent::Phase::Started;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    load.phase = PageLoadEvent::Phase::Finished;
  } else {
    // Redirects and commits fall between the two phases and are not reported.
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  load.uri = uri ? uri : "";
  me->page_load_(load);
}

void GtkAppWindow::on_title_changed(GObject* view, GParamSpec*, gpointer self) {
  // The window's title follows the page's document.title, once the page names one.
  auto* me = static_cast<GtkAppWindow*>(self);
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  // An empty or missing page title leaves the window's present title in place.
  if (me->window_ && title && *title) gtk_window_set_title(me->window_, title);
}

void GtkAppWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* me = static_cast<GtkAppWindow*>(self);
  if (!me->page_gone_) return;
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: me->page_gone_(PageGone::crashed); return;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: me->page_gone_(PageGone::memory_limit); return;
    // Other reasons, such as the program ending the web process itself, count as a plain end.
    default: me->page_gone_(PageGone::ended); return;
  }
}

}  // namespace corvane::platform::gtk
