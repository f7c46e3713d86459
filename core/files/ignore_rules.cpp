#include "files/ignore_rules.h"

namespace tarn::files {
namespace {

constexpr auto npos = std::string_view::npos;

// The outcomes of matching a pattern tail: the two aborts tell an enclosing "*" that no later
// starting point can succeed either, which keeps matching linear on ordinary patterns.
enum class Glob { match, no_match, abort_all, abort_to_starstar };

bool is_glob_special(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

// Character classes over ASCII only, as Git defines them; bytes above 0x7F are in none.
bool in_named_class(std::string_view name, unsigned char c, bool& known) {
  known = true;
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
  const bool print = c >= 0x20 && c <= 0x7E;
  if (name == "alnum") return upper || lower || digit;
  if (name == "alpha") return upper || lower;
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return c < 0x20 || c == 0x7F;
  if (name == "digit") return digit;
  if (name == "graph") return print && c != ' ';
  if (name == "lower") return lower;
  if (name == "print") return print;
  if (name == "punct") return print && !upper && !lower && !digit && c != ' ';
  if (name == "space") return space;
  if (name == "upper") return upper;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  known = false;
  return false;
}

// Matches `c` against the bracket expression starting at p[i] == '['; on return i is at its
// closing ']'. An unterminated or malformed expression matches nothing at all.
Glob match_bracket(std::string_view p, std::size_t& i, unsigned char c) {
  const auto at = [&](std::size_t k) -> unsigned char { return k < p.size() ? static_cast<unsigned char>(p[k]) : 0; };
  unsigned char pc = at(++i);
  if (pc == '^') pc = '!';
  const bool negated = pc == '!';
  if (negated) pc = at(++i);
  unsigned char prev = 0;
  bool matched = false;
  do {
    if (!pc) return Glob::abort_all;
    if (pc == '\\') {
      pc = at(++i);
      if (!pc) return Glob::abort_all;
      if (c == pc) matched = true;
    } else if (pc == '-' && prev && at(i + 1) && at(i + 1) != ']') {
      pc = at(++i);
      if (pc == '\\') {
        pc = at(++i);
        if (!pc) return Glob::abort_all;
      }
      if (c >= prev && c <= pc) matched = true;
      pc = 0;  // a range cannot start another range
    } else if (pc == '[' && at(i + 1) == ':') {
      const std::size_t name_start = i + 2;
      std::size_t close = name_start;
      while (at(close) && at(close) != ']') ++close;
      if (!at(close)) return Glob::abort_all;
      if (close == name_start || at(close - 1) != ':') {
        // Not "[:name:]" after all: the "[" is an ordinary member.
        if (c == '[') matched = true;
      } else {
        bool known = false;
        if (in_named_class(p.substr(name_start, close - 1 - name_start), c, known)) matched = true;
        if (!known) return Glob::abort_all;
        i = close;
        pc = 0;
      }
    } else if (c == pc) {
      matched = true;
    }
    prev = pc;
    pc = at(++i);
  } while (pc != ']');
  if (matched == negated || c == '/') return Glob::no_match;
  return Glob::match;
}

Glob match_glob(std::string_view p, std::string_view t) {
  std::size_t pi = 0, ti = 0;
  for (; pi < p.size(); ++pi, ++ti) {
    const char pc = p[pi];
    if (ti == t.size() && pc != '*') return Glob::abort_all;
    const char tc = ti < t.size() ? t[ti] : '\0';
    switch (pc) {
      case '\\':
        // A trailing backslash matches nothing.
        if (++pi == p.size() || tc != p[pi]) return Glob::no_match;
        break;
      case '?':
        if (tc == '/') return Glob::no_match;
        break;
      case '[': {
        const Glob r = match_bracket(p, pi, static_cast<unsigned char>(tc));
        if (r != Glob::match) return r;
        break;
      }
      case '*': {
        const std::size_t first = pi;
        while (pi + 1 < p.size() && p[pi + 1] == '*') ++pi;
        const std::size_t next = pi + 1;
        // "**" crosses folders only as a whole component: at the start or after "/", and at the
        // end or before "/". Anywhere else it is one "*".
        bool crosses = false;
        if (pi > first) {
          const bool whole_start = first == 0 || p[first - 1] == '/';
          const bool whole_end = next == p.size() || p[next] == '/' ||
                                 (p[next] == '\\' && next + 1 < p.size() && p[next + 1] == '/');
          if (whole_start && whole_end) {
            // "a/**/b" also matches "a/b".
            if (next < p.size() && p[next] == '/' && match_glob(p.substr(next + 1), t.substr(ti)) == Glob::match)
              return Glob::match;
            crosses = true;
          }
        }
        if (next == p.size()) {
          if (!crosses && t.find('/', ti) != npos) return Glob::abort_to_starstar;
          return Glob::match;
        }
        if (!crosses && p[next] == '/') {
          // "*/" takes exactly the rest of the current component.
          const std::size_t slash = t.find('/', ti);
          if (slash == npos) return Glob::abort_all;
          pi = next;
          ti = slash;
          continue;
        }
        const std::string_view rest = p.substr(next);
        while (ti < t.size()) {
          char c = t[ti];
          if (!is_glob_special(rest[0])) {
            // Skip ahead to the next place the literal that follows could match.
            while (ti < t.size() && (crosses || t[ti] != '/') && t[ti] != rest[0]) ++ti;
            if (ti == t.size() || t[ti] != rest[0]) return Glob::no_match;
            c = t[ti];
          }
          const Glob r = match_glob(rest, t.substr(ti));
          if (r != Glob::no_match) {
            if (!crosses || r != Glob::abort_to_starstar) return r;
          } else if (!crosses && c == '/') {
            return Glob::abort_to_starstar;
          }
          ++ti;
        }
        return Glob::abort_all;
      }
      default:
        if (tc != pc) return Glob::no_match;
        break;
    }
  }
  return ti == t.size() ? Glob::match : Glob::no_match;
}

std::size_t glob_free_length(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && !is_glob_special(s[i])) ++i;
  return i;
}

// Drops trailing spaces unless the last one is escaped with a backslash.
std::string_view trim_trailing_spaces(std::string_view s) {
  std::size_t end = s.size();
  std::size_t first_trailing = npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') {
      if (first_trailing == npos) first_trailing = i;
    } else if (s[i] == '\\') {
      if (++i == s.size()) return s;
      first_trailing = npos;
    } else {
      first_trailing = npos;
    }
  }
  if (first_trailing != npos) end = first_trailing;
  return s.substr(0, end);
}

