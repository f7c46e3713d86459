#include "git/tags.h"

#include "git/diff.h"

namespace tarn::git {

std::vector<std::string> create_tag_args(const std::string& name, const std::optional<std::string>& target,
                                         const std::optional<std::string>& message) {
  std::vector<std::string> args = {"tag"};
  if (message && !is_blank(*message)) {
    args.insert(args.end(), {"-a", "-m", *message});
  }
  args.push_back(name);
  if (target && !target->empty()) args.push_back(*target);
  return args;
}

std::string invalid_tag_name_message(const std::string& name) {
  return quoted_name_message(name, " is not a valid tag name.");
}

Done check_tag_name(const std::string& repo, const std::string& name) {
  // `check-ref-format` passes a name such as "-d", which `git tag` refuses as a tag name but
  // would first read as an option (`tag -d <target>` deletes the target tag).
  if (name.starts_with('-') || !run_git(plain_git(repo), {"check-ref-format", "refs/tags/" + name})) {
    return Done::failure(invalid_tag_name_message(name));
  }
  return done();
}

Done create_tag(const std::string& repo, const std::string& name, const std::optional<std::string>& target,
                const std::optional<std::string>& message) {
  if (auto valid = check_tag_name(repo, name); !valid) return valid;
  // A target such as "-d" would turn the command into deleting the tag named `name`.
  if (target && looks_like_option(*target)) return Done::failure(kNoSuchCommit);
  return changed_by(run_git(plain_git(repo), create_tag_args(name, target, message)));
}

Done delete_tag(const std::string& repo, const std::string& name) {
  if (looks_like_option(name)) return Done::failure(invalid_tag_name_message(name));
  return changed_by(run_git(plain_git(repo), {"tag", "-d", name}));
}

}  // namespace tarn::git
