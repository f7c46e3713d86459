#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace tarn {

// What a command body hands back: a JSON value, or the rejection value the page receives
// (a sentence for the user, or a GitFailure object for the remote commands). Objects keep
// their keys in insertion order, so records reach the page in their documented order.
struct Outcome {
  bool ok = true;
  nlohmann::ordered_json value;  // the result when ok, else the rejection value

  static Outcome success(nlohmann::ordered_json v = nullptr) { return {true, std::move(v)}; }
  static Outcome failure(std::string message) { return {false, nlohmann::ordered_json(std::move(message))}; }
  static Outcome failure_value(nlohmann::ordered_json v) { return {false, std::move(v)}; }
};

}  // namespace tarn
