/*
 * Parses Git configuration text in a single pass. ConfigReader keeps one position in the view, and
 * read() loops over lines while it carries the current section and subsection forward. It emits
 * one ConfigVariable per key, with a value or without one. Character tests are ASCII only. Any
 * unexpected character or malformed construct stops reading, and the variables gathered so far are
 * returned.
 */
#include "files/git_config_text.h"

namespace tarn::files {
namespace {

// Newline is left out so that line ends stay visible to the callers.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

class ConfigReader {
 public:
  // Holds only a view, so the text must outlive the reader; parse_git_config uses it at once.
  explicit ConfigReader(std::string_view text) : text_(text) {}

  std::vector<ConfigVariable> read() {
    std::vector<ConfigVariable> out;
    // Skips a UTF-8 byte order mark.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    // These persist across lines, and read_section clears and refills them at each header.
    std::string section, subsection;
    while (true) {
      skip_spaces();
      if (at_end()) break;
      const char c = peek();
      if (c == '\n') {
        ++pos_;
      } else if (c == '#' || c == ';') {
        skip_line();
      } else if (c == '[') {
        ++pos_;
        if (!read_section(section, subsection)) break;
      } else if (is_alpha(c)) {
        // The section and subsection are captured here, so every key belongs to the latest header.
        ConfigVariable v{section, subsection, read_key(), std::nullopt};
        skip_spaces();
        if (!at_end() && peek() == '=') {
          ++pos_;
          auto value = read_value();
          if (!value) break;
          v.value = std::move(*value);
        } else if (!at_end() && peek() != '\n' && peek() != '#' && peek() != ';') {
          break;
        } else {
          // A bare key: the value stays empty, and only spaces or a comment can remain on the
          // line.
          skip_line();
        }
        // Reached only before the first header, since a failed header ends reading, so the result
        // is empty.
        if (section.empty()) break;  // a variable before any section
        out.push_back(std::move(v));
      } else {
        break;
      }
    }
    return out;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_spaces() {
    while (!at_end() && is_space(peek())) ++pos_;
  }
  void skip_line() {
    while (!at_end() && peek() != '\n') ++pos_;
  }

  bool read_section(std::string& section, std::string& subsection) {
    section.clear();
    subsection.clear();
    while (!at_end() && (is_alnum(peek()) || peek() == '-' || peek() == '.')) section += lower(text_[pos_++]);
    if (at_end()) return false;
    if (peek() == ']') {
      ++pos_;
      // The old "[section.sub]" form: the part after the first dot is a lower-cased subsection.
      if (const auto dot = section.find('.'); dot != std::string::npos) {
        subsection = section.substr(dot + 1);
        section.resize(dot);
      }
      return !section.empty();
    }
    // The quoted form needs white space and then a quote, as in `[remote "origin"]`.
    if (!is_space(peek())) return false;
    skip_spaces();
    if (at_end() || peek() != '"') return false;
    ++pos_;
    while (true) {
      if (at_end() || peek() == '\n') return false;
      char c = text_[pos_++];
      if (c == '"') break;
      // A backslash keeps the next character as it is, so \" adds a quote. A newline is refused.
      if (c == '\\') {
        if (at_end() || peek() == '\n') return false;
        c = text_[pos_++];
      }
      subsection += c;
    }
    if (at_end() || peek() != ']') return false;
    ++pos_;
    return !section.empty();
  }

  std::string read_key() {
    std::string key;
    while (!at_end() && (is_alnum(peek()) || peek() == '-')) key += lower(text_[pos_++]);
    return key;
  }

  // Outside quotes, runs of white space inside the value become single spaces per character
  // and white space at either end is dropped, as Git does.
  std::optional<std::string> read_value() {
    std::string value;
    bool quoted = false, comment = false;
    // Spaces are counted only once the value has content, and they are written only when a
    // non-space character follows. So "  a  b  " becomes "a  b".
    std::size_t pending_spaces = 0;
    while (true) {
      if (at_end()) return quoted ? std::nullopt : std::optional<std::string>(value);
      char c = text_[pos_++];
      // CRLF is treated as a plain newline.
      if (c == '\r' && !at_end() && peek() == '\n') c = text_[pos_++];
      // A quote still open at the end of the line is a syntax error.
      if (c == '\n') return quoted ? std::nullopt : std::optional<std::string>(value);
      if (comment) continue;
      if (is_space(c) && !quoted) {
        if (!value.empty()) ++pending_spaces;
        continue;
      }
      if (!quoted && (c == ';' || c == '#')) {
        comment = true;
        continue;
      }
      value.append(pending_spaces, ' ');
      pending_spaces = 0;
      // Escapes also apply inside quotes, and a backslash before a newline continues the value on
      // the next line.
      if (c == '\\') {
        if (at_end()) return std::nullopt;
        c = text_[pos_++];
        if (c == '\r' && !at_end() && peek() == '\n') c = text_[pos_++];
        switch (c) {
          case '\n': continue;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'n': c = '\n'; break;
          case '\\':
          case '"': break;
          // Any other escape ends reading with a syntax error.
          default: return std::nullopt;
        }
        value += c;
        continue;
      }
      // Quotes toggle quoting and are not kept; inside them, spaces, ';' and '#' are literal.
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      value += c;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<ConfigVariable> parse_git_config(std::string_view text) { return ConfigReader(text).read(); }

}  // namespace tarn::files
