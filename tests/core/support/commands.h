#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/outcome.h"

namespace tarn::test {

// Runs one command through the program's own command table, as the interface calls it, and
// waits for its outcome.
Outcome call(const std::string& name, const nlohmann::json& args);

// The outcome as the page would see it, for failure messages: `ok value` or `error value`.
std::string describe(const Outcome& outcome);

}  // namespace tarn::test
