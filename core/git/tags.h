#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/change_common.h"

namespace tarn::git {

// `tag -a -m <message> <name> [<target>]` when the message holds more than white space, else
// the lightweight `tag <name> [<target>]`; an empty target is no target.
std::vector<std::string> create_tag_args(const std::string& name, const std::optional<std::string>& target,
                                         const std::optional<std::string>& message);

std::string invalid_tag_name_message(const std::string& name);

// Asks Git whether the name may be a tag; the system's sentence when it may not.
Done check_tag_name(const std::string& repo, const std::string& name);

Done create_tag(const std::string& repo, const std::string& name, const std::optional<std::string>& target,
                const std::optional<std::string>& message);
// Deletes the local tag only.
Done delete_tag(const std::string& repo, const std::string& name);

}  // namespace tarn::git
