/*
 * Tests signing in over HTTP. store_credential hands a username and token to the Git credential
 * helper configured for the repository, and fetch, push and check_remote_access then authenticate
 * with it against a local authenticating HTTP server. Each test points HOME at its own temporary
 * folder, so Git's `store` helper writes .git-credentials there and the file can be compared
 * exactly. Some calls go through the built binary via tarn_call to check its printed JSON and exit
 * code. Others call the functions directly and wrap the result with answer. The refusal cases show
 * which inputs are stopped before anything reaches the helper.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bridge/answer.h"
#include "git/credentials.h"
#include "git/remote_ops.h"
#include "platform/child_process.h"
#include "support/git_http_server.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::GitHttpServer;
using test::TestRepo;

constexpr const char* kUser = "ana";
constexpr const char* kToken = "tok-3f9a1c";

// Each test gets a HOME of its own, so Git's `store` helper starts from an empty file there.
class Credentials : public testing::Test {
 protected:
  void SetUp() override {
    // The previous HOME is copied into a string so TearDown can restore it after setenv replaces
    // it.
    saved_home_ = std::getenv("HOME");
    setenv("HOME", home_.path().c_str(), 1);
  }
  void TearDown() override { setenv("HOME", saved_home_.c_str(), 1); }
  std::string stored() const { return test::read_file(home_ / ".git-credentials"); }
  bool nothing_stored() const { return !std::filesystem::exists(home_ / ".git-credentials"); }

 private:
  // Each fixture instance gets a fresh folder of its own.
  test::TempFolder home_{"home"};
  std::string saved_home_;
};

// The line Git's store helper writes: the host is URL-encoded, so the port's colon is %3a.
std::string store_line(int port) {
  return "http://ana:" + std::string(kToken) + "@127.0.0.1%3a" + std::to_string(port) + "\n";
}

// Runs the built binary as an outside caller would, with the command and its JSON arguments as
// text. std::get assumes the child ran and exited.
platform::ChildExit tarn_call(const std::string& command, const nlohmann::json& args) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", command, args.dump()};
  return std::get<platform::ChildExit>(platform::run_child(spec));
}

// A bare repository with one commit behind the authenticating HTTP server, and a working
// repository whose origin is that server.
struct HttpRemote {
  TestRepo bare{true};
  TestRepo seed;
  TestRepo work;
  // Members are initialised in declaration order, so bare's path exists before the server is built
  // on it.
  GitHttpServer server{bare.path(), kUser, kToken};
  HttpRemote() {
    seed.write("a.txt", "one\n");
    seed.commit_all("first");
    // The seed pushes straight to the bare folder by path, not through the server, so it needs no
    // credential.
    seed.git({"push", "-q", bare.path(), "main"});
    work.git({"remote", "add", "origin", server.url()});
  }
};

TEST_F(Credentials, SignInThroughTheStoreHelperOverHttp) {
  HttpRemote r;
  // Without a credential Git cannot ask anyone, and says so.
  auto fetched = answer(fetch(r.work.path()));
  ASSERT_FALSE(fetched.ok);
  // An auth failure is a JSON object naming the host, the transport and the remote. The transport
  // is expected as "https" even though this remote's URL is http.
  EXPECT_EQ(fetched.value["kind"], "auth") << fetched.value.dump();
  EXPECT_EQ(fetched.value["host"], "127.0.0.1");
  EXPECT_EQ(fetched.value["transport"], "https");
  EXPECT_EQ(fetched.value["remote"], "origin");
  auto access = answer(check_remote_access(r.work.path()));
  ASSERT_FALSE(access.ok);
  EXPECT_EQ(access.value["kind"], "auth");

  // Git's own `store` helper keeps it in the test's HOME. A pasted token's line break and
  // spaces around the username are trimmed.
  r.work.git({"config", "credential.helper", "store"});
  // The padded username and the token's trailing line break check that both are trimmed before
  // storing.
  auto saved = tarn_call("store_credential", {{"path", r.work.path()}, {"username", "  ana "}, {"secret", std::string(kToken) + "\n"}});
  EXPECT_EQ(saved.code, 0) << saved.out;
  // The binary prints null and writes nothing to stderr, so the token never shows up in its
  // output.
  EXPECT_EQ(saved.out, "null\n");
  EXPECT_EQ(saved.err, "") << "nothing is logged";
  EXPECT_EQ(stored(), store_line(r.server.port()));

  EXPECT_TRUE(answer(check_remote_access(r.work.path())).ok);
  fetched = answer(fetch(r.work.path()));
  EXPECT_TRUE(fetched.ok) << fetched.value.dump();
  // main is created from the fetched origin/main, so the new commit sits on top of the bare
  // repository's commit and the push fast-forwards.
  r.work.git({"checkout", "-q", "-b", "main", "origin/main"});
  r.work.write("b.txt", "two\n");
  const auto tip = r.work.commit_all("second");
  auto pushed = answer(push(r.work.path()));
  EXPECT_TRUE(pushed.ok) << pushed.value.dump();
  // The bare repository's main now names the pushed commit.
  EXPECT_EQ(r.bare.git({"rev-parse", "main"}), tip + "\n");
}

TEST_F(Credentials, RefusedCredentialLeavesAccessFailingAsAuth) {
  HttpRemote r;
  r.work.git({"config", "credential.helper", "store"});
  // A wrong token is stored without complaint. Only the access check finds it refused, and reports
  // it as kind auth.
  ASSERT_TRUE(answer(store_credential(r.work.path(), kUser, "wrong-token")).ok);
  auto access = answer(check_remote_access(r.work.path()));
  ASSERT_FALSE(access.ok);
  EXPECT_EQ(access.value["kind"], "auth") << access.value.dump();
}

TEST_F(Credentials, HostLineKeepsThePortAndDropsTheUserName) {
  HttpRemote r;
  // The URL carries a different user name. The stored line drops it and uses the given username,
  // with the host and port.
  r.work.git({"remote", "set-url", "origin", "http://bob@127.0.0.1:" + std::to_string(r.server.port()) + "/repo.git"});
  r.work.git({"config", "credential.helper", "store"});
  ASSERT_TRUE(answer(store_credential(r.work.path(), kUser, kToken)).ok);
  EXPECT_EQ(stored(), store_line(r.server.port()));
}

TEST_F(Credentials, Refusals) {
  struct Case {
    const char* name;
    std::optional<std::string> remote_url;  // none: no remote at all
    bool helper;
    std::string username, secret;
    std::string message;
  };
  const std::string https = "https://example.com/o/r.git";
  const std::string ssh_message = "This remote uses SSH, which signs in with keys rather than a password.";
  // Blank fields after trimming, CR, LF or NUL inside a field, a missing remote, scp-like and
  // local-path remotes, a URL with no host, and a missing helper are each refused with their own
  // message.
  const Case cases[] = {
      {"blank username", https, true, "   ", kToken, "Enter both your username and your password or token."},
      {"blank secret", https, true, kUser, " \n", "Enter both your username and your password or token."},
      {"line break inside the token", https, true, kUser, "tok\nhost=evil", "The username or token contains characters Git can't store."},
      {"carriage return in the username", https, true, "a\rb", kToken, "The username or token contains characters Git can't store."},
      {"NUL in the token", https, true, kUser, std::string("to\0k", 4), "The username or token contains characters Git can't store."},
      {"no remote", std::nullopt, true, kUser, kToken, "This repository has no remote."},
      {"scp-like SSH remote", "git@example.com:o/r.git", true, kUser, kToken, ssh_message},
      {"local folder remote", "/srv/git/r.git", true, kUser, kToken, ssh_message},
      {"nothing after the scheme", "https:///o/r.git", true, kUser, kToken, "Couldn't read the remote's address."},
      {"no helper configured", https, false, kUser, kToken,
       "Git has no credential helper set up on this computer, so there's nowhere safe to keep the token. Install Git "
       "Credential Manager (it comes with Git for Windows) and try again."},
  };
  // Every case gets a fresh repository, but HOME stays the same across cases, so the check after
  // the loop covers all of them.
  for (const auto& c : cases) {
    TestRepo repo;
    if (c.remote_url) repo.git({"remote", "add", "origin", *c.remote_url});
    if (c.helper) repo.git({"config", "credential.helper", "store"});
    auto out = answer(store_credential(repo.path(), c.username, c.secret));
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_EQ(out.value, c.message) << c.name;
  }
  EXPECT_TRUE(nothing_stored()) << "nothing reached the helper";
}

TEST_F(Credentials, AccessCheckWithoutRemoteIsAPlainFailure) {
  TestRepo repo;
  auto out = tarn_call("check_remote_access", {{"path", repo.path()}});
  // Through the binary, the failure exits with 1 and prints the JSON object with kind "other" and
  // null url, host, remote and transport.
  EXPECT_EQ(out.code, 1);
  EXPECT_EQ(out.out, R"({"kind":"other","message":"This repository has no remote.","url":null,"host":null,)"
                     R"("remote":null,"transport":null})"
                     "\n");
}

}  // namespace
}  // namespace tarn::git
