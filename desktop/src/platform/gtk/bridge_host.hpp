#pragma once
// Puts the bridge into GTK windows: the injected script, the navigation rule, IPC over our
// scheme, events to the pages, and the close guard on the window's close requests.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "framework/events.hpp"
#include "lib/bridge.hpp"
#include "platform/gtk/bridge_services.hpp"
#include "platform/gtk/bridge_window.hpp"

namespace corvane::gtk {

struct BridgeHostSetup {
    // Where granted places are kept across starts; none in portable mode.
    std::optional<std::string> scope_file;
    // Null: the system's Downloads folder.
    std::optional<std::string> download_dir;
    UpdateCommands* updates = nullptr;
    // Null: the steady clock.
    const MonotonicClock* clock = nullptr;
};

class BridgeHost final : public EventSink {
public:
    explicit BridgeHost(BridgeHostSetup setup);
    ~BridgeHost() override;

    // Our window with its web view: the script goes in before the first page, the close guard
    // watches the window. Pages of other origins are never shown in it.
    BridgeWindow& attach(const std::string& label, GtkWindow* window, WebKitWebView* view);

    // For the scheme's handler: true when the request was IPC and is taken care of.
    bool handle_scheme_request(WebKitURISchemeRequest* request);

    void emit(std::string_view event, const nlohmann::json& payload) override;

    Bridge& bridge() { return *bridge_; }

private:
    BridgeWindow* window_of(WebKitWebView* view) const;
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);

    SteadyClock steady_;
    const MonotonicClock* clock_;
    NativeDialogs dialogs_;
    SystemOpener opener_;
    std::unique_ptr<Bridge> bridge_;
    std::vector<std::unique_ptr<BridgeWindow>> windows_;
};

// The system's Downloads folder: XDG DOWNLOAD, else ~/Downloads.
std::string system_download_dir();

}  // namespace corvane::gtk
