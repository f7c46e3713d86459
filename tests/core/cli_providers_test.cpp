/*
 * Tests complete_with_tool, tool_version and the dispatcher commands against shell scripts
 * installed under the tool names in a temporary bin folder. Each script logs its arguments,
 * standard input, PATH and working folder under a run number, so a test can read back exactly what
 * the provider code passed on each run. The cases cover the argument lists of the standard and
 * low-effort paths, the retry without low-effort options when the tool rejects an option, the
 * codex answer file, the error texts for missing or failing tools, and how the child's PATH is
 * assembled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "ai/cli_providers.h"
#include "bridge/dispatcher.h"
#include "platform/machine.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace tarn::ai {
namespace {

using test::TempFolder;

// Fake `claude` and `codex` executables in a folder of their own. Each run records its
// arguments, standard input, PATH and working folder under calls/<n>, then runs `body`.
class FakeTools {
 public:
  // calls/ must exist before the first run, because the script writes its count and logs there
  // without creating the folder.
  FakeTools() { std::filesystem::create_directories(folder_ / "calls"); }

  // The script adds one to calls/count, treating a missing file as 0. It writes each argument
  // followed by a NUL, so an empty argument such as the value after --tools survives, and it reads
  // standard input to the end before running body. Installing again replaces the script but leaves
  // the count running, and chmod 0755 lets the search by PATH find it.
  void install(const std::string& name, const std::string& body) const {
    const std::string path = bin() + "/" + name;
    test::write_file(path, "#!/bin/sh\n"
                           "d='" + folder_ / "calls" + "'\n"
                           "n=$(( $(cat \"$d/count\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$d/count\"\n"
                           "printf '%s\\0' \"$@\" > \"$d/$n.args\"\n"
                           "cat > \"$d/$n.in\"\n"
                           "printf '%s' \"$PATH\" > \"$d/$n.path\"\n"
                           "pwd > \"$d/$n.cwd\"\n" +
                               body + "\n");
    ::chmod(path.c_str(), 0755);
  }

  std::string bin() const { return folder_ / "bin"; }
  const std::string& folder() const { return folder_.path(); }

  // With no count file yet, the read gives an empty string, which means no script has run.
  int runs() const {
    auto count = test::read_file(folder_ / "calls/count");
    return count.empty() ? 0 : std::stoi(count);
  }
  // Every argument ends in a NUL, so each find yields one argument. For example "-p\0\0x\0" gives
  // {"-p", "", "x"}, and an empty log gives no arguments.
  std::vector<std::string> args(int run) const {
    const std::string raw = test::read_file(folder_ / ("calls/" + std::to_string(run) + ".args"));
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1)
      out.push_back(raw.substr(start, end - start));
    return out;
  }
  std::string input(int run) const { return test::read_file(folder_ / ("calls/" + std::to_string(run) + ".in")); }
  std::string path(int run) const { return test::read_file(folder_ / ("calls/" + std::to_string(run) + ".path")); }
  std::string cwd(int run) const { return test::read_file(folder_ / ("calls/" + std::to_string(run) + ".cwd")); }

  // This machine, with the fake tools' folder as the inherited PATH in front of the system's.
  platform::MachineView machine() const {
    auto view = platform::system_machine_view();
    // PATH is replaced, not extended, so the only tools found are the ones installed here and
    // those in /usr/bin and /bin, which supply sh, cat and printf to the scripts.
    view.environment["PATH"] = bin() + ":/usr/bin:/bin";
    return view;
  }

 private:
  TempFolder folder_{"tools"};
};

// The conversation defaults to a single user message, "Write it", and the third config field is
// left empty.
CompletionRequest request(const std::string& provider, const std::string& model, std::optional<std::string> effort,
                          std::vector<ChatMessage> messages = {{"user", "Write it"}}) {
  CompletionRequest r;
  r.config = {provider, model, ""};
  r.system = "You write commit messages.";
  r.messages = std::move(messages);
  r.effort = std::move(effort);
  return r;
}

using Args = std::vector<std::string>;

TEST(CliProviders, FlatteningAndLabels) {
  // A lone user message follows the system text after one blank line, with no labels and no
  // closing instruction.
  EXPECT_EQ(flatten_conversation("S", {{"user", "only"}}), "S\n\nonly");
  EXPECT_EQ(flatten_conversation("S", {{"user", "a"}, {"assistant", "b"}, {"user", "c"}}),
            "S\n\nConversation so far:\n\nUser: a\n\nAssistant: b\n\nUser: c\n\n"
            "Reply as the assistant to the user's last message.");
  // Only the exact role "assistant" gets the Assistant label, so "system" and "Assistant" are both
  // labelled User; an empty system text still leaves the leading blank line.
  EXPECT_EQ(flatten_conversation("", {{"system", "x"}, {"Assistant", "y"}}),
            "\n\nConversation so far:\n\nUser: x\n\nUser: y\n\nReply as the assistant to the user's last message.");
  // Pins the instruction at 100 characters, so any change to its text fails here.
  EXPECT_EQ(std::string(kFormatInstruction).size(), 100u);
}

TEST(CliProviders, ModelNames) {
  struct Case {
    std::string model;
    bool valid;
  };
  // The empty name and one built from letters, digits, '.', ':', '/', '_' and '-' pass. A space, a
  // double quote, a non-ASCII letter and ';' are each refused.
  for (const auto& c : std::vector<Case>{{"sonnet", true},
                                         {"", true},
                                         {"gpt-5.1-codex:latest/x_y", true},
                                         {"claude sonnet", false},
                                         {"son\"net", false},
                                         {"modèle", false},
                                         {"a;rm", false}}) {
    auto refused = check_model_name(c.model);
    EXPECT_EQ(!refused.has_value(), c.valid) << c.model;
    if (refused) EXPECT_EQ(*refused, "\"" + c.model + "\" is not a valid model name.");
  }
  // Refused before any process starts.
  FakeTools tools;
  tools.install("claude", "echo hi");
  // The model is trimmed before the check, so the message quotes "my model" without its outer
  // spaces. runs() stays 0 because the refusal comes before any child starts.
  EXPECT_EQ(complete_with_tool(request("claude-code", " my model ", "low"), tools.machine()).error(),
            "\"my model\" is not a valid model name.");
  EXPECT_EQ(tools.runs(), 0);
}

TEST(CliProviders, ClaudeStandardPath) {
  FakeTools tools;
  // Two leading spaces and trailing blank lines in the output are trimmed away from the answer.
  tools.install("claude", "printf '  The answer\\n\\n'");
  TempFolder repo("repo");
  auto r = request("claude-code", " sonnet ", std::nullopt, {{"user", "a"}, {"assistant", "b"}, {"user", "c"}});
  r.cwd = repo.path();
  auto answer = complete_with_tool(r, tools.machine());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "The answer");
  ASSERT_EQ(tools.runs(), 1);
  // Without an effort, the model goes on the command line trimmed, and the system text and every
  // message travel flattened on standard input with the format instruction appended.
  EXPECT_EQ(tools.args(1), (Args{"-p", "--output-format", "text", "--model", "sonnet"}));
  EXPECT_EQ(tools.input(1), flatten_conversation(r.system, r.messages) + kFormatInstruction);
  // The child runs in r.cwd, and pwd ends its line with a newline.
  EXPECT_EQ(tools.cwd(1), repo.path() + "\n");
}

TEST(CliProviders, ClaudeLowEffortPath) {
  FakeTools tools;
  tools.install("claude", "echo quick");
  auto r = request("claude-code", "", "low");
  auto answer = complete_with_tool(r, tools.machine());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "quick");
  ASSERT_EQ(tools.runs(), 1);
  // The low-effort path passes the system text as an argument, empties --tools and adds the
  // effort. With the model left empty, no --model pair appears.
  EXPECT_EQ(tools.args(1), (Args{"-p", "--output-format", "text", "--system-prompt", r.system, "--tools", "",
                                 "--strict-mcp-config", "--no-session-persistence", "--effort", "low"}));
  EXPECT_EQ(tools.input(1), "Write it");  // no system prompt, no leading blank lines, no instruction
}

TEST(CliProviders, ClaudeLowEffortFallsBackOnlyForUnknownOptions) {
  struct Case {
    const char* name;
    std::string failure;  // what the tool does when it sees --tools
    int expected_runs;
    std::optional<std::string> answer;
    std::string error;
  };
  // Each script fails only when --tools is among its arguments. The three texts mentioning an
  // unknown option, an unexpected argument or an unrecognized flag trigger a second run, even when
  // the text is printed on standard output. "Not logged in" is reported after a single run.
  const std::vector<Case> cases = {
      {"unknown option", "echo \"error: Unknown option '--tools'\" >&2; exit 1", 2, "standard", ""},
      {"unexpected argument", "echo \"error: unexpected argument '--effort' found\" >&2; exit 2", 2, "standard", ""},
      {"unrecognized", "echo 'Unrecognized flag' ; exit 1", 2, "standard", ""},
      {"other failure", "echo 'Not logged in' >&2; exit 1", 1, std::nullopt, "Claude Code failed: Not logged in"},
  };
  for (const auto& c : cases) {
    FakeTools tools;
    // $* is padded with spaces on both sides, so the pattern matches --tools only as a whole
    // argument.
    tools.install("claude", "case \" $* \" in *' --tools '*) " + c.failure + ";; esac\necho standard");
    auto answer = complete_with_tool(request("claude-code", "opus", "low"), tools.machine());
    EXPECT_EQ(tools.runs(), c.expected_runs) << c.name;
    if (c.answer) {
      ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
      EXPECT_EQ(*answer, *c.answer) << c.name;
      // The retry uses the standard path: the model as --model, and the flattened conversation
      // plus the format instruction on standard input.
      EXPECT_EQ(tools.args(2), (Args{"-p", "--output-format", "text", "--model", "opus"})) << c.name;
      EXPECT_EQ(tools.input(2), flatten_conversation("You write commit messages.", {{"user", "Write it"}}) +
                                    kFormatInstruction)
          << c.name;
    } else {
      EXPECT_EQ(answer.error(), c.error) << c.name;
    }
  }
}

// Writes its first argument after --output-last-message into the answer file.
const char* kCodexWritesAnswer =
    "prev=''; for a in \"$@\"; do [ \"$prev\" = --output-last-message ] && out=\"$a\"; prev=\"$a\"; done\n"
    "printf '  from the file \\n' > \"$out\"; echo 'log line'";

// The codex provider names an answer file with --output-last-message and takes the answer from
// that file, trimmed, while the "log line" on standard output is ignored.
TEST(CliProviders, CodexReadsAndRemovesTheAnswerFile) {
  FakeTools tools;
  tools.install("codex", kCodexWritesAnswer);
  auto r = request("codex", "gpt-5", std::nullopt);
  auto answer = complete_with_tool(r, tools.machine());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "from the file");
  ASSERT_EQ(tools.runs(), 1);
  auto args = tools.args(1);
  ASSERT_EQ(args.size(), 9u);
  const std::string file = args[5];
  EXPECT_EQ(args, (Args{"exec", "--skip-git-repo-check", "--sandbox", "read-only", "--output-last-message", file,
                        "--model", "gpt-5", "-"}));
  const std::string name = std::filesystem::path(file).filename().string();
  // The file name is "tarn-codex-" followed by digits and ".txt". find_first_not_of landing on the
  // ".txt" suffix shows that every character between the prefix and the suffix is a digit.
  EXPECT_EQ(name.substr(0, 11), "tarn-codex-");
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(name.find_first_not_of("0123456789", 11), name.size() - 4);
  // The answer file is deleted once it has been read.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(tools.input(1), flatten_conversation(r.system, r.messages) + kFormatInstruction);
}

TEST(CliProviders, CodexLowEffortAndItsFallback) {
  {
    FakeTools tools;
    tools.install("codex", kCodexWritesAnswer);
    ASSERT_TRUE(complete_with_tool(request("codex", "", "low"), tools.machine()).ok());
    auto args = tools.args(1);
    // The empty model adds no --model pair, so after the six leading arguments come only the
    // effort setting and "-".
    EXPECT_EQ(Args(args.begin() + 6, args.end()), (Args{"-c", "model_reasoning_effort=\"low\"", "-"}));
  }
  {
    FakeTools tools;
    tools.install("codex", std::string("case \" $* \" in *' -c '*) echo \"error: unexpected argument '-c' found\" >&2; "
                                       "exit 2;; esac\n") +
                               kCodexWritesAnswer);
    auto answer = complete_with_tool(request("codex", "", "low"), tools.machine());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, "from the file");
    ASSERT_EQ(tools.runs(), 2);
    auto args = tools.args(2);
    // The retry drops the -c pair and still takes its answer from the file.
    EXPECT_EQ(Args(args.begin() + 6, args.end()), Args{"-"});
  }
}

// When the script writes no answer file, the trimmed standard output becomes the answer.
TEST(CliProviders, CodexWithoutAnswerFileUsesStandardOutput) {
  FakeTools tools;
  tools.install("codex", "printf '\\n  printed answer  \\n'");
  auto answer = complete_with_tool(request("codex", "", std::nullopt), tools.machine());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "printed answer");
}

TEST(CliProviders, RunOutcomes) {
  const std::string long_out(700, 'o');
  struct Case {
    const char* name;
    std::string provider;
    std::optional<std::string> body;  // nullopt: no such tool installed
    std::optional<std::string> answer;
    std::string error;
  };
  // Exit 127 with "command not found" counts as a missing tool. Standard error is preferred and
  // trimmed. With no standard error, standard output is shown cut to 600 characters, so 700 'o's
  // become 600. Exit 0 with no output is an empty answer, not an error.
  const std::vector<Case> cases = {
      {"missing claude", "claude-code", std::nullopt, std::nullopt,
       "Claude Code isn't installed or isn't on your PATH. Install it, sign in once in a terminal, then try again."},
      {"missing codex", "codex", std::nullopt, std::nullopt,
       "Codex isn't installed or isn't on your PATH. Install it, sign in once in a terminal, then try again."},
      {"shell reports it unknown", "claude-code", "echo 'env: node: command not found' >&2; exit 127", std::nullopt,
       "Claude Code isn't installed or isn't on your PATH. Install it, sign in once in a terminal, then try again."},
      {"failure shows standard error", "claude-code", "echo out; printf '  bad things\\n' >&2; exit 3", std::nullopt,
       "Claude Code failed: bad things"},
      {"failure without standard error shows output", "codex", "printf '" + long_out + "'; exit 1", std::nullopt,
       "Codex failed: " + long_out.substr(0, 600)},
      {"silent success is an empty answer", "claude-code", "exit 0", "", ""},
  };
  for (const auto& c : cases) {
    FakeTools tools;
    // The claude-code provider runs an executable named claude.
    if (c.body) tools.install(c.provider == "codex" ? "codex" : "claude", *c.body);
    auto answer = complete_with_tool(request(c.provider, "", std::nullopt), tools.machine());
    if (c.answer) {
      ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
      EXPECT_EQ(*answer, *c.answer) << c.name;
    } else {
      EXPECT_EQ(answer.error(), c.error) << c.name;
    }
  }
}

TEST(CliProviders, SearchPathPutsExtraFoldersFirstAndIsBuiltPerRun) {
  platform::MachineView view;
  view.environment = {{"HOME", "/h"}, {"PATH", "/usr/local/bin:/usr/bin"}};
  // With every probe answering false, the home and fixed folders are still listed, so this
  // expected order doesn't depend on which folders exist.
  view.is_file = [](const std::string&) { return false; };
  view.is_folder = [](const std::string&) { return false; };
  view.list_folder = [](const std::string&) { return std::nullopt; };
  auto path = tool_search_path(view, platform::PathStyle::unix_style());
  ASSERT_TRUE(path);
  // /usr/local/bin appears twice, once from the fixed list and once from the inherited PATH, so
  // repeats are kept.
  EXPECT_EQ(*path,
            "/h/.local/bin:/h/.claude/local:/h/.npm-global/bin:/h/.bun/bin:/h/.volta/bin:/h/.asdf/shims:"
            "/h/.local/share/mise/shims:/opt/homebrew/bin:/usr/local/bin:/usr/local/share/gcm-core:"
            "/usr/local/bin:/usr/bin");
  view.environment["HOME"] = "/odd:home";
  // A HOME containing ':' would split into two PATH entries, so no search path is built.
  EXPECT_FALSE(tool_search_path(view, platform::PathStyle::unix_style()));

  // The child sees that PATH, and a tool installed after a failed run is found by the next.
  FakeTools tools;
  TempFolder home("home");
  auto machine = tools.machine();
  machine.environment["HOME"] = home.path();
  // No claude script exists yet, so this run fails and logs nothing. The run after the install is
  // therefore logged as run 1.
  EXPECT_FALSE(complete_with_tool(request("claude-code", "", std::nullopt), machine).ok());
  tools.install("claude", "echo found");
  EXPECT_EQ(*complete_with_tool(request("claude-code", "", std::nullopt), machine), "found");
  EXPECT_EQ(tools.path(1).rfind(home.path() + "/.local/bin:", 0), 0u) << tools.path(1);
  // The inherited PATH, the scripts' folder then /usr/bin:/bin, comes after the added folders.
  EXPECT_NE(tools.path(1).find(":" + tools.bin() + ":/usr/bin:/bin"), std::string::npos) << tools.path(1);
}

TEST(CliProviders, VersionProbe) {
  FakeTools tools;
  tools.install("claude", "echo '2.1.0 (Claude Code)'");
  // The version line is trimmed of its newline. The probe passes only --version, and standard
  // input is empty.
  EXPECT_EQ(tool_version("claude-code", tools.machine()), "2.1.0 (Claude Code)");
  EXPECT_EQ(tools.args(1), Args{"--version"});
  EXPECT_EQ(tools.input(1), "");
  EXPECT_EQ(tool_version("codex", tools.machine()), std::nullopt);  // not installed
  tools.install("codex", "exit 0");
  // A missing tool, empty output and a failing exit each give nullopt. Installing codex again
  // overwrites the previous script.
  EXPECT_EQ(tool_version("codex", tools.machine()), std::nullopt);  // prints nothing
  tools.install("codex", "echo 1.0; exit 1");
  EXPECT_EQ(tool_version("codex", tools.machine()), std::nullopt);  // fails
  const int runs = tools.runs();
  EXPECT_EQ(tool_version("compatible", tools.machine()), std::nullopt);
  // The compatible provider starts no process, so the run count is unchanged.
  EXPECT_EQ(tools.runs(), runs);
}

TEST(CliProviders, CommandsThroughTheDispatcher) {
  FakeTools tools;
  tools.install("codex", "echo 'codex-cli 0.9.1'");
  // The dispatcher commands take PATH from the process environment, hence the scoped override
  // instead of a MachineView.
  test::ScopedEnv path("PATH", tools.bin() + ":/usr/bin:/bin");
  Dispatcher d;
  register_all_commands(d);
  auto version = d.call("ai_cli_version", {{"provider", "codex"}});
  EXPECT_TRUE(version.ok);
  EXPECT_EQ(version.value, "codex-cli 0.9.1");
  EXPECT_EQ(d.call("ai_cli_version", {{"provider", "compatible"}}).value, nullptr);
  auto answer = d.call("ai_complete", {{"config", {{"provider", "codex"}, {"model", ""}}},
                                       {"system", "s"},
                                       {"messages", {{{"role", "user"}, {"content", "hi"}}}},
                                       {"cwd", nullptr}});
  EXPECT_TRUE(answer.ok) << answer.value;
  // This codex script writes no answer file, so its standard output is the completion; a null cwd
  // is accepted.
  EXPECT_EQ(answer.value, "codex-cli 0.9.1");
}

}  // namespace
}  // namespace tarn::ai
