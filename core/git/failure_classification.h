#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarn::git {

// Why a remote operation failed, in the shape the page expects as the rejection value of
// fetch, pull, push and the access check.
struct GitFailure {
  std::string kind;  // sso, auth, rejected, behind, network, other, not-pushed
  std::string message;
  std::optional<std::string> url;        // the most useful web link in the message
  std::optional<std::string> host;       // host of the remote's URL
  std::optional<std::string> remote;     // name of the remote the operation concerns
  std::optional<std::string> transport;  // https or ssh

  nlohmann::ordered_json to_json() const;
};

// A failure made without Git: kind `other`, no link, no remote.
GitFailure plain_failure(std::string message);

// Sorts Git's error text into a kind by the fixed phrase tables, tried in order.
std::string failure_kind(std::string_view message);

// Every `https://` word of the message, with trailing punctuation removed, in order.
std::vector<std::string> link_candidates(std::string_view message);

// The link worth showing: a sign-in page first, then anything but a help page.
std::optional<std::string> choose_link(std::string_view message);

// Host name of a remote URL in any of Git's forms (web, ssh://, scp-like, local path).
std::optional<std::string> remote_host(std::string_view remote_url);

// `https` for web remotes (http too), `ssh` for SSH remotes, none otherwise.
std::optional<std::string> remote_transport(std::string_view remote_url);

// The whole classification of a message, given the remote the operation concerns and that
// remote's URL when they are known.
GitFailure classify(std::string message, std::optional<std::string> remote, std::optional<std::string> remote_url);

}  // namespace tarn::git
