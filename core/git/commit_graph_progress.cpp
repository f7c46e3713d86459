#include "git/commit_graph_progress.h"

#include <vector>

#include "text/utf8.h"

namespace tarn::git {
namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int small_number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The counters after a title: "1234" for a phase without a total, " 45% (450/1000)" for one
// with it, each maybe followed by ", done.". Whether the text is one; `percent` is set for the
// second form.
bool read_counters(std::string_view text, std::optional<int>& percent) {
  constexpr std::string_view kDone = ", done.";
  text = trim_spaces(text);
  if (text.ends_with(kDone)) text.remove_suffix(kDone.size());
  if (all_digits(text)) {
    percent.reset();
    return true;
  }
  const auto sign = text.find("% (");
  if (sign == std::string_view::npos || sign > 3 || !all_digits(text.substr(0, sign)) || !text.ends_with(')'))
    return false;
  const auto fraction = text.substr(sign + 3, text.size() - sign - 4);
  const auto slash = fraction.find('/');
  if (slash == std::string_view::npos || !all_digits(fraction.substr(0, slash)) ||
      !all_digits(fraction.substr(slash + 1)))
    return false;
  percent = small_number(text.substr(0, sign));
  return true;
}

// One line of standard error. A title too long for the terminal width Git assumes makes it
// split the report: "Title:" alone, then the counters on lines of their own that start with
// two spaces.
struct ErrorLine {
  enum class Kind { report, counters, other };
  Kind kind = Kind::other;
  std::string_view title;  // for reports
  std::optional<int> percent;
};

ErrorLine classify(std::string_view line) {
  ErrorLine out;
  if (line.starts_with("  ") && read_counters(line, out.percent)) {
    out.kind = ErrorLine::Kind::counters;
    return out;
  }
  const auto colon = line.rfind(": ");
  if (colon != std::string_view::npos && colon > 0 && read_counters(line.substr(colon + 2), out.percent)) {
    out.kind = ErrorLine::Kind::report;
    out.title = line.substr(0, colon);
    return out;
  }
  return out;
}

// The lines of the text, cut at "\r" and "\n"; the unfinished last piece only when asked.
std::vector<std::string_view> lines_of(std::string_view text, bool with_unfinished) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (with_unfinished && start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The title of a split report's first line ("Title:" and padding), none for other lines.
std::optional<std::string_view> split_title(std::string_view line) {
  line = trim_spaces(line);
  if (line.size() < 2 || line.back() != ':') return std::nullopt;
  return line.substr(0, line.size() - 1);
}

}  // namespace

nlohmann::ordered_json WriteProgress::to_json() const {
  nlohmann::ordered_json out;
  out["phase"] = phase;
  out["percent"] = percent ? nlohmann::ordered_json(*percent) : nlohmann::ordered_json(nullptr);
  return out;
}

std::optional<WriteProgress> latest_write_progress(std::string_view error_output) {
  std::optional<WriteProgress> latest;
  std::optional<std::string_view> title_above;
  for (auto line : lines_of(error_output, false)) {
    const auto read = classify(line);
    switch (read.kind) {
      case ErrorLine::Kind::report:
        latest = WriteProgress{utf8_lossy(read.title), read.percent};
        title_above.reset();
        break;
      case ErrorLine::Kind::counters:
        if (title_above) latest = WriteProgress{utf8_lossy(*title_above), read.percent};
        break;
      case ErrorLine::Kind::other:
        title_above = split_title(line);
        break;
    }
  }
  return latest;
}

std::string error_output_without_progress(std::string_view error_output) {
  const auto lines = lines_of(error_output, true);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (classify(lines[i]).kind != ErrorLine::Kind::other) continue;
    const bool heads_a_split_report =
        split_title(lines[i]) && i + 1 < lines.size() && classify(lines[i + 1]).kind == ErrorLine::Kind::counters;
    const auto text = trim_whitespace(lines[i]);
    if (heads_a_split_report || text.empty()) continue;
    if (!out.empty()) out += '\n';
    out += text;
  }
  return utf8_lossy(std::move(out));
}

}  // namespace tarn::git
