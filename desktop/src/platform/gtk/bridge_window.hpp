#pragma once
// The page's window operations over a GtkWindow and its web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "framework/window_ops.hpp"

namespace corvane::gtk {

class BridgeWindow final : public WindowOps {
public:
    // Called after the window's size or maximised state changed.
    using StateChanged = std::function<void(int width, int height, bool maximized)>;

    BridgeWindow(std::string label, GtkWindow* window, WebKitWebView* view, StateChanged changed);
    ~BridgeWindow() override;
    BridgeWindow(const BridgeWindow&) = delete;
    BridgeWindow& operator=(const BridgeWindow&) = delete;

    std::string label() const override { return label_; }
    void minimize() override;
    void toggle_maximize() override;
    bool is_maximized() const override;
    void request_close() override;
    void start_dragging() override;
    Result<void> print() override;

    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }
    // Runs a script in the page; nothing happens once the web view is gone.
    void run_script(const std::string& script);

private:
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
    void report_state();

    std::string label_;
    GtkWindow* window_;
    WebKitWebView* view_;
    StateChanged changed_;
    std::vector<std::pair<gpointer, gulong>> handlers_;
    // The last primary press in the page, which a drag started from the page continues.
    bool pressed_ = false;
    guint press_button_ = 0;
    int press_x_ = 0, press_y_ = 0;
    guint32 press_time_ = 0;
    int width_ = -1, height_ = -1;
    bool maximized_ = false;
};

}  // namespace corvane::gtk
