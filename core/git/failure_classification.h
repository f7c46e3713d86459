#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git_failure.h"

namespace tarn::git {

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
