/*
 * Runs completions through the `claude` and `codex` command-line tools. The conversation is
 * flattened into one text prompt and passed on standard input to a child process whose PATH puts
 * extra search folders ahead of the inherited one. For low effort each tool is first tried with
 * faster options, and the standard arguments are used again when the tool rejects those options as
 * unknown. Codex writes its last message to a temporary file, which is read back and then removed.
 * Model names are checked against a small character set before any tool starts.
 */
#include "ai/cli_providers.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ai/excerpt.h"
#include "platform/child_process.h"
#include "platform/search_paths.h"
#include "text/utf8.h"

namespace tarn::ai {
namespace {

// Longest excerpt of a tool's error or output quoted in a failure message.
constexpr std::size_t kFailureChars = 600;

// Any tool name other than `claude` is labelled Codex.
std::string label_of(const std::string& tool) { return tool == "claude" ? "Claude Code" : "Codex"; }

std::string not_installed(const std::string& tool) {
  return label_of(tool) + " isn't installed or isn't on your PATH. Install it, sign in once in a terminal, then try again.";
}

// Drops only the leading white space and keeps the trailing part, using the offset where the
// trimmed view starts inside `text`. Text that is all white space gives an empty string.
std::string without_leading_whitespace(const std::string& text) {
  const std::string_view trimmed = trim_whitespace(text);
  if (trimmed.empty()) return {};
  return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

// Older tool versions reject the newer options of the faster invocation in these words.
bool unsupported_option(const std::string& error) {
  // Matching is case-insensitive over ASCII letters only, so "Unknown Option" matches as well.
  std::string lower = error;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* sign : {"unknown option", "unexpected argument", "unrecognized"})
    if (lower.find(sign) != std::string::npos) return true;
  return false;
}

// An empty model adds no option, so the tool keeps its own default model.
std::vector<std::string> model_args(const std::string& model) {
  if (model.empty()) return {};
  return {"--model", model};
}

// The name carries nanoseconds since the epoch, so runs started at different instants get
// different files. The file goes in the system temp folder, or in /tmp when that lookup fails.
std::string codex_answer_path() {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  return (folder / ("tarn-codex-" + std::to_string(now.count()) + ".txt")).string();
}

// The answer file as text, when it can be read and is valid UTF-8.
std::optional<std::string> read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string text = s.str();
  // The text is refused when lossy decoding changes it, that is, when it is not valid UTF-8.
  if (utf8_lossy(std::string_view(text)) != text) return std::nullopt;
  return text;
}

Result<std::string> complete_with_claude(const CompletionRequest& request, const std::string& model,
                                         const platform::MachineView& machine) {
  // These options are shared by both invocations, and the prompt always goes on standard input.
  std::vector<std::string> base = {"-p", "--output-format", "text"};
  for (auto& a : model_args(model)) base.push_back(a);
  // The quick path moves the system text into `--system-prompt` and sends only the messages,
  // without the format instruction. For example, one message "hi" flattens to "\n\nhi", and the
  // leading trim sends just "hi".
  if (request.effort && *request.effort == "low") {
    auto args = base;
    args.push_back("--system-prompt");
    args.push_back(request.system);
    for (const char* a : {"--tools", "", "--strict-mcp-config", "--no-session-persistence", "--effort", "low"})
      args.push_back(a);
    auto quick = run_tool("claude", args, without_leading_whitespace(flatten_conversation("", request.messages)),
                          request.cwd, machine);
    // Success, or a failure for any other reason, is returned as is; only an unsupported-option
    // failure falls through to the standard invocation.
    if (quick || !unsupported_option(quick.error())) return quick;
  }
  return run_tool("claude", base, flatten_conversation(request.system, request.messages) + kFormatInstruction,
                  request.cwd, machine);
}

Result<std::string> complete_with_codex(const CompletionRequest& request, const std::string& model,
                                        const platform::MachineView& machine) {
  const std::string answer_path = codex_answer_path();
  std::vector<std::string> base = {"exec",           "--skip-git-repo-check", "--sandbox", "read-only",
                                   "--output-last-message", answer_path};
  for (auto& a : model_args(model)) base.push_back(a);
  const std::string input = flatten_conversation(request.system, request.messages) + kFormatInstruction;
  auto standard = base;
  standard.push_back("-");

  // Placeholder failure, overwritten on both branches below.
  Result<std::string> run = Result<std::string>::failure("");
  if (request.effort && *request.effort == "low") {
    auto args = base;
    for (const char* a : {"-c", "model_reasoning_effort=\"low\"", "-"}) args.push_back(a);
    run = run_tool("codex", args, input, request.cwd, machine);
    // Retry with the standard arguments, without the effort setting, when the tool rejects the
    // option.
    if (!run && unsupported_option(run.error())) run = run_tool("codex", standard, input, request.cwd, machine);
  } else {
    run = run_tool("codex", standard, input, request.cwd, machine);
  }
  if (!run) return run;

  // When the answer file can't be read or isn't valid UTF-8, the tool's trimmed standard output is
  // used instead.
  std::string answer = read_text_file(answer_path).value_or(*run);
  std::error_code ignored;
  std::filesystem::remove(answer_path, ignored);
  return Result<std::string>::success(std::string(trim_whitespace(answer)));
}

}  // namespace

