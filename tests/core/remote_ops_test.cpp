/*
 * Exercises the remote operations: choose_remote's order of preference, fetch with pruning, pull,
 * push with and without an upstream, clone and init, each result turned into an Outcome by answer.
 * Published is the shared starting point: a working repository whose main branch is pushed to a
 * bare repository named origin, so tests begin in sync and then diverge, often through a second
 * clone. Push and fetch failures are checked through the JSON object whose "kind" field classifies
 * them, alongside url, host, remote and transport fields. The last test runs the built binary with
 * `call` to check exit codes and printed text.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bridge/answer.h"
#include "bridge/dispatcher.h"
#include "git/remote_ops.h"
#include "platform/child_process.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TempFolder;
using test::TestRepo;

// Strips only trailing newlines and carriage returns, so Git output such as a hash compares equal
// to a plain string; inner line breaks stay.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A working repository with one commit on main, published to a bare repository as origin.
struct Published {
  // Members are built in declaration order, so both repositories exist before the constructor adds
  // remote as origin of work.
  TestRepo remote{true};
  TestRepo work;
  Published() {
    work.git({"remote", "add", "origin", remote.path()});
    work.write("a.txt", "one\n");
    work.commit_all("first");
    // `-u` records origin/main as main's upstream, which the push and pull calls in the tests then
    // find without further setup.
    work.git({"push", "-q", "-u", "origin", "main"});
  }
};

// A loopback port that nothing listens on: bound once by the system's choice, then closed.
int unused_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays zero from the value initialization, which asks bind for any free port;
  // getsockname then reads back the one chosen.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port comes back in network byte order; after the close above nothing listens on it, so a
  // connection there is refused.
  return ntohs(address.sin_port);
}

// Dumps the whole Outcome value so a failed assertion shows every field of the answer.
std::string json_text(const Outcome& outcome) { return outcome.value.dump(); }

// Expected order: no remotes gives nothing; branch.main.remote wins unless it is "." or HEAD is
// detached; then origin; otherwise alpha, although beta was added before it.
TEST(RemoteChoice, FollowsBranchSettingThenOriginThenFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> remotes;
    std::vector<std::vector<std::string>> setup;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {"no remotes", {}, {}, std::nullopt},
      {"only upstream", {"upstream"}, {}, "upstream"},
      {"origin among others", {"alpha", "origin"}, {}, "origin"},
      {"first when no origin", {"beta", "alpha"}, {}, "alpha"},
      {"branch setting wins", {"beta", "origin"}, {{"config", "branch.main.remote", "beta"}}, "beta"},
      {"a local upstream counts as absent", {"beta", "origin"}, {{"config", "branch.main.remote", "."}}, "origin"},
      {"detached HEAD skips the branch", {"beta", "origin"},
       {{"config", "branch.main.remote", "beta"}, {"checkout", "-q", "--detach"}}, "origin"},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    repo.write("f", "x");
    repo.commit_all("c");
    // The URLs lead nowhere; the expected choices hold without any remote being reached, so the
    // choice comes from names and settings.
    for (const auto& name : c.remotes) repo.git({"remote", "add", name, "/nowhere/" + name});
    // Setup runs after the remotes exist; in the detached case the branch setting is made first
    // and then HEAD leaves the branch.
    for (const auto& args : c.setup) repo.git(args);
    EXPECT_EQ(choose_remote(repo.path()), c.chosen) << c.name;
  }
}

// A second clone pushes a new commit to main and a branch `gone`; after the first fetch
// origin/gone exists, then `gone` is deleted on the remote and the next fetch must drop
// origin/gone. Pull then fast-forwards main, which has no commits of its own, to the second
// commit.
TEST(RemoteOps, FetchPrunesAndPullFastForwards) {
  Published p;
  TestRepo other;
  other.git({"remote", "add", "origin", p.remote.path()});
  other.git({"fetch", "-q", "origin"});
  other.git({"checkout", "-q", "-B", "main", "origin/main"});
  other.write("b.txt", "two\n");
  const auto second = other.commit_all("second");
  other.git({"push", "-q", "origin", "main"});
  other.git({"push", "-q", "origin", "main:gone"});
  ASSERT_TRUE(answer(fetch(p.work.path())).ok);
  // try_git returns the exit code instead of failing; `rev-parse --verify -q` exits 0 only when
  // the ref exists.
  EXPECT_EQ(p.work.try_git({"rev-parse", "--verify", "-q", "origin/gone"}).code, 0);
  other.git({"push", "-q", "origin", ":gone"});

  const auto fetched = answer(fetch(p.work.path()));
  EXPECT_TRUE(fetched.ok) << json_text(fetched);
  // A successful fetch answers null.
  EXPECT_TRUE(fetched.value.is_null());
  EXPECT_EQ(trimmed(p.work.git({"rev-parse", "origin/main"})), second);
  EXPECT_NE(p.work.try_git({"rev-parse", "--verify", "-q", "origin/gone"}).code, 0) << "pruned";

  const auto pulled = answer(pull(p.work.path()));
  EXPECT_TRUE(pulled.ok) << json_text(pulled);
  EXPECT_EQ(trimmed(p.work.git({"rev-parse", "HEAD"})), second);
}

// The first push goes to main's existing upstream; the second comes from feature, which has no
// upstream, and must publish it to origin and record origin/feature as its upstream.
TEST(RemoteOps, PushWithUpstreamAndPublishingANewBranch) {
  Published p;
  p.work.write("a.txt", "two\n");
  const auto tip = p.work.commit_all("second");
  auto pushed = answer(push(p.work.path()));
  EXPECT_TRUE(pushed.ok) << json_text(pushed);
  EXPECT_EQ(trimmed(p.remote.git({"rev-parse", "main"})), tip);

  p.work.git({"switch", "-q", "-c", "feature"});
  p.work.write("f.txt", "f\n");
  const auto feature = p.work.commit_all("feature");
  pushed = answer(push(p.work.path()));
  EXPECT_TRUE(pushed.ok) << json_text(pushed);
  EXPECT_EQ(trimmed(p.remote.git({"rev-parse", "feature"})), feature);
  // `@{u}` resolves to the upstream the push just recorded.
  EXPECT_EQ(trimmed(p.work.git({"rev-parse", "--abbrev-ref", "@{u}"})), "origin/feature");
}

// With only a remote named upstream and a branch with no upstream setting, push publishes there
// and stores branch.topic.remote as upstream.
TEST(RemoteOps, PushPublishesToUpstreamWhenItIsTheOnlyRemote) {
  TestRepo remote(true);
  TestRepo work;
  work.git({"remote", "add", "upstream", remote.path()});
  work.write("a.txt", "one\n");
  const auto tip = work.commit_all("first");
  work.git({"switch", "-q", "-c", "topic"});
  auto pushed = answer(push(work.path()));
  EXPECT_TRUE(pushed.ok) << json_text(pushed);
  EXPECT_EQ(trimmed(remote.git({"rev-parse", "topic"})), tip);
  EXPECT_EQ(trimmed(work.git({"config", "branch.topic.remote"})), "upstream");
}

TEST(RemoteOps, PushWithoutAnyRemote) {
  TestRepo work;
  work.write("a.txt", "one\n");
  work.commit_all("first");
  auto pushed = answer(push(work.path()));
  // With no remote at all push fails with kind "other" and every location field null.
  EXPECT_FALSE(pushed.ok);
  EXPECT_EQ(json_text(pushed),
            R"({"kind":"other","message":"This repository has no remote to push to.","url":null,"host":null,)"
            R"("remote":null,"transport":null})");
}

// Another clone pushes first, so work's push is refused as "behind"; the remote is a local folder,
// so host and transport are null.
TEST(RemoteOps, PushRefusalsAreClassified) {
  // Behind: someone else pushed first.
  Published p;
  TestRepo other;
  other.git({"remote", "add", "origin", p.remote.path()});
  other.git({"fetch", "-q", "origin"});
  other.git({"checkout", "-q", "-B", "main", "origin/main"});
  other.write("b.txt", "theirs\n");
  other.commit_all("theirs");
  other.git({"push", "-q", "origin", "main"});
  p.work.write("c.txt", "mine\n");
  p.work.commit_all("mine");
  auto behind = answer(push(p.work.path()));
  ASSERT_FALSE(behind.ok);
  EXPECT_EQ(behind.value["kind"], "behind") << json_text(behind);
  EXPECT_EQ(behind.value["remote"], "origin");
  EXPECT_TRUE(behind.value["host"].is_null()) << "a local folder has no host";
  EXPECT_TRUE(behind.value["transport"].is_null());

  // Rejected: the remote's hook declines every push.
  Published q;
  // The hook prints to standard error and exits 1, so the remote refuses every push; Git's
  // declined line must reach the answer's message.
  test::write_file(q.remote.path() + "/hooks/pre-receive", "#!/bin/sh\necho 'no pushes today' >&2\nexit 1\n");
  // Owner permissions include execute, which Git needs to run the hook at all.
  std::filesystem::permissions(q.remote.path() + "/hooks/pre-receive", std::filesystem::perms::owner_all);
  q.work.write("d.txt", "d\n");
  q.work.commit_all("d");
  auto rejected = answer(push(q.work.path()));
  ASSERT_FALSE(rejected.ok);
  EXPECT_EQ(rejected.value["kind"], "rejected") << json_text(rejected);
  EXPECT_NE(rejected.value["message"].get<std::string>().find("pre-receive hook declined"), std::string::npos);
}

TEST(RemoteOps, PushThatLeavesTheUpstreamBehindIsNotPushed) {
  // The branch follows origin/main but `push.default=current` publishes it as origin/feature,
  // so Git succeeds while its upstream lacks the new commits.
  for (const int commits : {1, 2}) {
    Published p;
    p.work.git({"switch", "-q", "-c", "feature", "--track", "origin/main"});
    p.work.git({"config", "push.default", "current"});
    // Each commit writes different content so each one has a change to commit.
    for (int i = 0; i < commits; ++i) {
      p.work.write("n.txt", std::to_string(i));
      p.work.commit_all("n" + std::to_string(i));
    }
    auto pushed = answer(push(p.work.path()));
    ASSERT_FALSE(pushed.ok);
    const std::string expected = commits == 1 ? "Git reported success, but 1 commit is still not on the remote."
                                              : "Git reported success, but 2 commits are still not on the remote.";
    EXPECT_EQ(json_text(pushed), R"({"kind":"not-pushed","message":")" + expected +
                                     R"(","url":null,"host":null,"remote":"origin","transport":null})");
    EXPECT_EQ(p.remote.try_git({"rev-parse", "--verify", "-q", "feature"}).code, 0) << "Git did push";
  }
}

// Git itself refuses the detached push; the answer still names origin and carries a non-empty
// message.
TEST(RemoteOps, PushWithDetachedHeadIsRefusedByGit) {
  Published p;
  p.work.git({"checkout", "-q", "--detach"});
  auto pushed = answer(push(p.work.path()));
  ASSERT_FALSE(pushed.ok);
  EXPECT_EQ(pushed.value["remote"], "origin");
  EXPECT_FALSE(pushed.value["message"].get<std::string>().empty());
}

TEST(RemoteOps, UnreachableRemoteIsNetwork) {
  TestRepo work;
  work.write("a.txt", "one\n");
  work.commit_all("first");
  const std::string url = "http://127.0.0.1:" + std::to_string(unused_loopback_port()) + "/r.git";
  work.git({"remote", "add", "origin", url});
  // Fetch, pull and push are each checked against the same classification, host and remote.
  for (const auto& outcome : {answer(fetch(work.path())), answer(pull(work.path())), answer(push(work.path()))}) {
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.value["kind"], "network") << json_text(outcome);
    EXPECT_EQ(outcome.value["host"], "127.0.0.1");
    EXPECT_EQ(outcome.value["transport"], "https");
    EXPECT_EQ(outcome.value["remote"], "origin");
  }
}

// Clone is accepted into an empty or missing folder and answers the destination; a non-empty
// folder or an empty destination is refused with a sentence before any clone.
TEST(RemoteOps, CloneIntoEmptyOrMissingFoldersOnly) {
  Published p;
  TempFolder place;
  const std::string empty = place / "empty";
  std::filesystem::create_directories(empty);
  auto cloned = answer(clone_repo(p.remote.path(), empty));
  EXPECT_TRUE(cloned.ok) << json_text(cloned);
  EXPECT_EQ(cloned.value, empty);
  EXPECT_TRUE(std::filesystem::exists(empty + "/a.txt"));

  // Missing parents are made; the answer is the destination exactly as given.
  const std::string nested = place / "deeper/still/copy/";
  cloned = answer(clone_repo(p.remote.path(), nested));
  EXPECT_TRUE(cloned.ok) << json_text(cloned);
  EXPECT_EQ(cloned.value, nested);
  EXPECT_TRUE(std::filesystem::exists(nested + "a.txt"));

  const std::string busy = place / "busy";
  test::write_file(busy + "/note.txt", "mine");
  EXPECT_EQ(answer(clone_repo(p.remote.path(), busy)).value, busy + " already exists and is not empty.");
  EXPECT_EQ(answer(clone_repo(p.remote.path(), "")).value, "Choose a folder to clone into.");

  // An address that looks like an option is still an address.
  const std::string marker = place / "marker";
  // Were the address read as an option, Git would run `touch` on the marker path; the clone must
  // fail and the marker must not exist.
  auto option = answer(clone_repo("--upload-pack=touch " + marker, place / "evil"));
  EXPECT_FALSE(option.ok);
  EXPECT_FALSE(std::filesystem::exists(marker));

  auto missing = answer(clone_repo(place / "no-such-remote", place / "x"));
  EXPECT_FALSE(missing.ok);
  // A missing source folder fails with Git's own text, checked only for "does not exist".
  EXPECT_NE(missing.value.get<std::string>().find("does not exist"), std::string::npos) << json_text(missing);
}

// Init makes missing parent folders and succeeds again on a folder that already holds a
// repository.
TEST(RemoteOps, InitCreatesFoldersAndAcceptsAnExistingRepository) {
  TempFolder place;
  const std::string folder = place / "new/project";
  EXPECT_TRUE(answer(init_repo(folder)).ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/.git"));
  EXPECT_TRUE(answer(init_repo(folder)).ok) << "again";
  test::write_file(place / "file", "x");
  // "sub" cannot be made under a regular file, so the system's "Not a directory" text ends the
  // message.
  EXPECT_EQ(answer(init_repo(place / "file/sub")).value, "Couldn't create the folder: Not a directory");
}

TEST(RemoteOps, CommandsAnswerThroughTarnCall) {
  TestRepo work;
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", "push", nlohmann::json({{"path", work.path()}}).dump()};
  // std::get throws if run_child returned anything other than a ChildExit, which ends the test.
  auto run = std::get<platform::ChildExit>(platform::run_child(spec));
  EXPECT_EQ(run.code, 1);
  // A failed command exits with code 1 and prints its error object followed by a newline; a
  // successful init prints null with code 0.
  EXPECT_EQ(run.out,
            R"({"kind":"other","message":"This repository has no remote to push to.","url":null,"host":null,)"
            R"("remote":null,"transport":null})"
            "\n");

  TempFolder place;
  spec.args = {"call", "init_repo", nlohmann::json({{"path", place / "made"}}).dump()};
  run = std::get<platform::ChildExit>(platform::run_child(spec));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "null\n");
}

}  // namespace
}  // namespace tarn::git
