// The one way native code returns a failure: Expected<T, E> holds either a
// value or an error. `ok()` (and the bool conversion) says which; `value()`
// and `error()` give it (asking for the one not held is a broken invariant).
// A function returns a T or an Unexpected(e) (made with `unexpected(e)`).
// Expected<void, E> is the form for a step that yields nothing but may fail:
// it holds nothing or an error, and a function returns `{}` on success.
#pragma once

#include "platform/check.hpp"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quenbrix::platform {

template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  Expected(Unexpected<G> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(checked(true)); }
  const T& value() const& { return std::get<0>(checked(true)); }
  T&& value() && { return std::get<0>(std::move(checked(true))); }
  E& error() & { return std::get<1>(checked(false)); }
  const E& error() const& { return std::get<1>(checked(false)); }
  E&& error() && { return std::get<1>(std::move(checked(false))); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E>& checked(bool want_value) {
    QB_INVARIANT(ok() == want_value, "Expected holds the other alternative");
    return state_;
  }
  const std::variant<T, E>& checked(bool want_value) const {
    QB_INVARIANT(ok() == want_value, "Expected holds the other alternative");
    return state_;
  }

  std::variant<T, E> state_;
};

template <class E>
class Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> failure) : error_(std::move(failure.error)) {}

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  E& error() & { return checked_error(); }
  const E& error() const& { return const_cast<Expected*>(this)->checked_error(); }
  E&& error() && { return std::move(checked_error()); }

 private:
  E& checked_error() {
    QB_INVARIANT(!ok(), "Expected holds no error");
    return *error_;
  }

  std::optional<E> error_;
};

}  // namespace quenbrix::platform
