/*
 * Fetches the release-information document over HTTP, checks its shape field by field, and answers
 * with the running version beside the newest release. Each stage's failure becomes one sentence
 * for the user. Setup problems pass through unchanged. Other transport failures and statuses
 * outside 2xx are wrapped in a sentence about the website. Parse or shape faults are reduced to a
 * short description without nlohmann's bracketed code.
 */
#include "store/update_check.h"

#include <variant>

#include "app_identity.h"
#include "platform/child_process.h"
#include "platform/http_client.h"

#ifndef TARN_DEFAULT_UPDATE_URL
// Used only when the build supplies no address of its own; release_info_url also falls back to it
// when TARN_UPDATE_URL is unset or empty.
#define TARN_DEFAULT_UPDATE_URL "https://tarn.app/latest.json"
#endif

namespace tarn::store {
namespace {

// Ten seconds, handed to the HTTP client as request.time_limit.
constexpr std::chrono::milliseconds kUpdateTimeLimit{10000};

// Wording for fault messages; any kind not matched above reads as "an object".
std::string type_name(const nlohmann::json& v) {
  if (v.is_string()) return "a string";
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_array()) return "a list";
  return "an object";
}

// nlohmann's messages start with an internal code in brackets that means nothing to a user.
std::string without_code(const std::string& message) {
  // Example: "[x] bad token" becomes "bad token". A message that opens with a bracket but has no
  // "] " after it is kept whole.
  if (!message.empty() && message.front() == '[') {
    auto end = message.find("] ");
    if (end != std::string::npos) return message.substr(end + 2);
  }
  return message;
}

// Standard reason phrases by status code. A code not listed gives nullptr, which
// status_with_reason turns into a placeholder.
const char* reason_phrase(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return nullptr;
  }
}

}  // namespace

// Keys come out in the order version, date, notes, url because ordered_json keeps insertion order;
// an absent date is written as null rather than left out.
nlohmann::ordered_json Release::to_json() const {
  nlohmann::ordered_json out;
  out["version"] = version;
  out["date"] = date ? nlohmann::ordered_json(*date) : nlohmann::ordered_json(nullptr);
  out["notes"] = notes;
  out["url"] = url;
  return out;
}

// Fields are checked in the order version, date, notes, url, and the first fault ends the parse;
// keys not named here are ignored. Example: {"version": 1} fails with "field `version`: expected a
// string, found a number".
Result<Release> parse_release(std::string_view body) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return Result<Release>::failure(without_code(e.what()));
  }
  if (!doc.is_object()) return Result<Release>::failure("expected an object, found " + type_name(doc));
  Release release;
  // Returns the fault text, or nullopt after copying the string into `into`.
  auto required_string = [&](const char* key, std::string& into) -> std::optional<std::string> {
    auto it = doc.find(key);
    if (it == doc.end()) return "missing field `" + std::string(key) + "`";
    if (!it->is_string()) return "field `" + std::string(key) + "`: expected a string, found " + type_name(*it);
    into = it->get<std::string>();
    return std::nullopt;
  };
  if (auto fault = required_string("version", release.version)) return Result<Release>::failure(*fault);
  // A date that is absent or null leaves release.date empty; any other non-string value fails.
  if (auto it = doc.find("date"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) return Result<Release>::failure("field `date`: expected a string or null, found " + type_name(*it));
    release.date = it->get<std::string>();
  }
  // Absent or null notes give an empty list; a single non-string item fails the whole document.
  if (auto it = doc.find("notes"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) return Result<Release>::failure("field `notes`: expected a list of strings, found " + type_name(*it));
    for (const auto& note : *it) {
      if (!note.is_string())
        return Result<Release>::failure("field `notes`: expected a list of strings, found " + type_name(note) + " in it");
      release.notes.push_back(note.get<std::string>());
    }
  }
  if (auto fault = required_string("url", release.url)) return Result<Release>::failure(*fault);
  return Result<Release>::success(std::move(release));
}

std::string status_with_reason(long status) {
  const char* reason = reason_phrase(status);
  // Example: 404 gives "404 Not Found", and 599 gives "599 <unknown status code>".
  return std::to_string(status) + " " + (reason ? reason : "<unknown status code>");
}

std::string release_info_url() {
  auto url = platform::get_env("TARN_UPDATE_URL");
  // An empty TARN_UPDATE_URL counts as unset and falls back to the build's address.
  return url && !url->empty() ? *url : std::string(TARN_DEFAULT_UPDATE_URL);
}

Result<nlohmann::ordered_json> check_for_update(const std::string& url) {
  using Out = Result<nlohmann::ordered_json>;
  platform::HttpRequest request;
  request.url = url;
  request.user_agent = std::string(kProductName) + "/" + kVersion;
  request.time_limit = kUpdateTimeLimit;
  request.follow_redirects = true;
  auto sent = platform::http_send(request);
  if (auto* failure = std::get_if<platform::HttpFailure>(&sent)) {
    // A setup failure's description is passed through as it stands; every other failure kind is
    // put inside the sentence about reaching the site.
    if (failure->kind == platform::HttpFailure::Kind::setup) return Out::failure(failure->description);
    return Out::failure("Couldn't reach the Tarn website (" + failure->description + ").");
  }
  const auto& response = std::get<platform::HttpResponse>(sent);
  // Anything outside 200 to 299 fails, and the message names the status and its reason phrase.
  if (response.status < 200 || response.status > 299)
    return Out::failure("The Tarn website answered " + status_with_reason(response.status) + ".");
  auto release = parse_release(response.body);
  if (!release) return Out::failure("Unexpected update information (" + release.error() + ").");
  if (release->url.rfind("https://", 0) != 0) return Out::failure("Unexpected download link in the update information.");
  nlohmann::ordered_json out;
  // current is this build's version; this code does not compare it with latest.version.
  out["current"] = kVersion;
  out["latest"] = release->to_json();
  return Out::success(std::move(out));
}

}  // namespace tarn::store
