/*
 * Sends one HTTP request through libcurl, which is loaded and initialised through RuntimeLibrary
 * on the first call to curl(). http_send builds a fresh easy handle for each request and collects
 * the body into the response through collect. It frees the header list and the handle before
 * returning. A transport error becomes an HttpFailure whose kind comes from kind_of and whose text
 * is curl's error buffer, or curl's generic message when that buffer is empty.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cstring>

#include "platform/runtime_library.h"

namespace tarn::platform {
namespace {

// libcurl and the TLS and protocol libraries under it are loaded on the first request.
struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  // Why requests cannot be made; empty when the library is loaded and initialised.
  std::string failure;
};

// The function-local static loads the library and runs curl_global_init only once, even with
// concurrent first callers. A failure is kept for the life of the process, so every later request
// fails with the same setup description.
const Curl& curl() {
  static const Curl loaded = [] {
    Curl c;
    RuntimeLibrary library(TARN_CURL_LIBRARY);
    library.bind(c.global_init, "curl_global_init");
    library.bind(c.easy_init, "curl_easy_init");
    library.bind(c.easy_setopt, "curl_easy_setopt");
    library.bind(c.easy_perform, "curl_easy_perform");
    library.bind(c.easy_getinfo, "curl_easy_getinfo");
    library.bind(c.easy_cleanup, "curl_easy_cleanup");
    library.bind(c.easy_strerror, "curl_easy_strerror");
    library.bind(c.slist_append, "curl_slist_append");
    library.bind(c.slist_free_all, "curl_slist_free_all");
    c.failure = library.failure();
    // global_init runs only when every symbol was bound, since a missing symbol leaves its pointer
    // null.
    if (c.failure.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.failure = c.easy_strerror(CURLE_FAILED_INIT);
    return c;
  }();
  return loaded;
}

// Write callback that appends each chunk to the string passed through CURLOPT_WRITEDATA. Returning
// the full size tells curl that every byte was taken; any other count would make curl abort the
// transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

// Codes not listed here, such as a malformed address, fall into other.
HttpFailure::Kind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Kind::timed_out;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return HttpFailure::Kind::no_connection;
    default:
      return HttpFailure::Kind::other;
  }
}

}  // namespace

std::variant<HttpResponse, HttpFailure> http_send(const HttpRequest& request) {
  const Curl& c = curl();
  if (!c.failure.empty()) return HttpFailure{HttpFailure::Kind::setup, c.failure};
  CURL* handle = c.easy_init();
  if (!handle) return HttpFailure{HttpFailure::Kind::setup, c.easy_strerror(CURLE_FAILED_INIT)};

  // Zero-filled so that strlen reports empty when curl wrote no detail.
  char detail[CURL_ERROR_SIZE] = {0};
  HttpResponse response;
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = c.slist_append(headers, (name + ": " + value).c_str());
  // Without this curl waits up to a second for a "100 Continue" before sending a large body.
  headers = c.slist_append(headers, "Expect:");

  c.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Worker threads: no signals for timeouts or name resolution.
  c.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
  c.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  c.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  c.easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
  c.easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  c.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
  c.easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
  if (request.user_agent) c.easy_setopt(handle, CURLOPT_USERAGENT, request.user_agent->c_str());
  const std::string no_body;
  // A POST without a body sends an empty one of length 0. Methods other than GET and POST go out
  // as custom verbs and carry no body.
  if (request.method == "POST") {
    const std::string& body = request.body ? *request.body : no_body;
    c.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    c.easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  } else if (request.method != "GET") {
    c.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = c.easy_perform(handle);
  // status stays 0 unless the transfer succeeded. An HTTP error status such as 404 still counts as
  // success here, since no fail-on-error option is set.
  if (code == CURLE_OK) c.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  c.slist_free_all(headers);
  c.easy_cleanup(handle);
  if (code != CURLE_OK)
    return HttpFailure{kind_of(code), std::strlen(detail) ? std::string(detail) : std::string(c.easy_strerror(code))};
  return response;
}

}  // namespace tarn::platform