// One message gives the system text, a blank line and the content, with no labels; "S" with "hi"
// becomes "S\n\nhi". Otherwise each turn is labelled Assistant or User, with any role other than
// assistant counted as User, and the text ends with an instruction to reply.
std::string flatten_conversation(const std::string& system, const std::vector<ChatMessage>& messages) {
  std::string out = system + "\n\n";
  if (messages.size() == 1) return out + messages.front().content;
  out += "Conversation so far:\n\n";
  for (const auto& m : messages) out += (m.role == "assistant" ? "Assistant" : "User") + std::string(": ") + m.content + "\n\n";
  return out + "Reply as the assistant to the user's last message.";
}

// Letters, digits and `-._:/` are allowed, and an empty name passes. Returns the refusal text, or
// nullopt when the name is allowed.
std::optional<std::string> check_model_name(const std::string& model) {
  for (char c : model) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::string_view("-._:/").find(c) != std::string_view::npos;
    if (!allowed) return "\"" + model + "\" is not a valid model name.";
  }
  return std::nullopt;
}

// Extra search folders come first and the inherited PATH entries follow them, in that order.
std::optional<std::string> tool_search_path(const platform::MachineView& machine, const platform::PathStyle& style) {
  std::vector<std::string> folders = platform::extra_search_folders(machine, style);
  if (auto inherited = machine.env("PATH"))
    for (auto& folder : platform::split_path_list(*inherited, style)) folders.push_back(std::move(folder));
  return platform::join_path_list(folders, style);
}

Result<std::string> run_tool(const std::string& tool, const std::vector<std::string>& args, const std::string& input,
                             const std::optional<std::string>& cwd, const platform::MachineView& machine) {
  platform::ChildSpec spec;
  spec.program = tool;
  spec.args = args;
  spec.input = input;
  spec.working_folder = cwd;
  // Built for every run, so a tool installed while the program runs is found by the next one.
  if (auto path = tool_search_path(machine, platform::system_path_style())) {
    // The same list is used to find the program and is given to the child as its PATH, so anything
    // the tool starts sees it too.
    spec.search_path = path;
    spec.env.emplace_back("PATH", *path);
  }
  auto ran = platform::run_child(spec);
  if (auto* start = std::get_if<platform::ChildStartError>(&ran)) {
    // A start failure carrying the no-such-file message is reported as the tool not being
    // installed.
    if (start->description == std::strerror(ENOENT)) return Result<std::string>::failure(not_installed(tool));
    return Result<std::string>::failure(start->description);
  }
  const auto& exit = std::get<platform::ChildExit>(ran);
  // Both streams are decoded lossily and trimmed before they are judged or quoted.
  const std::string out(trim_whitespace(utf8_lossy(std::string_view(exit.out))));
  const std::string err(trim_whitespace(utf8_lossy(std::string_view(exit.err))));
  if (exit.code == 0) return Result<std::string>::success(out);
  // Shell not-found messages on a non-zero exit are also reported as not installed.
  if (err.find("is not recognized") != std::string::npos || err.find("command not found") != std::string::npos)
    return Result<std::string>::failure(not_installed(tool));
  // Quotes standard error, or standard output when the error stream is empty, cut to
  // kFailureChars.
  return Result<std::string>::failure(label_of(tool) + " failed: " + first_chars(err.empty() ? out : err, kFailureChars));
}

Result<std::string> complete_with_tool(const CompletionRequest& request, const platform::MachineView& machine) {
  // The model is trimmed before it is checked, so surrounding white space never reaches the tool.
  // Any provider other than `claude-code` goes to Codex.
  const std::string model(trim_whitespace(request.config.model));
  if (auto refused = check_model_name(model)) return Result<std::string>::failure(*refused);
  if (request.config.provider == "claude-code") return complete_with_claude(request, model, machine);
  return complete_with_codex(request, model, machine);
}

std::optional<std::string> tool_version(const std::string& provider, const platform::MachineView& machine) {
  std::string tool;
  if (provider == "claude-code")
    tool = "claude";
  else if (provider == "codex")
    tool = "codex";
  else
    return std::nullopt;
  // A failed or empty `--version` run gives nullopt, as does a provider that is neither
  // claude-code nor codex.
  auto version = run_tool(tool, {"--version"}, "", std::nullopt, machine);
  if (!version || version->empty()) return std::nullopt;
  return *version;
}

}  // namespace tarn::ai
