/*
 * Carries out the file changes that are made relative to a root. Each operation resolves its names
 * with resolve_contained_path and returns early with that failure, then checks and acts through
 * std::filesystem or stdio. A failure is either a sentence that names the path as the user gave it
 * or the system's error text. Create, rename and delete act on a final link itself, while
 * write_file follows it. Deletion hands the path to the platform trash.
 */
#include "files/file_operations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/contained_path.h"
#include "files/repo_path.h"
#include "platform/trash.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;

std::string already_exists(const std::string& as_received) { return as_received + " already exists."; }

// True when anything, a dangling link included, is at `path`.
bool something_at(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  return status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

// Creates every missing folder above `path`; folders that already exist are not an error.
Done create_parents(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return Done::failure(ec.message());
  return done();
}

}  // namespace

Done create_file(const std::string& root, const std::string& file) {
  const auto target = resolve_contained_path(root, file, FinalLink::acted_on);
  if (!target) return Done::failure(target.error());
  if (auto made = create_parents(*target); !made) return made;
  // Cleared so that the message below reports this fopen and not an earlier call.
  errno = 0;
  // "x": fail rather than open a file that is already there; "e": not inherited by children.
  std::FILE* f = std::fopen(target.value().c_str(), "wbxe");
  // EEXIST comes from the "x" mode and turns into, for example, "notes/a.txt already exists."
  // using the name as received.
  if (!f) return Done::failure(errno == EEXIST ? already_exists(file) : std::string(std::strerror(errno)));
  if (std::fclose(f) != 0) return Done::failure(std::strerror(errno));
  return done();
}

Done create_folder(const std::string& root, const std::string& folder) {
  const auto target = resolve_contained_path(root, folder, FinalLink::acted_on);
  if (!target) return Done::failure(target.error());
  // create_directories does not report an error for a folder that already exists, and an existing
  // file would give only a system message, so this check produces the "already exists" sentence.
  if (something_at(*target)) return Done::failure(already_exists(folder));
  std::error_code ec;
  fs::create_directories(*target, ec);
  if (ec) return Done::failure(ec.message());
  return done();
}

Done rename_path(const std::string& root, const std::string& from, const std::string& to) {
  const auto source = resolve_contained_path(root, from, FinalLink::acted_on);
  if (!source) return Done::failure(source.error());
  const auto destination = resolve_contained_path(root, to, FinalLink::acted_on);
  if (!destination) return Done::failure(destination.error());
  // A POSIX rename can replace an existing destination, so this check keeps rename_path from
  // overwriting anything.
  if (something_at(*destination)) return Done::failure(already_exists(to));
  if (auto made = create_parents(*destination); !made) return made;
  std::error_code ec;
  fs::rename(*source, *destination, ec);
  if (ec) return Done::failure(ec.message());
  return done();
}

Done delete_path(const std::string& root, const std::string& target) {
  const auto resolved = resolve_contained_path(root, target, FinalLink::acted_on);
  if (!resolved) return Done::failure(resolved.error());
  // A returned message means the move failed, and it is added to the sentence after the name as
  // received.
  if (auto failed = platform::move_to_trash(*resolved))
    return Done::failure("Couldn't move " + target + " to the trash: " + *failed);
  return done();
}

Done write_file(const std::string& root, const std::string& file, const std::string& content) {
  const auto target = resolve_contained_path(root, file, FinalLink::followed);
  if (!target) return Done::failure(target.error());
  errno = 0;
  // "w" truncates an existing file, and nothing creates parent folders here, so a missing folder
  // fails in fopen.
  std::FILE* f = std::fopen(target.value().c_str(), "wbe");
  if (!f) return Done::failure(std::strerror(errno));
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // Saved before fclose, which may change errno. A close failure is reported first, and then a
  // short write with its own errno.
  const int write_errno = errno;
  if (std::fclose(f) != 0) return Done::failure(std::strerror(errno));
  if (!written) return Done::failure(std::strerror(write_errno));
  return done();
}

}  // namespace tarn::files
