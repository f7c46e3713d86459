#pragma once

#include <string>
#include <utility>
#include <variant>

#include "git_failure.h"

namespace tarn {

// Why an operation has no value for the user: the sentence they read, or, for the operations
// that talk to a remote, the classified Git failure the page explains in a panel of its own.
class Rejection {
 public:
  Rejection(std::string sentence) : reason_(std::move(sentence)) {}
  Rejection(const char* sentence) : reason_(std::string(sentence)) {}
  Rejection(GitFailure failure) : reason_(std::move(failure)) {}

  // The sentence; for a Git failure, its message.
  const std::string& message() const {
    if (const auto* failure = git_failure()) return failure->message;
    return std::get<std::string>(reason_);
  }
  // The classified failure; null for a sentence.
  const GitFailure* git_failure() const { return std::get_if<GitFailure>(&reason_); }

 private:
  std::variant<std::string, GitFailure> reason_;
};

}  // namespace tarn
