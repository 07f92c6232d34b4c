/*
 * Turns a WebKit scheme request into a SchemeRequest, hands it to the router and carries the
 * router's answers back to WebKit. A request leads to one reply, which finish writes as the HTTP
 * response, and may also lead to channel messages, which reach the page as evaluated script. Both
 * callbacks go through on_main_thread, because WebKit objects may be used only there, whichever
 * thread the router calls from. The closures own what they need, so they can outlive
 * handle_ipc_request.
 */
#include "platform/gtk/bridge_ipc.hpp"

#include <libsoup/soup.h>

#include <cctype>

#include "framework/bridge_script.hpp"
#include "platform/gtk/bridge_window.hpp"

namespace corvane::gtk {

namespace {

// Names are stored in lower case, since HTTP header names ignore case: "Content-Type" is looked up
// as "content-type". If a name comes twice, the later value replaces the earlier one.
Headers request_headers(WebKitURISchemeRequest* request) {
    Headers out;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (headers == nullptr) return out;
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
            std::string key(name);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char above 127 can have.
            for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            (*static_cast<Headers*>(data))[key] = value;
        },
        &out);
    return out;
}

// Reads the body up to the cap; one byte more marks it as too large.
std::shared_ptr<const Bytes> read_body(WebKitURISchemeRequest* request, bool& too_large) {
    auto bytes = std::make_shared<Bytes>();
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return bytes;
    constexpr gsize kChunk = 1 << 20;
    for (;;) {
        const std::size_t at = bytes->size();
        bytes->resize(at + kChunk);
        gsize got = 0;
        gboolean ok = g_input_stream_read_all(stream, bytes->data() + at, kChunk, &got, nullptr, nullptr);
        // Cuts the buffer back to what was really read, so the zero bytes added by the resize
        // before never count towards the cap or reach the router.
        bytes->resize(at + got);
        if (bytes->size() > kMaxIpcBody) {
            too_large = true;
            bytes->clear();
            break;
        }
        // A chunk that is not full ends the body. Within the cap, 2.5 MiB arrives as 1, 1 and 0.5
        // MiB, while exactly 1 MiB takes a second read that gets 0 bytes.
        if (!ok || got < kChunk) break;
    }
    g_object_unref(stream);
    return bytes;
}

void finish(WebKitURISchemeRequest* request, const IpcReply& reply) {
    // g_bytes_new copies the body, so the response no longer depends on the reply once this
    // function returns.
    GBytes* data = g_bytes_new(reply.body.data(), reply.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status), reply.status == 200 ? "OK" : "Bad Request");
    // Setting the headers replaces the content type, so it goes into the header map.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", reply.content_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", kChannelCountsHeader);
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The response takes ownership of the header map, which is why it is not released below with
    // the other objects.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

// Runs the function on the event loop's thread: at once when already there, else queued in order.
void on_main_thread(std::function<void()> fn) {
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

bool handle_ipc_request(WebKitURISchemeRequest* request, IpcRouter& router, const WindowOf& window_of) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Decided before the body is read, because the stream can be read only once and the asset
    // protocol may still need it.
    if (uri == nullptr || !is_ipc_uri(uri)) return false;

    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    SchemeRequest incoming;
    incoming.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "";
    incoming.uri = uri;
    incoming.headers = request_headers(request);
    incoming.body = read_body(request, incoming.body_too_large);
    const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    incoming.page_uri = page != nullptr ? page : "";
    incoming.window = view != nullptr ? window_of(view) : nullptr;

    // The reply may come after this call has returned, so the request is kept alive by a reference
    // of its own. The shared pointer lets the copyable callback share that one reference.
    g_object_ref(request);
    auto held = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* r) { g_object_unref(r); });
    // Messages may arrive long after the page's view is gone, so they hold it only weakly. The
    // weak reference lives on the heap because GLib requires its address to stay the same.
    GWeakRef* weak_view = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak_view, view);
    auto target = std::shared_ptr<GWeakRef>(weak_view, [](GWeakRef* w) {
        g_weak_ref_clear(w);
        g_free(w);
    });

    router.handle(
        std::move(incoming),
        [held](IpcReply reply) { on_main_thread([held, reply = std::move(reply)] { finish(held.get(), reply); }); },
        [target](std::uint64_t id, const Json& message) {
            // Dumped as pure ASCII, with invalid UTF-8 replaced instead of throwing an exception.
            std::string script = channel_delivery(id, message.dump(-1, ' ', true, Json::error_handler_t::replace));
            on_main_thread([target, script = std::move(script)] {
                // g_weak_ref_get gives a strong reference or null, so the view cannot vanish
                // during the call and a message for a closed view is dropped.
                if (auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(target.get()))) {
                    webkit_web_view_evaluate_javascript(v, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
                    g_object_unref(v);
                }
            });
        });
    return true;
}

}  // namespace corvane::gtk
