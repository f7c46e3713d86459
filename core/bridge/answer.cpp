/*
 * Turns domain results into Outcomes: a rejection becomes a Git failure's object or its message,
 * and text passes either as ready JSON or as one quoted JSON string.
 */
#include "bridge/answer.h"

#include "text/json_text.h"

namespace tarn {

Outcome rejected(const Rejection& why) {
  if (const auto* failure = why.git_failure()) return Outcome::failure_value(failure->to_json());
  return Outcome::failure(why.message());
}

Outcome answer_json_text(Result<std::string> result) {
  if (!result) return rejected(result.rejection());
  return Outcome::success_json_text(std::move(*result));
}

Outcome answer_long_text(const Result<std::string>& result) {
  if (!result) return rejected(result.rejection());
  const std::string& text = *result;
  // The capacity guess is the text plus an eighth for escapes plus 16, so an 800-byte diff
  // reserves 916.
  JsonText out(text.size() + text.size() / 8 + 16);
  out.string(text);
  return Outcome::success_json_text(out.take());
}

}  // namespace tarn
