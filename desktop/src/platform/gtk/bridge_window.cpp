/*
 * Carries out the page's window operations on a GTK window and its web view, and reports size and
 * maximised state to the owner. GTK may destroy either widget first, so both pointers are weak and
 * become null by themselves; the operations check them before use. Signal handlers feed the
 * object: a press in the view is remembered for a later start_dragging, and window events lead to
 * report_state, which passes on real changes only.
 */
#include "platform/gtk/bridge_window.hpp"

namespace corvane::gtk {

BridgeWindow::BridgeWindow(std::string label, GtkWindow* window, WebKitWebView* view, StateChanged changed)
    : label_(std::move(label)), window_(window), view_(view), changed_(std::move(changed)) {
    // GObject writes null into these members when the widget is finalised, so their addresses must
    // stay fixed; the class cannot be copied for that reason too.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    handlers_.emplace_back(view_, g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this));
    // Connected after, so the window's own handling of the event comes before report_state reads
    // the result.
    handlers_.emplace_back(window_, g_signal_connect_after(window_, "configure-event", G_CALLBACK(on_configure), this));
    handlers_.emplace_back(window_, g_signal_connect_after(window_, "window-state-event", G_CALLBACK(on_state), this));
}

// The handlers carry a raw pointer to this object, so they must go while the widgets live on. A
// destroyed widget has already dropped its handlers, and its member is null, so its entry is
// skipped.
BridgeWindow::~BridgeWindow() {
    for (auto [object, id] : handlers_) {
        if ((object == window_ && window_ != nullptr) || (object == view_ && view_ != nullptr))
            g_signal_handler_disconnect(object, id);
    }
    // Without this, GObject would later write null into the freed object.
    if (window_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    if (view_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void BridgeWindow::minimize() {
    if (window_ != nullptr) gtk_window_iconify(window_);
}

void BridgeWindow::toggle_maximize() {
    if (window_ == nullptr) return;
    if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
    else gtk_window_maximize(window_);
}

bool BridgeWindow::is_maximized() const { return window_ != nullptr && gtk_window_is_maximized(window_); }

void BridgeWindow::request_close() {
    // The same road as the system's close button, so the close guard decides.
    if (window_ != nullptr) gtk_window_close(window_);
}

void BridgeWindow::start_dragging() {
    // A move drag must continue a real button press, so nothing happens until on_button_press has
    // recorded one.
    if (window_ == nullptr || !pressed_) return;
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_button_), press_x_, press_y_, press_time_);
}

Result<void> BridgeWindow::print() {
    if (view_ == nullptr) return fail("the web view is gone");
    // Posted to the event loop, so the answer goes out before the dialog opens.
    g_object_ref(view_);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* view = WEBKIT_WEB_VIEW(data);
            webkit_web_view_evaluate_javascript(view, "window.print()", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
            return G_SOURCE_REMOVE;
        },
        view_, g_object_unref);
    return {};
}

void BridgeWindow::run_script(const std::string& script) {
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

gboolean BridgeWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<BridgeWindow*>(data);
    // The type check leaves out the extra events GDK sends for double and triple clicks.
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        self->pressed_ = true;
        self->press_button_ = event->button;
        // Root coordinates, not those within the view, because gtk_window_begin_move_drag expects
        // them.
        self->press_x_ = static_cast<int>(event->x_root);
        self->press_y_ = static_cast<int>(event->y_root);
        self->press_time_ = event->time;
    }
    // FALSE lets the event go on, so the page still gets its click.
    return FALSE;
}

gboolean BridgeWindow::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<BridgeWindow*>(data)->report_state();
    return FALSE;
}

gboolean BridgeWindow::on_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
    static_cast<BridgeWindow*>(data)->report_state();
    return FALSE;
}

void BridgeWindow::report_state() {
    if (window_ == nullptr) return;
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    bool maximized = gtk_window_is_maximized(window_);
    // Moving a window also sends configure events: at an unchanged 800 by 600 they stop here. The
    // initial size of -1 lets the first report through.
    if (w == width_ && h == height_ && maximized == maximized_) return;
    // Stored before the callback runs, so a report triggered from inside it compares with the new
    // values.
    width_ = w;
    height_ = h;
    maximized_ = maximized;
    if (changed_) changed_(w, h, maximized);
}

}  // namespace corvane::gtk
