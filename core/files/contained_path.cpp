/*
 * Works out where a repository path really leads and whether that stays inside the repository.
 * real_location walks the path one component at a time from a queue, and each link found puts its
 * target's components in front of what is left. lies_within then compares two such results
 * component by component. resolve_contained_path runs the plain repository rule first and then
 * this check on the real locations of the root and the target.
 */
#include "files/contained_path.h"

#include <deque>

#include "files/repo_path.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;

// The system gives up on a path after this many links (ELOOP) as well.
constexpr int kMaxLinks = 40;

// The components go in front of what is still pending, in their own order, so a link's target is
// walked before the rest of the path. relative_path drops any root, which the caller sets itself.
void push_front_components(std::deque<fs::path>& pending, const fs::path& path) {
  std::deque<fs::path> parts;
  for (const auto& part : path.relative_path()) parts.push_back(part);
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

}  // namespace

Result<fs::path> real_location(const fs::path& path, bool follow_last) {
  std::error_code ec;
  const fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
  if (ec) return Result<fs::path>::failure(ec.message());

  fs::path reached = absolute.root_path();
  std::deque<fs::path> pending;
  push_front_components(pending, absolute);
  int links = 0;
  while (!pending.empty()) {
    const fs::path part = pending.front();
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    // After a link, `reached` is where the link led, so ".." steps out of that folder and not out
    // of the folder the link sits in.
    if (part == "..") {
      reached = reached.parent_path();
      continue;
    }
    fs::path next = reached / part;
    const bool last = pending.empty();
    if (!last || follow_last) {
      const auto status = fs::symlink_status(next, ec);
      // A component that cannot be examined, such as one that does not exist, falls through and is
      // kept as written.
      if (!ec && status.type() == fs::file_type::symlink) {
        if (++links > kMaxLinks) return Result<fs::path>::failure(std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
        const fs::path target = fs::read_symlink(next, ec);
        if (ec) return Result<fs::path>::failure(ec.message());
        // A relative target carries on from `reached`, which is still the link's own folder.
        if (target.is_absolute()) reached = target.root_path();
        push_front_components(pending, target);
        continue;
      }
    }
    reached = std::move(next);
  }
  return Result<fs::path>::success(reached);
}

bool lies_within(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  // With outer "/a/b/" and inner "/a/b/c", outer's components are "/", "a", "b" and "", so the
  // empty last one returns true. With inner "/a/bc", the comparison "b" against "bc" returns
  // false.
  for (; o != outer.end(); ++o, ++i) {
    // A trailing separator shows up as an empty last component.
    if (o->empty() && std::next(o) == outer.end()) return true;
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

Result<std::string> resolve_contained_path(const std::string& root, std::string_view relative, FinalLink final_link) {
  auto joined = resolve_path_in_repo(root, relative);
  if (!joined) return joined;
  // The root is followed through every link, even its last component.
  const auto real_root = real_location(root, true);
  if (!real_root) return Result<std::string>::failure(real_root.error());
  const auto real_target = real_location(*joined, final_link == FinalLink::followed);
  if (!real_target) return Result<std::string>::failure(real_target.error());
  if (!lies_within(*real_root, *real_target)) return Result<std::string>::failure(kStayInside);
  // Renaming or trashing acts on a name in the repository, never on the repository folder itself
  // (reached as "." or through a link such as `up/<folder>`).
  if (final_link == FinalLink::acted_on && *real_target == *real_root) return Result<std::string>::failure(kStayInside);
  return joined;
}

}  // namespace tarn::files
