// SPDX-License-Identifier: GPL-2.0-or-later
// How a call that can fail says so, one form for each kind of call (every layer uses these).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// Why a call failed, in the words a message gives it ("not a regular file",
// "larger than 1 MiB", the system's reason).
// A refusal may say more for the faces that word it in their own language (loan-schedule --json,
// the planner page): a code ("out_of_range"), the option and the plan field whose value was
// refused, and the limit it broke; empty where it says nothing of them.
struct Failure {
  std::string reason;
  std::string code = {};
  std::string option = {};
  std::string field = {};
  std::string limit = {};
};

// What a call that gives nothing back returns: nothing when it went well, else
// why not. Like Result, it must be looked at: dropping it is a warning.
class [[nodiscard]] Outcome : public std::optional<Failure> {
 public:
  using std::optional<Failure>::optional;
};

// A call that gives a value back returns Result<T>: the value, or why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}
  Result(Failure failure) : held_(std::move(failure)) {}

  explicit operator bool() const { return std::holds_alternative<T>(held_); }
  T& operator*() { return std::get<T>(held_); }
  const T& operator*() const { return std::get<T>(held_); }
  T* operator->() { return &std::get<T>(held_); }
  const T* operator->() const { return &std::get<T>(held_); }
  // Only when there is no value.
  const std::string& reason() const { return std::get<Failure>(held_).reason; }
  // Only when there is no value: the whole failure, its code and option with it.
  const Failure& failure() const { return std::get<Failure>(held_); }

 private:
  std::variant<T, Failure> held_;
};

}  // namespace platform
