#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::git {

// Where a running `git commit-graph write --progress` is: the phase as Git titles it, and how
// far through it, for phases that know their total.
struct WriteProgress {
  std::string phase;
  std::optional<int> percent;

  nlohmann::ordered_json to_json() const;
  bool operator==(const WriteProgress&) const = default;
};

// The latest progress report in Git's standard error so far; none before the first. Only
// finished lines count (Git ends each with "\r", or "\n" once a phase is done).
std::optional<WriteProgress> latest_write_progress(std::string_view error_output);

// Git's standard error without its progress reports: the warnings and errors it wrote,
// trimmed, one per line.
std::string error_output_without_progress(std::string_view error_output);

}  // namespace tarn::git
