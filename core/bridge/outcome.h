#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace tarn {

// What a command body hands back: a JSON value, or the rejection value the page receives
// (a sentence for the user, or a GitFailure object for the remote commands). Objects keep their
// keys in insertion order, so records come out with their keys in the documented order.
struct Outcome {
  bool ok = true;
  nlohmann::ordered_json value;  // the result when ok, else the rejection value
  // A result the body wrote as JSON text itself, for answers where building `value` would
  // cost more than the Git run behind them (long lists); `value` is then null. Faces send
  // `dump()`, which covers both forms.
  std::optional<std::string> json_text;

  static Outcome success(nlohmann::ordered_json v = nullptr) { return {true, std::move(v), std::nullopt}; }
  static Outcome success_json_text(std::string text) { return {true, nullptr, std::move(text)}; }
  static Outcome failure(std::string message) {
    return {false, nlohmann::ordered_json(std::move(message)), std::nullopt};
  }
  static Outcome failure_value(nlohmann::ordered_json v) { return {false, std::move(v), std::nullopt}; }

  // The result or rejection as JSON text; invalid UTF-8 in `value` is replaced, never thrown on.
  std::string dump() const {
    if (json_text) return *json_text;
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
};

}  // namespace tarn
