/*
 * Lower-cases UTF-8 text, handling ASCII bytes directly and multi-byte characters through GLib's
 * Unicode mapping, and copies malformed or truncated sequences one byte at a time.
 */
#include "platform/text_case.h"

#include <glib.h>

namespace tarn::platform {

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      ++i;
      continue;
    }
    const gchar* start = text.data() + i;
    const gunichar ch = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - i));
    // GLib returns -1 for an invalid sequence and -2 for one cut off at the end; either way only
    // the first byte is copied, and decoding resumes at the next byte.
    if (ch == static_cast<gunichar>(-1) || ch == static_cast<gunichar>(-2)) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const auto length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
    // Six bytes hold anything g_unichar_to_utf8 writes; the lower-case form may differ in length
    // from the original.
    char buffer[6];
    const gint written = g_unichar_to_utf8(g_unichar_tolower(ch), buffer);
    out.append(buffer, static_cast<std::size_t>(written));
    i += length;
  }
  return out;
}

}  // namespace tarn::platform
