#pragma once

#include <string>

#include "ai/ai_config.h"
#include "result.h"

namespace tarn::ai {

// The front of every completion: the request's checks in a fixed order, then the provider it
// names, with the keys from the key store and the tools of this machine.
Result<std::string> complete(const CompletionRequest& request);

}  // namespace tarn::ai
