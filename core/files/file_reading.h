#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "result.h"

namespace tarn::files {

inline constexpr std::size_t kTextReadLimit = 2'097'152;            // 2 MiB
inline constexpr std::size_t kBinaryProbeBytes = 8000;
inline constexpr std::uint64_t kBase64SizeLimit = 41'943'040;        // 40 MiB

struct FileContent {
  std::optional<std::string> text;  // nothing when binary
  bool binary = false;
  std::uint64_t size = 0;
  bool truncated = false;

  nlohmann::ordered_json to_json() const;
};

// Reads at most the first 2 MiB of the file at `full_path` as text, with Git's binary test (a
// NUL among the first 8000 bytes). Failures are the operating system's description.
Result<FileContent> read_text_file(const std::string& full_path);

// The whole file in Base64, refused before reading when it is larger than 40 MiB.
Result<std::string> read_file_as_base64(const std::string& full_path);

// The same two reads of a file named relative to the repository at `root`: the name must pass
// the repository path rule, and a link on the way is followed only when it stays inside.
Result<FileContent> read_text_file_in(const std::string& root, const std::string& file);
Result<std::string> read_file_as_base64_in(const std::string& root, const std::string& file);

}  // namespace tarn::files
