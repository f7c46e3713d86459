#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_config.h"
#include "platform/machine.h"
#include "result.h"

namespace tarn::ai {

// Appended to every standard prompt: the tools may act on files, and are asked not to.
inline constexpr const char* kFormatInstruction =
    "\n\nFollow the format asked for above exactly. Do not edit files or run commands that change anything.";

// The whole conversation as one prompt for a tool that takes a single text.
std::string flatten_conversation(const std::string& system, const std::vector<ChatMessage>& messages);

// The sentence refusing a model name with characters outside letters, digits and - . _ : /.
std::optional<std::string> check_model_name(const std::string& trimmed_model);

// The PATH a tool runs with: the extra tool folders first, then every inherited folder,
// repeats kept. nullopt when it cannot be written as one value (the child inherits PATH).
std::optional<std::string> tool_search_path(const platform::MachineView& machine, const platform::PathStyle& style);

// Runs a tool to its end with `input` on standard input; its trimmed standard output, or the
// sentence for the user.
Result<std::string> run_tool(const std::string& tool, const std::vector<std::string>& args, const std::string& input,
                             const std::optional<std::string>& cwd, const platform::MachineView& machine);

// "claude-code" and "codex". The answer may be empty.
Result<std::string> complete_with_tool(const CompletionRequest& request, const platform::MachineView& machine);

// The tool's `--version` output, nullopt for other providers or when it cannot be had.
std::optional<std::string> tool_version(const std::string& provider, const platform::MachineView& machine);

}  // namespace tarn::ai
