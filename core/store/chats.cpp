/*
 * Keeps each repository's conversations as one text file in the private data folder, named from a
 * hash of the repository path. Loading returns the text only when it is valid UTF-8. Saves share a
 * process-wide counter and the landed map under landed_lock. A save checks the map before writing
 * its replacement, and again under the same lock before putting it in place, so a lower-numbered
 * save that finishes late is dropped.
 */
#include "store/chats.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "app_identity.h"
#include "platform/data_folder.h"
#include "platform/file_replacement.h"
#include "text/utf8.h"

namespace tarn::store {
namespace {

// Shared by every save of the process; next_save_number pre-increments it, so the first number
// handed out is 1.
std::atomic<std::uint64_t> last_save_number{0};

// For each conversation file, the number of the save of this process that last replaced it.
std::mutex landed_lock;
std::map<std::string, std::uint64_t> landed;

// Both callers hold landed_lock around this. A path not yet saved in this process has no entry, so
// any number passes.
bool replaced_by_later_save(const std::string& path, std::uint64_t number) {
  auto found = landed.find(path);
  return found != landed.end() && found->second > number;
}

}  // namespace

std::string chat_file_name(std::string_view repo) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : repo) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  char digits[17];
  // %016llx pads with zeros, so the name always has 16 digits; the array holds them plus the
  // terminating NUL.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(digits) + ".json";
}

Result<std::string> chats_folder() { return platform::private_data_folder(std::string(kAppIdentifier) + "/chats"); }

Result<std::optional<std::string>> load_chats(const std::string& repo) {
  using Out = Result<std::optional<std::string>>;
  auto folder = chats_folder();
  if (!folder) return Out::failure(folder.error());
  const std::string path = *folder + "/" + chat_file_name(repo);
  auto read = platform::read_file_if_present(path);
  if (!read) return Out::failure(read.error());
  // A missing file is nullopt rather than empty text, so the caller can tell a repository that was
  // never saved.
  if (!*read) return Out::success(std::nullopt);
  std::string text = std::move(**read);
  // utf8_lossy returns a changed copy only when some bytes are invalid, so inequality means the
  // file is not UTF-8; the failure is the system's text for EILSEQ.
  if (utf8_lossy(std::string_view(text)) != text) return Out::failure(std::strerror(EILSEQ));
  return Out::success(std::move(text));
}

std::uint64_t next_save_number() { return ++last_save_number; }

Done save_chats(const std::string& repo, const std::string& data, std::uint64_t number) {
  auto folder = chats_folder();
  if (!folder) return Done::failure(folder.error());
  const std::string name = chat_file_name(repo);
  const std::string path = *folder + "/" + name;
  {
    std::lock_guard hold(landed_lock);
    // The write is skipped entirely when a later save has already landed, and the caller still
    // sees success.
    if (replaced_by_later_save(path, number)) return done();
  }
  auto replacement = platform::FileReplacement::write(path, data);
  if (!replacement) return Done::failure(replacement.error());
  // The check and the rename together, so that an earlier save never lands after a later one.
  std::lock_guard hold(landed_lock);
  if (replaced_by_later_save(path, number)) return done();
  if (auto failed = replacement->put_in_place()) return Done::failure(*failed);
  // Recorded only after a successful put, so a failed save leaves the earlier number standing.
  landed[path] = number;
  return done();
}

}  // namespace tarn::store
