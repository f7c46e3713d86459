/*
 * Checks that a repository's remote answers and stores a username and secret for its HTTPS host
 * through Git's credential helper. store_credential trims and checks the inputs, reads the chosen
 * remote's URL, and refuses remotes that are not HTTPS or machines without a helper. It then
 * writes a protocol, host, username and password record to `git credential approve` on standard
 * input. check_remote_access runs `ls-remote` on the same chosen remote and classifies its
 * failure.
 */
#include "git/credentials.h"

#include <string_view>
#include <variant>

#include "git/diff.h"
#include "git/failure_classification.h"
#include "git/remote_ops.h"
#include "git/runner.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

bool has_line_break_or_nul(std::string_view text) {
  // The length 3 makes the view include the NUL, which a plain literal would stop at.
  return text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only the text is lowered, so the prefix must already be lowercase.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The host as the credential helper keys it: after the scheme, before the path, without
// user information; a port stays.
std::string credential_host(std::string_view url) {
  if (const auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) url = url.substr(scheme_end + 3);
  url = url.substr(0, url.find('/'));
  // The last "@" is used, so a user part that itself contains "@" is removed whole.
  if (const auto at = url.rfind('@'); at != std::string_view::npos) url = url.substr(at + 1);
  return std::string(url);
}

}  // namespace

Done check_remote_access(const std::string& repo) {
  // Invalid remote names are reported before any remote is chosen.
  if (auto names = check_remote_names(repo); !names) return names;
  const auto remote = choose_remote(repo);
  if (!remote) return Done::failure(plain_failure("This repository has no remote."));
  // Asking for HEAD alone limits what the remote sends back while still proving access.
  return classified_git_call(repo, {"ls-remote", "--", *remote, "HEAD"});
}

Done store_credential(const std::string& repo, const std::string& username_arg, const std::string& secret_arg) {
  // Both values are trimmed, so pasted spaces or line ends around them are not stored.
  const std::string_view username = trim_whitespace(username_arg);
  const std::string_view secret = trim_whitespace(secret_arg);

  if (username.empty() || secret.empty()) return Done::failure("Enter both your username and your password or token.");
  // A line break would end the field early and let the rest be read as another field.
  if (has_line_break_or_nul(username) || has_line_break_or_nul(secret))
    return Done::failure("The username or token contains characters Git can't store.");

  const auto remote = choose_remote(repo);
  if (!remote) return Done::failure("This repository has no remote.");
  // A remote name starting like an option would be read by Git as a flag.
  if (looks_like_option(*remote)) return Done::failure(invalid_remote_name_message(*remote));
  auto url_out = run_git(plain_git(repo), {"remote", "get-url", "--", *remote});
  if (!url_out) return Done::failure(url_out.error());
  const std::string url(trim_whitespace(*url_out));
  if (remote_transport(url) != "https")
    return Done::failure("This remote uses SSH, which signs in with keys rather than a password.");
  const std::string protocol = starts_with_ignoring_ascii_case(url, "http://") ? "http" : "https";
  const std::string host = credential_host(url);
  if (host.empty()) return Done::failure("Couldn't read the remote's address.");

  // Exit code 1 is accepted because `config --get-all` exits with it when the key is unset, which
  // leaves the output empty.
  auto helpers = run_git(plain_git(repo), {"config", "--get-all", "credential.helper"}, {0, 1});
  if (!helpers) return Done::failure(helpers.error());
  if (trim_whitespace(*helpers).empty())
    return Done::failure(
        "Git has no credential helper set up on this computer, so there's nowhere safe to keep the token. Install Git "
        "Credential Manager (it comes with Git for Windows) and try again.");

  // The username and secret go only into this record, written to Git's standard input.
  std::string record = "protocol=" + protocol + "\nhost=" + host + "\nusername=";
  // The blank line ends the record in Git's credential input format.
  record.append(username).append("\npassword=").append(secret).append("\n\n");
  auto run = run_git_raw(plain_git(repo), {"credential", "approve"}, std::move(record));
  if (auto* failed = std::get_if<platform::ChildStartError>(&run))
    return Done::failure("Could not run git (" + failed->description + ").");
  const auto& exit = std::get<platform::ChildExit>(run);
  if (exit.code == 0) return done();
  const std::string err = utf8_lossy(std::string_view(exit.err));
  const auto trimmed = trim_whitespace(err);
  // A failure with empty standard error still gets a readable sentence.
  if (trimmed.empty()) return Done::failure("Git couldn't save the credentials.");
  return Done::failure(std::string(trimmed));
}

}  // namespace tarn::git
