/*
 * Serializes a GitFailure into ordered JSON with a fixed key order, writing absent optional fields
 * as null instead of leaving them out.
 */
#include "git_failure.h"

#include <nlohmann/json.hpp>

namespace tarn {

nlohmann::ordered_json GitFailure::to_json() const {
  auto text_or_null = [](const std::optional<std::string>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; };
  nlohmann::ordered_json out;
  out["kind"] = kind;
  out["message"] = message;
  out["url"] = text_or_null(url);
  out["host"] = text_or_null(host);
  out["remote"] = text_or_null(remote);
  out["transport"] = text_or_null(transport);
  return out;
}

}  // namespace tarn
