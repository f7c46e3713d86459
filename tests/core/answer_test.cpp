/*
 * Checks how answer, answer_json_text and answer_long_text turn a Result or Done into the Outcome
 * the page receives, comparing each case with the text page_text builds: `ok ` or `error `
 * followed by the Outcome's dump. The first test covers values and the second covers rejections,
 * each as a table of named cases run in one loop.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/answer.h"
#include "git/failure_classification.h"
#include "git/repository.h"
#include "git/status.h"

namespace tarn {
namespace {

// The answer as the page receives it: `ok value` or `error value`.
std::string page_text(const Outcome& outcome) { return (outcome.ok ? "ok " : "error ") + outcome.dump(); }

TEST(Answer, ValuesTakeTheFormThePageReads) {
  // A staged rename, whose list writer must name the old path `oldPath`.
  git::StatusEntry renamed{"b.txt", "a.txt", "renamed", true};
  struct Case {
    const char* name;
    Outcome outcome;
    const char* text;
  };
  const Case cases[] = {
      {"nothing", answer(done()), "ok null"},
      {"no optional value", answer(Result<std::optional<std::string>>::success(std::nullopt)), "ok null"},
      {"an optional value", answer(Result<std::optional<std::string>>::success("x")), R"(ok "x")"},
      {"a plain value", answer(true), "ok true"},
      {"a record, keys in order", answer(Result<git::RepoInfo>::success({"/src/app", "app", std::nullopt})),
       R"(ok {"path":"/src/app","name":"app","head":null})"},
      {"a list with its own writer", answer(Result<std::vector<git::StatusEntry>>::success({renamed})),
       R"(ok [{"path":"b.txt","oldPath":"a.txt","status":"renamed","staged":true}])"},
      {"a shaped value", answer(Result<int>::success(2), [](int n) { return std::to_string(n) + " files"; }),
       R"(ok "2 files")"},
      {"JSON text as it is", answer_json_text(Result<std::string>::success("[1, 2]")), "ok [1, 2]"},
      {"long text as a string", answer_long_text(Result<std::string>::success("a\n\"b\"\t")), R"(ok "a\n\"b\"\t")"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_text(c.outcome), c.text) << c.name;
  // Besides its text, the JSON-text answer must also carry its json_text flag.
  EXPECT_TRUE(answer_json_text(Result<std::string>::success("[]")).json_text) << "written once, never parsed";
}

TEST(Answer, RejectionsAreTheSentenceOrTheGitFailureObject) {
  // A failure classified from Git's could-not-resolve-host line together with a remote and a URL,
  // which the table expects as a network failure for host `host` over https.
  auto failure = git::classify("fatal: unable to access 'https://host/r.git/': Could not resolve host: host",
                               "origin", "https://host/r.git");
  struct Case {
    const char* name;
    Outcome outcome;
    const char* text;
  };
  const Case cases[] = {
      {"a sentence", answer(Done::failure("Choose a folder.")), R"(error "Choose a folder.")"},
      {"a sentence instead of a value", answer(Result<std::string>::failure("No \"x\".")), R"(error "No \"x\".")"},
      {"a Git failure", answer(Done::failure(failure)),
       R"(error {"kind":"network","message":"fatal: unable to access 'https://host/r.git/': Could not resolve host: host",)"
       R"("url":null,"host":"host","remote":"origin","transport":"https"})"},
      {"before a shape", answer(Result<int>::failure("gone"), [](int) { return "never"; }), R"(error "gone")"},
      {"before JSON text", answer_json_text(Result<std::string>::failure("no log")), R"(error "no log")"},
      {"before long text", answer_long_text(Result<std::string>::failure("no diff")), R"(error "no diff")"},
  };
  // A rejection becomes a JSON string unless it holds a Git failure, which dumps as the classified
  // object. A shaping function given with a failure is never called, so its result never appears.
  for (const auto& c : cases) EXPECT_EQ(page_text(c.outcome), c.text) << c.name;
  // Domain code that reads a rejection as text sees a Git failure's message.
  EXPECT_EQ(Done::failure(failure).error(), failure.message);
  // A success has no rejection text, so error() gives the empty string.
  EXPECT_EQ(done().error(), "");
}

}  // namespace
}  // namespace tarn
