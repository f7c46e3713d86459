#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_store.h"
#include "result.h"

namespace tarn::ai {

// The secret-service entry of a provider's API key: service "app.tarn.desktop", account
// "ai-" + provider id. Any id names its own entry; nothing checks it against the known ones.
platform::SecretName key_entry(const std::string& provider);

// Number of UTF-16 code units of valid UTF-8 text.
std::size_t utf16_length(std::string_view text);

// Stores the key trimmed of surrounding white space, replacing any earlier one; a key holding
// an ASCII control character is refused before anything is stored. Rejects with the sentence
// for the user when it could not be stored.
Done set_key(const std::string& provider, const std::string& key,
             std::chrono::milliseconds time_limit = platform::kSecretServiceTimeLimit);

// Removes the key; a missing key is not a failure.
Done clear_key(const std::string& provider, std::chrono::milliseconds time_limit = platform::kSecretServiceTimeLimit);

// The stored key trimmed of surrounding white space, read afresh on every call; nothing when
// there is none, it is only white space, it holds a control character (it could not be sent),
// or the store cannot be read.
std::optional<std::string> lookup_key(const std::string& provider,
                                      std::chrono::milliseconds time_limit = platform::kSecretServiceTimeLimit);

}  // namespace tarn::ai
