// The HTTP client over libsoup 3. Each request gets a session of its own, made on the calling
// thread: libsoup sessions belong to the thread that made them, and update checks run on the
// asynchronous runtime's threads. A session takes the system's proxy resolver and TLS database
// by default, which is what the program wants.
#include <libsoup/soup.h>

#include "platform/gtk/gtk_internal.hpp"

namespace corvane::platform::gtk {

namespace {

template <typename T>
struct GObjectRef {
  T* ptr = nullptr;
  ~GObjectRef() {
    if (ptr) g_object_unref(ptr);
  }
};

Error take_error(GError* error, const char* fallback) {
  std::string message = error ? error->message : fallback;
  if (error) g_error_free(error);
  return fail(message);
}

class SoupHttpClient final : public HttpClient {
 public:
  Result<HttpResponse> send(const HttpRequest& request, const HttpChunkObserver& on_chunk) override {
    const auto idle_seconds = static_cast<guint>((request.idle_timeout.count() + 999) / 1000);
    GObjectRef<SoupSession> session{soup_session_new_with_options("timeout", idle_seconds, nullptr)};
    // Bodies as sent: no Accept-Encoding, no decoding.
    soup_session_remove_feature_by_type(session.ptr, SOUP_TYPE_CONTENT_DECODER);

    GError* error = nullptr;
    GUri* uri = g_uri_parse(request.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
    if (uri == nullptr) return take_error(error, "invalid URL");
    GObjectRef<SoupMessage> message{soup_message_new_from_uri(request.method.c_str(), uri)};
    g_uri_unref(uri);
    if (message.ptr == nullptr) return fail("invalid URL: " + request.url);

    SoupMessageHeaders* out = soup_message_get_request_headers(message.ptr);
    for (const auto& [name, value] : request.headers) soup_message_headers_replace(out, name.c_str(), value.c_str());
    if (!request.body.empty()) {
      GBytes* body = g_bytes_new(request.body.data(), request.body.size());
      auto type = request.headers.find("Content-Type");
      soup_message_set_request_body_from_bytes(message.ptr, type == request.headers.end() ? nullptr : type->second.c_str(),
                                               body);
      g_bytes_unref(body);
    }

    GObjectRef<GInputStream> stream{soup_session_send(session.ptr, message.ptr, nullptr, &error)};
    if (stream.ptr == nullptr) return take_error(error, "the request failed");

    HttpResponse response;
    response.status = static_cast<int>(soup_message_get_status(message.ptr));
    const char* reason = soup_message_get_reason_phrase(message.ptr);
    response.reason = reason && *reason ? reason : soup_status_get_phrase(static_cast<guint>(response.status));
    SoupMessageHeadersIter it;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&it, soup_message_get_response_headers(message.ptr));
    while (soup_message_headers_iter_next(&it, &name, &value)) response.headers[name] = value;

    std::uint8_t buffer[64 * 1024];
    while (true) {
      const gssize n = g_input_stream_read(stream.ptr, buffer, sizeof buffer, nullptr, &error);
      if (n < 0) return take_error(error, "reading the response failed");
      if (n == 0) break;
      response.body.insert(response.body.end(), buffer, buffer + n);
      if (on_chunk) on_chunk(response, static_cast<std::size_t>(n));
    }
    g_input_stream_close(stream.ptr, nullptr, nullptr);
    return response;
  }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<SoupHttpClient>(); }

}  // namespace corvane::platform::gtk
