#pragma once

#include <string>

#include "result.h"

namespace tarn::git {

// Asks the chosen remote for its HEAD; rejects with a classified GitFailure when it does not answer.
Done check_remote_access(const std::string& repo);

// Hands a username and password or token for the chosen remote to Git's credential helper
// through `git credential approve`. Neither value is kept, logged or returned.
Done store_credential(const std::string& repo, const std::string& username, const std::string& secret);

}  // namespace tarn::git