IgnorePattern parse_pattern(std::string_view line) {
  IgnorePattern out;
  if (!line.empty() && line[0] == '!') {
    out.negated = true;
    line.remove_prefix(1);
  }
  if (!line.empty() && line.back() == '/') {
    out.folders_only = true;
    line.remove_suffix(1);
  }
  out.basename_only = line.find('/') == npos;
  out.literal_prefix = glob_free_length(line);
  out.ends_with = !line.empty() && line[0] == '*' && glob_free_length(line.substr(1)) == line.size() - 1;
  out.glob = std::string(line);
  return out;
}

bool matches_basename(const IgnorePattern& pat, std::string_view basename) {
  const std::string_view g = pat.glob;
  if (pat.literal_prefix == g.size()) return g == basename;
  if (pat.ends_with) return basename.size() >= g.size() - 1 && basename.ends_with(g.substr(1));
  return match_glob(g, basename) == Glob::match;
}

// Git compares the glob-free head of the pattern as plain text and only globs the tail; a "**"
// right after that head therefore counts as standing at the start, and this keeps that.
bool matches_pathname(const IgnorePattern& pat, std::string_view base, std::string_view path) {
  std::string_view g = pat.glob;
  std::size_t prefix = pat.literal_prefix;
  if (!g.empty() && g[0] == '/') {
    g.remove_prefix(1);
    --prefix;
  }
  if (!path.starts_with(base) || path.size() <= base.size()) return false;
  std::string_view name = path.substr(base.size());
  if (prefix) {
    if (prefix > name.size() || g.substr(0, prefix) != name.substr(0, prefix)) return false;
    g.remove_prefix(prefix);
    name.remove_prefix(prefix);
    if (g.empty() && name.empty()) return true;
  }
  return match_glob(g, name) == Glob::match;
}

}  // namespace

bool glob_matches(std::string_view pattern, std::string_view text) {
  return match_glob(pattern, text) == Glob::match;
}

void add_ignore_patterns(std::string_view text, IgnoreList& list) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == npos ? text.size() : nl + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.back() == '\r') line.remove_suffix(1);
    // Git reads each line as a C string.
    line = line.substr(0, line.find('\0'));
    line = trim_trailing_spaces(line);
    IgnorePattern pattern = parse_pattern(line);
    if (!pattern.glob.empty()) list.patterns.push_back(std::move(pattern));
  }
}

IgnoreVerdict match_ignore_list(const IgnoreList& list, std::string_view path, bool is_folder) {
  const std::size_t slash = path.rfind('/');
  const std::string_view basename = slash == npos ? path : path.substr(slash + 1);
  for (auto it = list.patterns.rbegin(); it != list.patterns.rend(); ++it) {
    if (it->folders_only && !is_folder) continue;
    const bool hit = it->basename_only ? matches_basename(*it, basename) : matches_pathname(*it, list.base, path);
    if (hit) return it->negated ? IgnoreVerdict::included : IgnoreVerdict::excluded;
  }
  return IgnoreVerdict::unmatched;
}

bool IgnoreStack::excluded(std::string_view path, bool is_folder) const {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it) {
    const IgnoreVerdict v = match_ignore_list(*it, path, is_folder);
    if (v != IgnoreVerdict::unmatched) return v == IgnoreVerdict::excluded;
  }
  return false;
}

}  // namespace tarn::files
