#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace tarn::store {

// The conversation file of a repository path: 64-bit FNV-1a of the path's bytes as 16
// lower-case hex digits, then ".json". The path is taken exactly as given.
std::string chat_file_name(std::string_view repo);

// $XDG_DATA_HOME/app.tarn.desktop/chats; the folders it has to create are private to the user.
Result<std::string> chats_folder();

// The stored text, nullopt when the repository has none, or the system's description.
Result<std::optional<std::string>> load_chats(const std::string& repo);

// Numbers the saves of this process in the order they were asked for.
std::uint64_t next_save_number();

// Replaces the stored text whole, in a file only the user can read: a reader, or a crash, sees
// the old or the new text. Saves may run at the same time; of this process's saves the
// highest number lands last, and a save that finds a higher one already landed leaves the file
// alone and succeeds, its text having been replaced.
Done save_chats(const std::string& repo, const std::string& data, std::uint64_t number = next_save_number());

}  // namespace tarn::store
