/*
 * Builds Git repositories for tests by running the machine's git through platform::run_child with
 * a fixed environment: a fixed identity, no system configuration, no prompts, a no-op editor, the
 * C locale and dates from a shared counter that grows on each run. TestRepo owns a TempFolder,
 * initializes or clones into it and sets the same identity in its config. Its helpers stage,
 * commit and shape history. git() fails the test on a nonzero exit, while try_git() leaves judging
 * the exit to the caller.
 */
#include "support/test_repo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <variant>

#include "platform/child_process.h"

namespace tarn::test {
namespace {

// Shared by all runs; being atomic, each run gets a distinct value that is larger than the one
// before.
std::atomic<long> next_date{1700000000};

}  // namespace

GitRun run_git_in(const std::string& folder, const std::vector<std::string>& args) {
  platform::ChildSpec spec;
  spec.program = "git";
  spec.args = {"-C", folder};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  // The counter advances on every git run, not only on commits, so a commit made after one other
  // run is dated 120 seconds after the previous commit.
  const std::string date = std::to_string(next_date += 60) + " +0000";
  spec.env = {{"GIT_AUTHOR_NAME", "Ada Tester"},     {"GIT_AUTHOR_EMAIL", "ada@example.com"},
              {"GIT_COMMITTER_NAME", "Ada Tester"},  {"GIT_COMMITTER_EMAIL", "ada@example.com"},
              {"GIT_AUTHOR_DATE", date},             {"GIT_COMMITTER_DATE", date},
              {"GIT_CONFIG_NOSYSTEM", "1"},          {"GIT_TERMINAL_PROMPT", "0"},
              {"GIT_EDITOR", "true"},                {"LC_ALL", "C"}};
  auto run = platform::run_child(spec);
  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) return {-1, "", failed->description};
  auto& exit = std::get<platform::ChildExit>(run);
  return {exit.code, exit.out, exit.err};
}

TestRepo::TestRepo(bool bare) : folder_(bare ? "bare" : "repo") {
  // -b main names the first branch main whatever git's default would be.
  std::vector<std::string> init = {"init", "-q", "-b", "main"};
  if (bare) init.push_back("--bare");
  git(init);
  git({"config", "user.name", "Ada Tester"});
  git({"config", "user.email", "ada@example.com"});
  git({"config", "commit.gpgsign", "false"});
  git({"config", "core.autocrlf", "false"});
}

TestRepo::TestRepo(const CloneOf& clone) : folder_("clone") {
  // "." clones into the new, empty temporary folder itself; a failed clone is reported, but the
  // config calls after it still run.
  auto run = run_git_in(folder_.path(), {"clone", "-q", clone.source, "."});
  EXPECT_EQ(run.code, 0) << "git clone failed: " << run.err;
  git({"config", "user.name", "Ada Tester"});
  git({"config", "user.email", "ada@example.com"});
  git({"config", "commit.gpgsign", "false"});
  git({"config", "core.autocrlf", "false"});
}

std::string TestRepo::git(const std::vector<std::string>& args) const {
  auto run = run_git_in(path(), args);
  std::string joined;
  for (const auto& a : args) joined += " " + a;
  EXPECT_EQ(run.code, 0) << "git" << joined << " failed: " << run.err;
  return run.out;
}

void TestRepo::write(const std::string& relative, const std::string& content) const {
  write_file(path() + "/" + relative, content);
}

std::string TestRepo::commit_all(const std::string& message) const {
  git({"add", "-A"});
  git({"commit", "-q", "-m", message});
  return rev("HEAD");
}

std::string TestRepo::rev(const std::string& revision) const {
  auto hash = git({"rev-parse", "--verify", "-q", revision});
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  return hash;
}

void TestRepo::make_every_conflict() const {
  write("uu.txt", "base\n");
  write("ud.txt", "keep\n");
  write("du.txt", "keep\n");
  write("r.txt", "one\ntwo\nthree\nfour\n");
  commit_all("base");
  git({"switch", "-q", "-c", "theirs"});
  write("uu.txt", "theirs\n");
  write("aa.txt", "theirs\n");
  git({"rm", "-q", "ud.txt"});
  write("du.txt", "changed by them\n");
  git({"mv", "r.txt", "c.txt"});
  commit_all("their side");
  git({"switch", "-q", "main"});
  write("uu.txt", "ours\n");
  write("aa.txt", "ours\n");
  write("ud.txt", "changed by us\n");
  git({"rm", "-q", "du.txt"});
  git({"mv", "r.txt", "b.txt"});
  commit_all("our side");
  // git merge exits with 1 when it stops on conflicts; any other code means the setup did not
  // produce them.
  EXPECT_EQ(try_git({"merge", "theirs"}).code, 1);
}

std::string TestRepo::read(const std::string& relative) const { return read_file(path() + "/" + relative); }

bool TestRepo::exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::path(path()) / relative);
}

std::string TestRepo::commit_files(const std::map<std::string, std::optional<std::string>>& files,
                                   const std::string& message) const {
  for (const auto& [relative, content] : files) {
    if (content) {
      write(relative, *content);
    } else {
      // A none entry deletes the file; removing a file that does not exist just returns false.
      std::filesystem::remove(std::filesystem::path(path()) / relative);
    }
  }
  return commit_all(message);
}

std::string TestRepo::branch() const {
  // symbolic-ref -q fails quietly on a detached HEAD, and try_git keeps that from failing the
  // test, so the result is empty.
  auto out = try_git({"symbolic-ref", "--short", "-q", "HEAD"}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string TestRepo::one_line(const std::string& revision) const {
  // The trailing "--" makes git read the argument as a revision even when a file has the same
  // name.
  auto out = git({"log", "-1", "--format=%h %s", revision, "--"});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TestRepo::merge_side_branch() const {
  git({"switch", "-q", "-c", "side"});
  write("side.txt", "side\n");
  commit_all("side");
  git({"switch", "-q", "main"});
  write("main.txt", "main\n");
  commit_all("main");
  git({"merge", "-q", "--no-ff", "-m", "merge", "side"});
}

void TestRepo::diverge(const std::string& file, const std::optional<std::string>& base,
                       const std::optional<std::string>& ours, const std::optional<std::string>& theirs) const {
  // readme.txt keeps the base commit from being empty even when base is none and the file is left
  // out.
  commit_files({{"readme.txt", "shared\n"}, {file, base}}, "base");
  git({"switch", "-q", "-c", "side"});
  commit_files({{file, theirs}}, "theirs: change " + file);
  git({"switch", "-q", "main"});
  // Empty when `ours` is what the base had, so the two lines still diverge.
  if (ours) {
    write(file, *ours);
  } else {
    std::filesystem::remove(std::filesystem::path(path()) / file);
  }
  git({"add", "-A"});
  // --allow-empty lets that commit happen with nothing staged.
  git({"commit", "-q", "--allow-empty", "-m", "ours: change " + file});
}

}  // namespace tarn::test
