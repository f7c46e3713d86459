#include "files/repo_path.h"

#include "text/utf8.h"

namespace tarn::files {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:", "C:x": a drive prefix on Windows; such a name cannot be a file inside a repository
// that anyone checks out there.
bool starts_with_drive(std::string_view component) {
  return component.size() >= 2 && is_ascii_letter(component[0]) && component[1] == ':';
}

}  // namespace

Result<std::string> clean_relative_path(std::string_view relative) {
  std::string_view rest = trim_whitespace(relative);
  while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return Result<std::string>::failure(kEnterName);

  std::string joined;
  bool first = true;
  while (true) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    if (first && starts_with_drive(component)) return Result<std::string>::failure(kStayInside);
    first = false;
    // The operating system would stop reading a name at a NUL and act on a different path.
    if (component == ".." || component.find('\0') != std::string_view::npos)
      return Result<std::string>::failure(kStayInside);
    if (!component.empty() && component != ".") {
      if (!joined.empty()) joined += '/';
      joined.append(component);
    }
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
  }

  return Result<std::string>::success(std::move(joined));
}

Result<std::string> resolve_path_in_repo(std::string_view root, std::string_view relative) {
  auto joined = clean_relative_path(relative);
  if (!joined) return joined;
  std::string out(root);
  if (joined->empty()) return Result<std::string>::success(std::move(out));
  if (!out.empty() && out.back() != '/') out += '/';
  out += *joined;
  return Result<std::string>::success(std::move(out));
}

}  // namespace tarn::files
