#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace tarn::platform {

// Where a secret lives in the desktop's secret service: the pair of attributes every desktop
// keyring tool shows and matches.
struct SecretName {
  std::string service;
  std::string account;
  std::string label;  // shown by keyring managers; never read back
};

// Why the secret service did not do what was asked.
struct SecretFailure {
  // True when the service could not be reached, did not answer in time, or is locked:
  // nothing was asked of a working store. False when the store itself refused or failed.
  bool unreachable = false;
  std::string description;
};

// A locked keyring may open a password dialog and a missing one may never answer; each call
// gives up after this long instead of holding its worker forever.
inline constexpr std::chrono::milliseconds kSecretServiceTimeLimit{10000};

// Stores the secret as text, replacing any earlier secret of the same name.
std::optional<SecretFailure> store_secret(const SecretName& name, const std::string& secret,
                                          std::chrono::milliseconds time_limit = kSecretServiceTimeLimit);

// The stored text, nullopt when there is none (or it is not text), or why it could not be read.
std::variant<std::optional<std::string>, SecretFailure> lookup_secret(
    const SecretName& name, std::chrono::milliseconds time_limit = kSecretServiceTimeLimit);

// Removes the secret; removing one that does not exist succeeds.
std::optional<SecretFailure> clear_secret(const SecretName& name,
                                          std::chrono::milliseconds time_limit = kSecretServiceTimeLimit);

}  // namespace tarn::platform
