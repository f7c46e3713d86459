#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace tarn::store {

// The newest release as the product site describes it.
struct Release {
  std::string version;
  std::optional<std::string> date;
  std::vector<std::string> notes;
  std::string url;

  nlohmann::ordered_json to_json() const;
};

// Reads the release-information document; the failure is a description of what is wrong.
Result<Release> parse_release(std::string_view body);

// The status code and its standard reason phrase, such as "404 Not Found".
std::string status_with_reason(long status);

// The release-information address: $TARN_UPDATE_URL when set, else the build's default.
std::string release_info_url();

// Fetches and checks the document: {"current": this version, "latest": Release}.
Result<nlohmann::ordered_json> check_for_update(const std::string& url);

}  // namespace tarn::store
