#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tarn::test {

struct TarnCallRun {
  int code;
  std::string out;  // the one JSON document `tarn call` printed, with its line end
};

// Runs the built program's `tarn call`: the whole path a page's call takes, from argument
// decoding through the body on a worker to the JSON text.
TarnCallRun tarn_call(const std::string& command, const nlohmann::json& args);

}  // namespace tarn::test
