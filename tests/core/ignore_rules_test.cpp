/*
 * Tests the ignore matcher against gitignore pattern rules. Each PatternTable row builds an
 * IgnoreList with a base folder, loads pattern text with add_ignore_patterns, and checks the
 * three-way verdict match_ignore_list gives for one path, where the dir flag says whether that
 * path is a folder. IgnoreStack combines lists from several folders, with deeper lists decided
 * first. glob_matches is also tested on its own against raw pattern and text pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ignore_rules.h"

namespace tarn::files {
namespace {

constexpr auto X = IgnoreVerdict::excluded;
constexpr auto I = IgnoreVerdict::included;
constexpr auto U = IgnoreVerdict::unmatched;

struct Case {
  const char* name;
  std::string patterns;  // the ignore file's text
  std::string path;      // relative to the repository
  bool dir;
  IgnoreVerdict expected;
  // A non-empty base such as "sub/" puts the ignore file in that folder. Anchored and
  // slash-containing patterns then count from there, while the path is still given from the
  // repository root.
  std::string base = "";  // folder of the ignore file
};

// The pattern rules of gitignore(5), one named case each.
TEST(IgnoreRules, PatternTable) {
  // Verdicts come from the last matching line, so a later pattern overrides an earlier negation. A
  // folder-only negation such as "!build/" re-includes the folder but leaves a file named build
  // excluded.
  const std::vector<Case> cases = {
      {"no slash matches at any depth", "hello.*", "a/b/hello.c", false, X},
      {"no slash needs the whole name", "hello.*", "hello", false, U},
      {"trailing slash matches a folder", "foo/", "a/foo", true, X},
      {"trailing slash skips a file", "foo/", "a/foo", false, U},
      {"middle slash anchors", "doc/frotz/", "a/doc/frotz", true, U},
      {"middle slash from the top", "doc/frotz", "doc/frotz", false, X},
      {"leading slash anchors", "/bar", "a/bar", false, U},
      {"leading slash at the top", "/bar", "bar", false, X},
      {"star stays in its component", "foo/*", "foo/bar/hello.c", false, U},
      {"star matches a folder in it", "foo/*", "foo/bar", true, X},
      {"star between components", "x/*/z", "x/y/w/z", false, U},
      {"star component", "x/*/z", "x/y/z", false, X},
      {"leading double star, top", "**/foo", "foo", false, X},
      {"leading double star, deep", "**/foo/bar", "a/b/foo/bar", false, X},
      {"trailing double star inside", "abc/**", "abc/x/y", false, X},
      {"trailing double star not the folder", "abc/**", "abc", true, U},
      {"middle double star, zero folders", "a/**/b", "a/b", false, X},
      {"middle double star, several", "a/**/b", "a/x/y/b", false, X},
      {"other double stars are one star", "x/a**b", "x/a/b", false, U},
      {"other double stars within a name", "x/a**b", "x/aqqb", false, X},
      {"glob-free head then double star", "x/a**", "x/ab/c", false, X},
      {"question mark", "?.txt", "a.txt", false, X},
      {"question mark is one character", "?.txt", "ab.txt", false, U},
      {"question mark never a slash", "x/a?b", "x/a/b", false, U},
      {"class", "*.[oa]", "lib.a", false, X},
      {"class miss", "*.[oa]", "lib.c", false, U},
      {"negated class with !", "[!a]*", "abc", false, U},
      {"negated class with ^", "[^a]*", "bcd", false, X},
      {"range", "[a-c]x", "bx", false, X},
      {"named class", "[[:digit:]]x", "7x", false, X},
      {"bracket first in class", "[]]x", "]x", false, X},
      {"escape in class", "[\\]]x", "]x", false, X},
      {"unknown class name matches nothing", "[[:nope:]]", "a", false, U},
      {"unterminated class matches nothing", "[ab", "[ab", false, U},
      {"negation re-includes", "*.log\n!important.log", "important.log", false, I},
      {"last matching line wins", "!a.log\n*.log", "a.log", false, X},
      {"negated folder pattern", "build\n!build/", "build", true, I},
      {"negated folder pattern skips files", "build\n!build/", "build", false, X},
      {"comment", "#file", "#file", false, U},
      {"escaped hash", "\\#file", "#file", false, X},
      {"escaped exclamation", "\\!important", "!important", false, X},
      {"trailing spaces dropped", "foo   ", "foo", false, X},
      {"escaped trailing space kept", "foo\\ ", "foo ", false, X},
      {"escaped trailing space needed", "foo\\ ", "foo", false, U},
      {"escaped glob character", "a\\*b", "a*b", false, X},
      {"escaped glob is literal", "a\\*b", "axb", false, U},
      {"trailing backslash matches nothing", "foo\\", "foo", false, U},
      {"CR LF line ends", "foo\r\nbar\r\n", "bar", false, X},
      {"byte-order mark", "\xEF\xBB\xBF" "foo", "foo", false, X},
      {"star matches folders too", "*.txt", "x.txt", true, X},
      {"case matters", "*.TXT", "a.txt", false, U},
      {"subfolder file: anchored", "/a", "sub/a", false, X, "sub/"},
      {"subfolder file: anchored not deeper", "/a", "sub/x/a", false, U, "sub/"},
      {"subfolder file: middle slash", "a/b", "sub/a/b", false, X, "sub/"},
      {"subfolder file: name anywhere below", "b", "sub/x/b", false, X, "sub/"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh list, so patterns from one row never carry over into another.
    IgnoreList list{c.base, {}};
    add_ignore_patterns(c.patterns, list);
    EXPECT_EQ(match_ignore_list(list, c.path, c.dir), c.expected) << c.name;
  }
}

// top excludes *.log and re-includes keep.txt, while sub does the reverse for important.log and
// keep.txt. For sub/a.log, sub has no matching line, so the decision falls to top's *.log. For
// sub/important.log and sub/keep.txt, sub's verdict wins over top's. sub/other matches nothing in
// either list and stays not excluded.
TEST(IgnoreRules, DeeperListsDecideFirst) {
  IgnoreStack stack;
  IgnoreList top{"", {}}, sub{"sub/", {}};
  add_ignore_patterns("*.log\n!keep.txt\n", top);
  add_ignore_patterns("!important.log\nkeep.txt\n", sub);
  stack.push(top);
  // sub is pushed after top; it must go on last because the deepest list is asked first.
  stack.push(sub);
  EXPECT_TRUE(stack.excluded("sub/a.log", false));
  EXPECT_FALSE(stack.excluded("sub/important.log", false));
  EXPECT_TRUE(stack.excluded("sub/keep.txt", false));
  EXPECT_FALSE(stack.excluded("sub/other", false));
}

TEST(IgnoreRules, GlobMatching) {
  struct G {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A lone "*" never crosses a slash, while "**" does. "[!]" has no closing bracket after its
  // negation, so it matches nothing. Even a punctuation class does not match "/".
  const std::vector<G> cases = {
      {"**", "a/b/c", true},        {"*", "a/b", false},          {"a/**", "a/", true},
      {"**/b", "a/x/b", true},      {"a/**/", "a/x/", true},      {"*a*b*", "xaybz", true},
      {"*a*b*", "xbya", false},     {"[a-]", "-", true},          {"[!]", "x", false},
      {"[[:alpha:][:digit:]]", "5", true}, {"[[:punct:]]", "/", false}, {"\\a", "a", true},
  };
  for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace tarn::files
