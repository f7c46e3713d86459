/*
 * Table-driven tests of the git failure helpers. failure_kind sorts a git message into auth, sso,
 * rejected, behind, network or other. choose_link and link_candidates pick a URL to offer, and
 * remote_host and remote_transport read a remote URL. classify combines them into one record whose
 * JSON keeps a fixed key order. Each case carries a name that is printed when its expectation
 * fails.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "git/failure_classification.h"

namespace tarn::git {
namespace {

struct KindCase {
  const char* name;
  const char* message;
  const char* kind;
};

TEST(FailureClassification, KindFromThePhraseTablesInOrder) {
  const KindCase cases[] = {
      {"capitalised auth failure with quoted address", "remote: Invalid username or token.\nfatal: Authentication failed for 'https://example.com/o/r.git/'", "auth"},
      {"missing credential with prompts off", "fatal: could not read Username for 'https://example.com': terminal prompts disabled", "auth"},
      {"SSO wins over authentication", "remote: The 'acme' organization has enabled or enforced SAML SSO.\nfatal: Authentication failed", "sso"},
      {"sso between spaces", "please finish the SSO flow", "sso"},
      {"sso at a sentence end", "Re-authorize with SSO.", "sso"},
      {"sso inside a word is not sso", "fatal: Authentication failed (ssobar)", "auth"},
      {"remote rejected by protected branch", " ! [remote rejected] main -> main (protected branch hook declined)", "rejected"},
      {"remote rejected alone is not behind", " ! [remote rejected] main -> main (hook failed)", "rejected"},
      {"pre-receive hook", " ! [remote rejected] main -> main (pre-receive hook declined)", "rejected"},
      {"behind, fetch first", " ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs", "behind"},
      {"behind, non-fast-forward", "hint: Updates were rejected because a pushed branch tip is behind its remote (non-fast-forward)", "behind"},
      {"unable to access, unresolved host", "fatal: unable to access 'https://nowhere.invalid/': Could not resolve host: nowhere.invalid", "network"},
      {"unable to access, 403 is auth", "fatal: unable to access 'https://example.com/r.git/': The requested URL returned error: 403", "auth"},
      {"connection refused", "fatal: unable to access 'http://127.0.0.1:9/x.git/': Failed to connect to 127.0.0.1 port 9: Connection refused", "network"},
      {"repository not found", "remote: Repository not found.", "auth"},
      {"ssh key refused", "git@example.com: Permission denied (publickey).", "auth"},
      {"Unicode capitals are lowered too", "FATAL: AUTHENTICATION FAILED", "auth"},
      {"Kelvin sign lowers to k", "Permission denied (PUBLIC\u212AEY)", "auth"},
      {"nothing known", "fatal: not a git repository", "other"},
      {"empty", "", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_kind(c.message), c.kind) << c.name;
}

struct LinkCase {
  const char* name;
  const char* message;
  std::optional<std::string> url;
};

TEST(FailureClassification, LinkChoice) {
  const LinkCase cases[] = {
      {"sign-in link after a documentation link",
       "remote: Resource protected by organization SAML enforcement. See https://docs.github.com/articles/about-identity-management "
       "and visit https://github.com/orgs/acme/sso?authorization_request=AB12 to authorize.",
       "https://github.com/orgs/acme/sso?authorization_request=AB12"},
      {"trailing bracket and full stop removed", "see https://example.com/page).", "https://example.com/page"},
      {"nothing left after the scheme", "go to https://).", std::nullopt},
      {"http links are never candidates", "visit http://example.com/login now", std::nullopt},
      {"a quoted address is not a word starting with the scheme", "fatal: Authentication failed for 'https://example.com/r.git/'", std::nullopt},
      {"two help pages: the first", "see https://docs.github.com/a and https://docs.github.com/b", "https://docs.github.com/a"},
      {"a plain page beats a help page", "see https://example.com/help/x then https://example.com/page", "https://example.com/page"},
      {"sign-in marks are tried on each candidate in turn", "https://a.example/x https://b.example/device", "https://b.example/device"},
      {"marks ignore case", "open https://a.example/y or HTTPS://no then https://a.example/LOGIN", "https://a.example/LOGIN"},
      {"split at Unicode white space", "link:\u00a0https://example.com/a\u2003next", "https://example.com/a"},
      {"no candidates", "fatal: nothing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_link(c.message), c.url) << c.name;
}

TEST(FailureClassification, CandidateLengthBounds) {
  EXPECT_EQ(link_candidates("https://a https://"), std::vector<std::string>{"https://a"});
  // Eight bytes of scheme plus 2039 letters make 2047 bytes, the longest accepted; one more byte
  // leaves no candidate.
  const std::string long_link = "https://" + std::string(2039, 'a');  // 2047 bytes
  EXPECT_EQ(link_candidates(long_link).size(), 1u);
  EXPECT_TRUE(link_candidates(long_link + "a").empty());
}

struct RemoteCase {
  const char* name;
  const char* url;
  std::optional<std::string> host;
  std::optional<std::string> transport;
};

TEST(FailureClassification, HostAndTransportOfRemoteUrls) {
  // http URLs still report the https transport. A Windows drive path looks like scp syntax and
  // yields host C with no transport. A space in the host drops the host but not the transport.
  const RemoteCase cases[] = {
      {"web", "https://example.com/o/r.git", "example.com", "https"},
      {"web with user and port", "https://ana@example.com:8443/o/r.git", "example.com", "https"},
      {"plain http", "HTTP://127.0.0.1:8080/r.git", "127.0.0.1", "https"},
      {"scp-like", "git@example.com:o/r.git", "example.com", "ssh"},
      {"ssh scheme", "ssh://git@example.com:2222/o/r.git", "example.com", "ssh"},
      {"windows path", "C:\\repos\\shared.git", "C", std::nullopt},
      {"file scheme", "file:///srv/r.git", std::nullopt, std::nullopt},
      {"local path", "/srv/git/r.git", std::nullopt, std::nullopt},
      {"space inside", "https://exa mple.com/r", std::nullopt, "https"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(remote_host(c.url), c.host) << c.name;
    EXPECT_EQ(remote_transport(c.url), c.transport) << c.name;
  }
}

TEST(FailureClassification, WholeRecordKeepsTheMessageAndKeyOrder) {
  const std::string message = "fatal: Authentication failed for 'https://example.com/r.git/'";
  // The remote URL ends in a newline and carries a user, yet the host comes out as example.com;
  // url is null because the quoted address is not a link candidate.
  auto failure = classify(message, "origin", "https://ana@example.com/r.git\n");
  EXPECT_EQ(failure.to_json().dump(),
            R"({"kind":"auth","message":"fatal: Authentication failed for 'https://example.com/r.git/'","url":null,)"
            R"("host":"example.com","remote":"origin","transport":"https"})");
  // No remote: the kind is still found; host and transport stay empty even with a URL.
  auto alone = classify("fatal: unable to access: Could not resolve host: x", std::nullopt, "https://x/r.git");
  EXPECT_EQ(alone.kind, "network");
  EXPECT_FALSE(alone.remote || alone.host || alone.transport);
  // A remote whose URL could not be read keeps its name only.
  auto unnamed = classify("oops", "upstream", std::nullopt);
  EXPECT_EQ(unnamed.remote, "upstream");
  EXPECT_FALSE(unnamed.host || unnamed.transport);
  // plain_failure makes an other-kind record with every field but the message null.
  EXPECT_EQ(plain_failure("This repository has no remote.").to_json().dump(),
            R"({"kind":"other","message":"This repository has no remote.","url":null,"host":null,"remote":null,"transport":null})");
}

}  // namespace
}  // namespace tarn::git
