#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::platform {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // sent as is; set the content type in `headers`
  std::optional<std::string> user_agent;
  // For the whole exchange: connecting, sending, waiting and reading the body.
  std::chrono::milliseconds time_limit{300000};
  // Redirects are followed only on request, and only to http and https addresses.
  bool follow_redirects = false;
};

struct HttpResponse {
  long status = 0;
  std::string body;  // the bytes as received
};

struct HttpFailure {
  enum class Kind {
    setup,       // the client could not be built
    timed_out,   // the time limit was reached
    no_connection,  // name resolution, refused or unreachable host, TLS set-up
    other,
  };
  Kind kind = Kind::other;
  std::string description;  // the transport's own description
};

// One request on a fresh connection. Nothing of it is logged: header values (API keys among
// them) stay in this process.
std::variant<HttpResponse, HttpFailure> http_send(const HttpRequest& request);

}  // namespace tarn::platform
