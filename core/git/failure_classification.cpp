/*
 * Turns Git's error text into a GitFailure: a kind from ordered phrase tables, a link picked from
 * the message's https words, and, when both the remote and its URL are given, that remote's host
 * and transport. classify is the entry that fills every field; failure_kind, choose_link,
 * remote_host and remote_transport each work alone on plain strings and share only the
 * function-local phrase table. Messages are lower-cased before matching, so every phrase here must
 * be written in lower case.
 */
#include "git/failure_classification.h"

#include <array>
#include <utility>

#include "platform/text_case.h"
#include "text/code_points.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

// One kind with the phrases that select it; a message takes the kind of the first table holding
// any phrase found in it.
struct PhraseTable {
  const char* kind;
  std::vector<std::string_view> phrases;
};

// Order matters: SSO text often also says that authentication failed, and a remote's own
// refusal ("[remote rejected]") must win over the behind table's "[rejected]".
const std::array<PhraseTable, 5>& phrase_tables() {
  // Built on the first call and shared by every later one.
  static const std::array<PhraseTable, 5> tables = {{
      {"sso", {"saml", "single sign-on", "/sso", " sso ", "sso.", "sso authorization", "sso session"}},
      {"auth",
       {"authentication failed", "could not read username", "could not read password", "terminal prompts disabled",
        "invalid username or password", "invalid credentials", "http basic: access denied",
        "permission denied (publickey", "permission to ", "returned error: 401", "returned error: 403",
        "repository not found", "unauthorized", "access denied", "host key verification failed", "denied to "}},
      {"rejected",
       {"protected branch", "gh006", "gh013", "pre-receive hook declined", "[remote rejected]", "push declined"}},
      {"behind", {"[rejected]", "fetch first", "non-fast-forward", "tip of your current branch is behind"}},
      {"network",
       {"could not resolve host", "connection timed out", "operation timed out", "network is unreachable",
        "failed to connect", "connection refused", "connection reset", "unable to access"}},
  }};
  return tables;
}

// The host name of GitHub's documentation site: its links explain, they don't sign in.
constexpr std::string_view kHelpSiteHost = "docs.github.com";

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

GitFailure plain_failure(std::string message) {
  GitFailure failure;
  failure.kind = "other";
  failure.message = std::move(message);
  return failure;
}

// Phrases are tested as substrings, table by table, so "Authentication failed: SSO session
// expired" gives "sso" because that table comes first; an empty message, or one matching nothing,
// is "other".
std::string failure_kind(std::string_view message) {
  const std::string lower = platform::lower_case(message);
  for (const auto& table : phrase_tables())
    for (auto phrase : table.phrases)
      if (contains(lower, phrase)) return table.kind;
  return "other";
}

std::vector<std::string> link_candidates(std::string_view message) {
  constexpr std::string_view kTrailing = ".,;:)]>'\"";
  std::vector<std::string> out;
  auto consider = [&](std::string_view word) {
    if (word.size() < 8 || word.substr(0, 8) != "https://") return;
    while (!word.empty() && kTrailing.find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    if (word.size() >= 9 && word.size() <= 2047) out.emplace_back(word);
  };
  std::size_t word_start = 0, i = 0;
  // Words are split on any Unicode whitespace, read code point by code point, so a non-breaking
  // space also ends a link.
  while (i < message.size()) {
    const auto cp = code_point_at(message, i);
    if (is_unicode_whitespace(cp.value)) {
      consider(message.substr(word_start, i - word_start));
      word_start = i + cp.length;
    }
    i += cp.length;
  }
  // The last word has no whitespace after it, so it is only considered here.
  consider(message.substr(word_start));
  return out;
}

// A candidate holding a sign-in mark wins even over earlier links; failing that, the first one off
// the help site and outside "/help/" paths; failing that, the first candidate, so a lone help link
// is still shown.
std::optional<std::string> choose_link(std::string_view message) {
  const auto candidates = link_candidates(message);
  static constexpr std::string_view kSignInMarks[] = {"sso", "saml", "authoriz", "login", "device"};
  for (const auto& candidate : candidates) {
    const std::string lower = platform::lower_case(candidate);
    for (auto mark : kSignInMarks)
      if (contains(lower, mark)) return candidate;
  }
  for (const auto& candidate : candidates)
    if (!contains(candidate, kHelpSiteHost) && !contains(candidate, "/help/")) return candidate;
  if (!candidates.empty()) return candidates.front();
  return std::nullopt;
}

std::optional<std::string> remote_host(std::string_view remote_url) {
  std::string_view rest = remote_url;
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) rest = rest.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/\\"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  rest = trim_whitespace(rest);
  // A local path that starts with a slash leaves nothing before it and gets no host.
  if (rest.empty() || contains(rest, " ")) return std::nullopt;
  return std::string(rest);
}

std::optional<std::string> remote_transport(std::string_view remote_url) {
  std::string lower(remote_url);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0) return "https";
  if (lower.rfind("ssh://", 0) == 0) return "ssh";
  // The scp-like form "user@host:path" has an "@" and a colon but no scheme, so it counts as SSH;
  // a local path without "@" gets none.
  if (contains(lower, "@") && contains(lower, ":") && !contains(lower, "://")) return "ssh";
  return std::nullopt;
}

// Host and transport are filled only when the remote's name is known, even if a URL is passed; the
// URL is trimmed first so surrounding whitespace does not reach the host.
GitFailure classify(std::string message, std::optional<std::string> remote, std::optional<std::string> remote_url) {
  GitFailure failure;
  failure.kind = failure_kind(message);
  failure.url = choose_link(message);
  failure.remote = std::move(remote);
  if (failure.remote && remote_url) {
    const std::string trimmed(trim_whitespace(*remote_url));
    failure.host = remote_host(trimmed);
    failure.transport = remote_transport(trimmed);
  }
  // Moved last because the kind and the link were read from it above.
  failure.message = std::move(message);
  return failure;
}

}  // namespace tarn::git
