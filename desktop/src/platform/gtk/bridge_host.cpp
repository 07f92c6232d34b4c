/*
 * Joins GTK windows and their web views to one Bridge. attach adds the injected script and the
 * signal handlers to a window and records it in windows_, which the callbacks search to find the
 * window a signal or request belongs to. Requests from pages go in through handle_scheme_request
 * to the bridge's router, and events go out through emit to every attached window. The handlers
 * carry a plain pointer to the host, so the host must stay at one address and disconnects them
 * when it is destroyed.
 */
#include "platform/gtk/bridge_host.hpp"

#include <algorithm>

#include "framework/bridge_script.hpp"
#include "platform/gtk/bridge_ipc.hpp"
#include "unsaved/close_guard.hpp"

namespace corvane::gtk {

std::string system_download_dir() {
    const char* home = g_get_home_dir();
    const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Without a configured Downloads folder GLib may answer the home folder itself.
    if (xdg != nullptr && *xdg != '\0' && (home == nullptr || std::string(xdg) != home)) return xdg;
    return std::string(home != nullptr ? home : "/") + "/Downloads";
}

// clock_ may point at steady_, which is declared before it and so already exists. The dialog
// callback looks up the first window at each call, since none is attached yet; windows_ is
// constructed after dialogs_, so the callback must not run during this initialisation.
BridgeHost::BridgeHost(BridgeHostSetup setup)
    : clock_(setup.clock != nullptr ? setup.clock : &steady_),
      dialogs_([this]() -> GtkWindow* { return windows_.empty() ? nullptr : windows_.front()->window(); }) {
    // The bridge keeps working with pointers to dialogs_ and opener_; both are declared before it
    // and so are destroyed after it.
    bridge_ = std::make_unique<Bridge>(BridgeSetup{setup.download_dir.value_or(system_download_dir()),
                                                   setup.scope_file, &dialogs_, &opener_, setup.updates});
}

BridgeHost::~BridgeHost() {
    for (auto& w : windows_) {
        // The widgets can outlive the host, and a signal arriving later would call a handler with
        // a dangling pointer. A window or view that is already null has nothing to disconnect.
        if (w->window() != nullptr) g_signal_handlers_disconnect_by_data(w->window(), this);
        if (w->view() != nullptr) g_signal_handlers_disconnect_by_data(w->view(), this);
    }
}

BridgeWindow& BridgeHost::attach(const std::string& label, GtkWindow* window, WebKitWebView* view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    const std::string script = bridge_script(bridge_->run_key());
    const gchar* allow[] = {"corvane://localhost/*", nullptr};
    // The script carries the run key, so it is injected only into top frames of the program's own
    // origin; frames inside a page do not get it. It runs at document start, before the page's own
    // scripts.
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    // The content manager holds its own reference, so ours is given up at once.
    webkit_user_script_unref(user_script);

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);

    // A size change in one window is announced to all attached windows, because emit does not
    // choose between them.
    auto changed = [this](int width, int height, bool maximized) {
        emit(kWindowResizedEvent, {{"width", width}, {"height", height}, {"maximized", maximized}});
    };
    windows_.push_back(std::make_unique<BridgeWindow>(label, window, view, changed));
    return *windows_.back();
}

BridgeWindow* BridgeHost::window_of(WebKitWebView* view) const {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->view() == view; });
    return it == windows_.end() ? nullptr : it->get();
}

bool BridgeHost::handle_scheme_request(WebKitURISchemeRequest* request) {
    return handle_ipc_request(request, bridge_->router(), [this](WebKitWebView* v) { return window_of(v); });
}

void BridgeHost::emit(std::string_view event, const nlohmann::json& payload) {
    // Everything outside ASCII is escaped, and invalid UTF-8, as a file name may contain, is
    // replaced; with the default error handler dump would throw on it.
    const std::string script = event_delivery(event, payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    for (auto& w : windows_) w->run_script(script);
}

gboolean BridgeHost::on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<BridgeHost*>(data);
    auto it = std::find_if(self->windows_.begin(), self->windows_.end(),
                           [&](const auto& w) { return GTK_WIDGET(w->window()) == widget; });
    // FALSE lets GTK go on and destroy the window; windows other than "main" are not held back by
    // the guard.
    if (it == self->windows_.end() || (*it)->label() != "main") return FALSE;
    // TRUE keeps the window open.
    return handle_close_request(&self->bridge_->unsaved(), *self->clock_, *self) ? FALSE : TRUE;
}

void BridgeHost::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Only the start of a load resets the guard; the later stages of the same load must leave
    // alone what the new page has reported since.
    if (event == WEBKIT_LOAD_STARTED) handle_page_load_started(&static_cast<BridgeHost*>(data)->bridge_->unsaved());
}

gboolean BridgeHost::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
    // FALSE leaves the decision to WebKit's default, while TRUE says it was made here. Responses
    // take the default, and requests for a new window are dropped.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    // A string_view must not be built from a null pointer, so a missing address becomes an empty
    // one.
    std::string_view target = uri != nullptr ? uri : "";
    // Documents that take their origin from the page that made them are allowed; nothing else
    // but our own pages is shown.
    if (is_app_uri(target) || target == "about:blank" || target == "about:srcdoc") return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace corvane::gtk
