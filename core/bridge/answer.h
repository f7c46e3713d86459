#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/outcome.h"
#include "rejection.h"
#include "result.h"

namespace tarn {

// What the domain returns, turned into the answer the page receives: the one place where a
// result or a rejection becomes an Outcome.

// A sentence as a JSON string; a Git failure as its object.
Outcome rejected(const Rejection& why);

namespace answer_detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace answer_detail

// A value as JSON: nothing (std::monostate or an empty optional) as null, a record through its
// to_json, a list that has a JSON text writer (to_json_text) through that writer without
// building a value, anything else as nlohmann converts it.
template <class T>
Outcome answer(T value) {
  if constexpr (std::is_same_v<T, std::monostate>)
    return Outcome::success();
  else if constexpr (answer_detail::is_optional<T>)
    return value ? answer(std::move(*value)) : Outcome::success();
  else if constexpr (requires { value.to_json(); })
    return Outcome::success(value.to_json());
  else if constexpr (requires { to_json_text(value); })
    return Outcome::success_json_text(to_json_text(value));
  else
    return Outcome::success(std::move(value));
}

template <class T>
Outcome answer(Result<T> result) {
  if (!result) return rejected(result.rejection());
  return answer(std::move(*result));
}

// The value passed through `shape` first, for a value the page receives in another form
// (an enumeration as its name).
template <class T, class Shape>
Outcome answer(Result<T> result, Shape shape) {
  if (!result) return rejected(result.rejection());
  return answer(shape(std::move(*result)));
}

// A value the domain already wrote as JSON text (a long log), handed on as it is.
Outcome answer_json_text(Result<std::string> result);

// Long text (a diff, a file in Base64) as one JSON string, written straight as JSON text: a
// diff runs to megabytes.
Outcome answer_long_text(const Result<std::string>& result);

}  // namespace tarn
