#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace tarn::store {

// The conversation file of a repository path: 64-bit FNV-1a of the path's bytes as 16
// lower-case hex digits, then ".json". The path is taken exactly as given.
std::string chat_file_name(std::string_view repo);

// $XDG_DATA_HOME/app.tarn.desktop/chats, created with its parents when missing.
Result<std::string> chats_folder();

// The stored text, nullopt when the repository has none, or the system's description.
Result<std::optional<std::string>> load_chats(const std::string& repo);

// Replaces the stored text whole: a reader, or a crash, sees the old or the new text.
std::optional<std::string> save_chats(const std::string& repo, const std::string& data);

}  // namespace tarn::store
