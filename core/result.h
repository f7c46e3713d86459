#pragma once

#include <string>
#include <utility>
#include <variant>

#include "rejection.h"

namespace tarn {

// A value, or the rejection that tells the user why there is none.
template <class T>
class Result {
 public:
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result failure(Rejection why) { return Result(std::in_place_index<1>, std::move(why)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only for a failed result.
  const Rejection& rejection() const { return std::get<1>(state_); }
  // The rejection's sentence (a Git failure's message); empty for a value.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : rejection().message();
  }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> which, V&& v) : state_(which, std::forward<V>(v)) {}
  std::variant<T, Rejection> state_;
};

// What an operation that yields nothing returns: success, or why it failed.
using Done = Result<std::monostate>;
inline Done done() { return Done::success({}); }

}  // namespace tarn
