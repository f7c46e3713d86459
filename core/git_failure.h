#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tarn {

// Why a remote operation failed, in the shape the page expects as the rejection value of
// fetch, pull, push and the access check.
struct GitFailure {
  std::string kind;  // sso, auth, rejected, behind, network, other, not-pushed
  std::string message;
  std::optional<std::string> url;        // the most useful web link in the message
  std::optional<std::string> host;       // host of the remote's URL
  std::optional<std::string> remote;     // name of the remote the operation concerns
  std::optional<std::string> transport;  // https or ssh

  nlohmann::ordered_json to_json() const;
};

}  // namespace tarn
