#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/commands.h"
#include "support/temp_folder.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

using test::call;
using test::describe;
using test::TestRepo;

// The rejection value of a remote command refused before Git runs.
nlohmann::ordered_json refused_remote(const std::string& message) {
  return {{"kind", "other"}, {"message", message}, {"url", nullptr},
          {"host", nullptr},  {"remote", nullptr},  {"transport", nullptr}};
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Remote names from the repository's settings, and folder names and remote branch names from
// the caller, that Git would read as an option or as another repository: each command is
// refused with its own text before Git runs, so no program ran and no branch changed in the
// working repository, its remote, or the repository of the folder it sits in.
TEST(HostileGitArguments, RemoteNamesAndFoldersAreRefusedBeforeGitRuns) {
  TestRepo remote(true);
  TestRepo outer;
  outer.write("a.txt", "a\n");
  outer.commit_all("one");
  outer.git({"branch", "important"});
  outer.git({"push", "-q", remote.path(), "main"});
  outer.git({"clone", "-q", remote.path(), "nested"});
  const std::string work = outer.path() + "/nested";
  test::run_git_in(work, {"branch", "side"});
  const std::string config = work + "/.git/config";
  const std::string settings = slurp(config);

  test::TempFolder marks;
  const std::string mark = marks / "ran";
  const std::string upload_pack = "--upload-pack=touch " + mark;
  const std::string receive_pack = "--receive-pack=touch " + mark;
  const std::string template_option = "--template=" + marks.path();
  // Were the template used, every checkout it makes would run this hook.
  test::write_file(marks / "hooks/post-checkout", "#!/bin/sh\ntouch '" + mark + "'\n");
  std::filesystem::permissions(marks / "hooks/post-checkout", std::filesystem::perms::owner_all);

  struct Case {
    const char* name;
    const char* command;
    nlohmann::json args;
    std::vector<std::pair<std::string, std::string>> settings;  // set in the working repository first
    nlohmann::ordered_json rejection;
  };
  const Case cases[] = {
      {"access check through the branch's remote", "check_remote_access", nlohmann::json::object(),
       {{"branch.main.remote", upload_pack}}, refused_remote("\"" + upload_pack + "\" is not a valid remote name.")},
      {"publishing push through the branch's remote", "push", nlohmann::json::object(),
       {{"branch.main.remote", receive_pack}}, refused_remote("\"" + receive_pack + "\" is not a valid remote name.")},
      // `fetch --all` hands every remote's name to a Git of its own.
      {"fetch with such a remote configured", "fetch", nlohmann::json::object(),
       {{"remote." + upload_pack + ".url", remote.path()}},
       refused_remote("\"" + upload_pack + "\" is not a valid remote name.")},
      {"pull through the branch's remote", "pull", nlohmann::json::object(), {{"branch.main.remote", upload_pack}},
       refused_remote("\"" + upload_pack + "\" is not a valid remote name.")},
      {"credential for the branch's remote", "store_credential", {{"username", "ada"}, {"secret", "token"}},
       {{"branch.main.remote", upload_pack}}, "\"" + upload_pack + "\" is not a valid remote name."},
      // `push <remote>` takes a path too: `..` is the repository of the folder above.
      {"remote branch of the parent folder", "delete_remote_branch", {{"name", "../important"}}, {},
       "\"../important\" is not a remote branch."},
      {"remote branch of the repository itself", "delete_remote_branch", {{"name", "./side"}}, {},
       "\"./side\" is not a remote branch."},
      {"remote branch with an option for its remote", "delete_remote_branch", {{"name", receive_pack + "/main"}}, {},
       "\"" + receive_pack + "/main\" is not a remote branch."},
      {"clone into a relative folder", "clone_repo", {{"url", remote.path()}, {"dest", "hostile-clone/copy"}}, {},
       "\"hostile-clone/copy\" is not a full folder path."},
      {"clone into an option", "clone_repo", {{"url", remote.path()}, {"dest", template_option + "/copy"}}, {},
       "\"" + template_option + "/copy\" is not a full folder path."},
  };

  const auto refs = [&] {
    return outer.git({"for-each-ref", "--format=%(refname) %(objectname)"}) +
           remote.git({"for-each-ref", "--format=%(refname) %(objectname)"}) +
           test::run_git_in(work, {"for-each-ref", "--format=%(refname) %(objectname)"}).out;
  };
  const auto before = refs();
  for (const auto& c : cases) {
    for (const auto& [key, value] : c.settings) {
      EXPECT_EQ(test::run_git_in(work, {"config", key, value}).code, 0) << c.name;
    }
    auto args = c.args;
    args["path"] = work;
    const auto outcome = call(c.command, args);
    EXPECT_FALSE(outcome.ok) << c.name << ": " << describe(outcome);
    EXPECT_EQ(outcome.value, c.rejection) << c.name;
    // Each row starts from the clone's own settings.
    test::write_file(config, settings);
  }
  EXPECT_EQ(refs(), before);
  EXPECT_FALSE(std::filesystem::exists(mark));
  // A relative folder would have been made in the running program's folder.
  for (const std::string made : {"hostile-clone", "--template="}) {
    EXPECT_FALSE(std::filesystem::exists(made)) << made;
    std::filesystem::remove_all(made);
  }
}

// Conflict commands read the one file named: as a pattern `*` would take a side of every
// conflicted file.
TEST(HostileGitArguments, ConflictFileNamesAreNotPatterns) {
  TestRepo repo;
  repo.write("*", "base\n");
  repo.write("b.txt", "base\n");
  repo.commit_all("base");
  repo.git({"switch", "-q", "-c", "side"});
  repo.write("*", "theirs\n");
  repo.write("b.txt", "theirs\n");
  repo.commit_all("theirs");
  repo.git({"switch", "-q", "main"});
  repo.write("*", "ours\n");
  repo.write("b.txt", "ours\n");
  repo.commit_all("ours");
  EXPECT_NE(repo.try_git({"merge", "-q", "side"}).code, 0);

  // `[b].txt` names no file, though as a pattern it matches b.txt.
  const auto info = call("get_conflict_info", {{"path", repo.path()}, {"file", "[b].txt"}});
  EXPECT_TRUE(info.ok) << describe(info);
  EXPECT_EQ(info.value["base"], false) << describe(info);
  EXPECT_EQ(info.value["ours"], false);
  EXPECT_EQ(info.value["theirs"], false);
  const auto resolved = call("resolve_conflict", {{"path", repo.path()}, {"file", "*"}, {"side", "theirs"}});
  EXPECT_TRUE(resolved.ok) << describe(resolved);
  EXPECT_EQ(repo.read("*"), "theirs\n");
  EXPECT_EQ(repo.git({"status", "--porcelain"}), "M  *\nUU b.txt\n");
  EXPECT_NE(repo.read("b.txt").find("<<<<<<<"), std::string::npos);
}

}  // namespace
}  // namespace tarn
