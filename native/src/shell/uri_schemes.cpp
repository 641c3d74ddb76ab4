#include "shell/uri_schemes.hpp"

#include <memory>
#include <string>
#include <vector>

#include "shell/core.hpp"
#include "shell/main_thread.hpp"
#include "shell/mime.hpp"
#include "shell/page_origin.hpp"
#include "shell/percent.hpp"

namespace pravik::shell {
namespace {

// Holds the request path (still percent-encoded) when the URL names host "localhost".
std::optional<std::string> localhost_path(WebKitURISchemeRequest* request) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, &error);
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::optional<std::string> path;
  const char* host = g_uri_get_host(uri);
  if (host && std::string_view(host) == "localhost" && g_uri_get_port(uri) == -1 &&
      !g_uri_get_userinfo(uri)) {
    path = g_uri_get_path(uri);
  }
  g_uri_unref(uri);
  return path;
}

// The MIME type without parameters, as WebKit expects it for a response.
std::string bare_type(std::string_view type) {
  return std::string(type.substr(0, type.find(';')));
}

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
             std::string_view content_type,
             std::initializer_list<std::pair<const char*, std::string>> headers) {
  const auto size = static_cast<gint64>(body.size());
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response, bare_type(content_type).c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name, value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Every answer of the page scheme carries the policy, whatever its type: a document of the page's
// origin without it (an SVG opened as a page, an error text) could run code and reach the bridge.
std::string page_policy(const Core& core, const EmbeddedAsset* file) {
  return core.config.content_security_policy.header_value(file ? core.assets.hash_sources(*file)
                                                               : std::vector<std::string>{});
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
  const auto& core = **static_cast<std::shared_ptr<Core>*>(data);
  const auto encoded = localhost_path(request);
  const auto path = encoded ? percent_decode(*encoded) : std::nullopt;
  const EmbeddedAsset* file =
      path && path->find('\0') == std::string::npos ? core.assets.resolve(*path) : nullptr;
  if (!file) {
    respond(request, 404, "Not Found", "not found", "text/plain",
            {{"Content-Security-Policy", page_policy(core, nullptr)}});
    return;
  }
  auto bytes = decompress(*file);
  if (!bytes) {
    respond(request, 500, "Internal Server Error", bytes.error(), "text/plain",
            {{"Content-Security-Policy", page_policy(core, nullptr)}});
    return;
  }
  respond(request, 200, "OK", std::move(*bytes), mime_type_for(file->path),
          {{"Content-Security-Policy", page_policy(core, file)}});
}

// The asset protocol reads files on a small pool of its own, so that a slow disk or a file that
// cannot be read at once never holds up the window; the answer goes back to the main thread.
class AssetServer {
 public:
  explicit AssetServer(std::shared_ptr<Core> core) : core_(std::move(core)) {
    // Not exclusive: the two threads start on demand and go back to GLib when idle. It cannot fail.
    pool_ = g_thread_pool_new(&AssetServer::read_job, this, 2, FALSE, nullptr);
  }
  ~AssetServer() {
    // Waits for reads under way; their answers are posted to a main loop that may never run them.
    g_thread_pool_free(pool_, FALSE, TRUE);
  }
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  void serve(WebKitURISchemeRequest* request) {
    auto encoded = localhost_path(request);
    if (!encoded) {
      respond(request, 403, "Forbidden", "forbidden", "text/plain", {});
      return;
    }
    auto* job = new Job{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(*encoded)};
    // When no thread can be started the job waits in the queue for the next free one.
    g_thread_pool_push(pool_, job, nullptr);
  }

 private:
  struct Job {
    WebKitURISchemeRequest* request;  // a reference of its own, dropped on the main thread
    std::string encoded_path;
  };

  // Nothing above a GLib pool thread catches: an exception escaping here would end the process.
  static void read_job(gpointer data, gpointer self) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    Result<AssetFile> file = fail("asset cannot be read");
    try {
      file = static_cast<AssetServer*>(self)->core_->scope.read(job->encoded_path);
    } catch (...) {
      // Out of memory while reading, most likely: the request is refused like an unreadable file.
    }
    try {
      answer(job->request, std::move(file));
    } catch (...) {
      // Not even the answer could be posted: the request stays unanswered (and its reference
      // held, as it may be dropped only on the main thread) rather than the process ending.
    }
  }

  static void answer(WebKitURISchemeRequest* request, Result<AssetFile> file) {
    post_to_main([request, file = std::move(file)]() mutable {
      // The page's fetch() reaches this origin across schemes; only the page's own origin reads.
      const std::string allow_origin(kPageOrigin);
      if (!file) {
        respond(request, 403, "Forbidden", std::move(file).error(), "text/plain",
                {{"Access-Control-Allow-Origin", allow_origin}});
      } else {
        const std::string type(mime_type_for(file->path.string()));
        respond(request, 200, "OK", std::move(file->bytes), type,
                {{"Access-Control-Allow-Origin", allow_origin}});
      }
      g_object_unref(request);
    });
  }

  std::shared_ptr<Core> core_;
  GThreadPool* pool_ = nullptr;
};

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<AssetServer*>(data)->serve(request);
}

void drop_core(gpointer data) {
  delete static_cast<std::shared_ptr<Core>*>(data);
}

void drop_asset_server(gpointer data) {
  delete static_cast<AssetServer*>(data);
}

}  // namespace

void register_uri_schemes(WebKitWebContext* context, const std::shared_ptr<Core>& core) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page,
                                         new std::shared_ptr<Core>(core), drop_core);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_asset, new AssetServer(core),
                                         drop_asset_server);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kPageScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pravik::shell
