/*
 * Builds bounded GET requests and turns their failures into the messages the loaders return. The
 * wording tells the stages apart: "fetch" when no answer came, "parse" when the body could not be
 * read or decoded.
 */
#include "commands/dragon/download.hpp"

namespace pravik::dragon {

namespace {

// The HTTP client names a failure while the body is read this way (net/http_client.hpp); the
// headers had arrived, so the request itself was answered.
constexpr std::string_view body_failure = "request or response body error";

}  // namespace

net::HttpRequest static_get(std::string url, const DownloadLimits& limits) {
  auto request = net::HttpRequest::get(std::move(url));
  request.timeouts = limits.timeouts;
  request.body_limit = limits.body_limit;
  return request;
}

boost::asio::awaitable<Result<DocumentBody>> fetch_document_body(net::HttpClient client,
                                                                 StaticService service,
                                                                 std::string path, std::string what,
                                                                 DownloadLimits limits) {
  // An unusable service address ends here, before any request is made, and counts as a fetch
  // failure.
  auto url = static_url(service, path);
  if (!url) co_return fail("Failed to fetch " + what + ": " + url.error());
  auto response = co_await client.request(static_get(std::move(*url), limits));
  if (!response) {
    const std::string& why = response.error();
    // The prefix alone picks the verb: for items, "request or response body error: x" gives
    // "Failed to parse items: request or response body error: x", while any other text gives
    // "Failed to fetch items: ...". The status is not looked at.
    const bool body = why.starts_with(body_failure);
    co_return fail("Failed to " + std::string(body ? "parse " : "fetch ") + what + ": " + why);
  }
  co_return DocumentBody{response->text(), response->url()};
}

bool is_body_failure(std::string_view why) {
  return why.starts_with(body_failure);
}

std::string decode_error(std::string_view what, std::string_view url, std::string_view reason) {
  std::string text = "Failed to parse ";
  text += what;
  text += ": error decoding response body for url (";
  text += url;
  text += "): ";
  text += reason;
  return text;
}

}  // namespace pravik::dragon
