#include "git/log.h"

#include "git/runner.h"
#include "text/decimal.h"
#include "text/json_text.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

// One well-formed record of the output, as views into it; parents and refs not yet split.
struct LogRecord {
  std::string_view hash, parents, author, email, subject, refs;
  std::int64_t timestamp = 0;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view short_hash_of(std::string_view hash) { return hash.substr(0, 7); }

template <class Visit>
void for_each_parent(std::string_view parents, Visit visit) {
  std::size_t i = 0;
  while (i < parents.size()) {
    while (i < parents.size() && is_space(parents[i])) ++i;
    const auto start = i;
    while (i < parents.size() && !is_space(parents[i])) ++i;
    if (i > start) visit(parents.substr(start, i - start));
  }
}

// Decorations are separated by ", "; empty pieces are dropped.
template <class Visit>
void for_each_ref(std::string_view refs, Visit visit) {
  constexpr std::string_view kSeparator = ", ";
  for (;;) {
    const auto end = refs.find(kSeparator);
    const auto piece = refs.substr(0, end);
    if (!piece.empty()) visit(piece);
    if (end == std::string_view::npos) return;
    refs.remove_prefix(end + kSeparator.size());
  }
}

// Cuts `text` at `separator` into exactly `N` leading fields; false when there are fewer.
template <std::size_t N>
bool take_fields(std::string_view text, char separator, std::string_view (&fields)[N]) {
  for (std::size_t k = 0; k < N; ++k) {
    const auto end = text.find(separator);
    if (end == std::string_view::npos) {
      fields[k] = text;
      return k == N - 1;
    }
    fields[k] = text.substr(0, end);
    text.remove_prefix(end + 1);
  }
  return true;
}

template <class Visit>
void for_each_log_record(std::string_view output, Visit visit) {
  while (!output.empty()) {
    const auto end = output.find('\x1e');
    auto record = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    // Git puts a line break between records.
    while (!record.empty() && (record.front() == '\n' || record.front() == '\r')) record.remove_prefix(1);
    if (record.empty()) continue;
    std::string_view fields[7];
    if (!take_fields(record, '\x1f', fields)) continue;
    LogRecord r;
    r.hash = fields[0];
    r.parents = fields[1];
    r.author = fields[2];
    r.email = fields[3];
    r.timestamp = parse_i64(trim_whitespace(fields[4])).value_or(0);
    r.subject = fields[5];
    r.refs = trim_whitespace(fields[6]);
    visit(r);
  }
}

}  // namespace

std::vector<std::string> log_args(std::uint32_t limit) {
  return {"log",
          "--exclude=refs/stash",
          "--all",
          "--date-order",
          "-n" + std::to_string(limit),
          "--format=%H%x1f%P%x1f%an%x1f%ae%x1f%at%x1f%s%x1f%D%x1e"};
}

std::string log_json_text(std::string_view output) {
  // The answer is about 1.6 times as long as Git's output (keys and quotes in, separators out).
  // Reserving twice costs nothing for pages never written, and growing would copy the text
  // into fresh pages, whose first touch is what costs most here.
  JsonText out(output.size() * 2 + 64);
  out.begin_array();
  for_each_log_record(output, [&](const LogRecord& r) {
    out.begin_object();
    out.key("hash").string(r.hash);
    out.key("shortHash").string(short_hash_of(r.hash));
    out.key("parents").begin_array();
    for_each_parent(r.parents, [&](std::string_view p) { out.string(p); });
    out.end_array();
    out.key("author").string(r.author);
    out.key("email").string(r.email);
    out.key("timestamp").number(r.timestamp);
    out.key("subject").string(r.subject);
    out.key("refs").begin_array();
    for_each_ref(r.refs, [&](std::string_view ref) { out.string(ref); });
    out.end_array();
    out.end_object();
  });
  out.end_array();
  return out.take();
}

namespace {

// The log's Git run; an empty output for a repository without commits.
Result<std::string> run_log(const std::string& repo, std::uint32_t limit) {
  auto out = run_git(direct_git(repo), log_args(limit));
  if (!out && out.error().find("does not have any commits") != std::string::npos)
    return Result<std::string>::success({});
  return out;
}

}  // namespace

Result<std::string> read_log_json_text(const std::string& repo, std::uint32_t limit) {
  auto out = run_log(repo, limit);
  if (!out) return out;
  return Result<std::string>::success(log_json_text(*out));
}

}  // namespace tarn::git
