#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarn::ai {

// Which provider answers, with which model, and (for the compatible provider) where.
struct AiConfig {
  std::string provider;
  std::string model;     // surrounding white space is ignored by every provider
  std::string base_url;  // `baseUrl`
};

struct ChatMessage {
  std::string role;
  std::string content;
};

// One completion request as the interface sends it.
struct CompletionRequest {
  AiConfig config;
  std::string system;
  std::vector<ChatMessage> messages;  // oldest first
  std::optional<std::string> effort;  // nullopt means "medium"
  std::optional<std::string> cwd;
};

}  // namespace tarn::ai
