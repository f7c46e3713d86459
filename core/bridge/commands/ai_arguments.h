#pragma once

#include <vector>

#include "ai/ai_config.h"
#include "bridge/arg_reader.h"

namespace tarn {

// The AI commands' records decoded from a command's arguments; a fault is recorded on the reader.
ai::AiConfig read_ai_config(ArgReader& args, const char* key);
std::vector<ai::ChatMessage> read_chat_messages(ArgReader& args, const char* key);

}  // namespace tarn
