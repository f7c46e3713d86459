#include "ai/key_store.h"

#include "app_identity.h"
#include "text/utf8.h"

namespace tarn::ai {
namespace {

// The store keeps at most 2560 bytes of UTF-16 for a secret.
constexpr std::size_t kMaxKeyUtf16Units = 1280;

// A key travels in an HTTP header, where a line break would start a header of its own.
// Keys are printable tokens, so every ASCII control character is refused, tab and DEL too.
bool has_control_character(std::string_view key) {
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string sentence(const platform::SecretFailure& failure) {
  return (failure.unreachable ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") +
         failure.description;
}

}  // namespace

platform::SecretName key_entry(const std::string& provider) {
  const std::string account = "ai-" + provider;
  return {kAppIdentifier, account, account + "." + kAppIdentifier};
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;       // four-byte sequences are surrogate pairs
  }
  return units;
}

Done set_key(const std::string& provider, const std::string& key, std::chrono::milliseconds time_limit) {
  const std::string trimmed(trim_whitespace(key));
  if (has_control_character(trimmed))
    return Done::failure("The key contains characters that can't be sent to the provider.");
  if (utf16_length(trimmed) > kMaxKeyUtf16Units)
    return Done::failure(
        "Couldn't save the key to the system keychain: Attribute 'password encoded as UTF-16' is longer than "
        "platform limit of 2560 chars");
  if (auto failed = platform::store_secret(key_entry(provider), trimmed, time_limit))
    return Done::failure("Couldn't save the key to the system keychain: " + sentence(*failed));
  return done();
}

Done clear_key(const std::string& provider, std::chrono::milliseconds time_limit) {
  if (auto failed = platform::clear_secret(key_entry(provider), time_limit)) return Done::failure(sentence(*failed));
  return done();
}

std::optional<std::string> lookup_key(const std::string& provider, std::chrono::milliseconds time_limit) {
  auto found = platform::lookup_secret(key_entry(provider), time_limit);
  auto* key = std::get_if<std::optional<std::string>>(&found);
  if (!key || !*key) return std::nullopt;
  // Another tool may have stored it untrimmed, or with a line break inside.
  const std::string_view trimmed = trim_whitespace(**key);
  if (trimmed.empty() || has_control_character(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace tarn::ai
