/*
 * Runs parse_git_config over a table of config texts. describe flattens each result into one
 * string, so a case fails on any difference in section, subsection, key, value, or the number and
 * order of variables. The rows cover how names change case, quoting, escapes, comments, line
 * continuation, and what survives when parsing stops at an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/git_config_text.h"

namespace tarn::files {
namespace {

// Writes each variable as section<subsection>.key=[value]; a variable with no value shows (none),
// which keeps a bare key apart from an empty value.
std::string describe(const std::vector<ConfigVariable>& vars) {
  std::string out;
  for (const auto& v : vars)
    out += v.section + (v.subsection.empty() ? "" : "<" + v.subsection + ">") + "." + v.key + "=" +
           (v.value ? "[" + *v.value + "]" : "(none)") + ";";
  return out;
}

TEST(GitConfigText, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Section and key come out lowercase, and so does an old-style dotted subsection, while a quoted
  // subsection keeps its case. Outside quotes, each whitespace character between words becomes one
  // space and trailing whitespace is dropped: "  z\t w " gives "  z  w". When an error stops
  // parsing, the variables read before it are kept.
  const std::vector<Case> cases = {
      {"plain", "[core]\n\texcludesFile = ~/.ignore\n", "core.excludesfile=[~/.ignore];"},
      {"case of section and key", "[Core]\nExcludesFILE=x\n", "core.excludesfile=[x];"},
      {"subsection keeps case", "[remote \"Origin\"]\nurl = u\n", "remote<Origin>.url=[u];"},
      {"old subsection form", "[branch.Main]\nremote = o\n", "branch<main>.remote=[o];"},
      {"quotes and inner spaces", "[a]\nk = \" x  y \"  z\t w \n", "a.k=[ x  y   z  w];"},
      {"escapes", "[a]\nk = a\\tb\\\\c\\\"d\n", "a.k=[a\tb\\c\"d];"},
      {"comments", "# top\n[a] ; note\nk = v # tail\nj = \"v # kept\"\n", "a.k=[v];a.j=[v # kept];"},
      {"continuation", "[a]\nk = one \\\n two\n", "a.k=[one  two];"},
      {"bare key", "[a]\nflag\n", "a.flag=(none);"},
      {"key on the header line", "[a] k = v\n", "a.k=[v];"},
      {"CR LF", "[a]\r\nk = v\r\n", "a.k=[v];"},
      {"empty value", "[a]\nk =\n", "a.k=[];"},
      {"bad escape stops reading", "[a]\nk = v\nj = \\q\nl = w\n", "a.k=[v];"},
      {"unclosed quote stops reading", "[a]\nk = \"v\nl = w\n", ""},
  };
  // Each case is parsed on its own, so a row that stops early cannot affect the rows after it.
  for (const auto& c : cases) EXPECT_EQ(describe(parse_git_config(c.text)), c.expected) << c.name;
}

}  // namespace
}  // namespace tarn::files
