#pragma once
// Status and Result<T>: what an operation that can fail returns across the
// subsystems, in place of a bare false or an empty optional, so that the
// reason travels with the failure up to whoever shows it or logs it. The
// reason is one line for the user, in English, naming what failed and why:
// SQLite's own message, the system's errno text, a helper program's own
// words ("cannot open \"fw/a.bin\": No such file or directory").
//
// Both read like the bool and the optional they replace (`if (!status)`,
// `*result`), and both are [[nodiscard]]: a caller that means to go on after
// a failure says so, and logs the reason (see util/log.h).
//
// kNotFound marks a failure that only says the thing asked for is not there
// (no stored row for that MAC), which callers often take as an answer
// rather than a fault.

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The system's text for an errno value ("No such file or directory").
std::string ErrnoText(int error);

class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kFailed, kNotFound };

  Status() = default;
  static Status Failure(std::string reason) { return {Code::kFailed, std::move(reason)}; }
  static Status NotFound(std::string reason) { return {Code::kNotFound, std::move(reason)}; }
  // "what: <errno text>" for the errno value `error` (errno when not given).
  static Status FromErrno(std::string_view what, int error = errno);

  bool ok() const { return code_ == Code::kOk; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  // Empty for success.
  const std::string& reason() const { return reason_; }

  // The same failure with "context: " before its reason; success stays.
  Status Within(std::string_view context) const;

 private:
  Status(Code code, std::string reason) : code_(code), reason_(std::move(reason)) {}

  Code code_ = Code::kOk;
  std::string reason_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a value is a successful result.
  Result(T value) : value_(std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor): a failure carries its reason on.
  Result(Status failure) : status_(std::move(failure)) {
    if (status_.ok()) status_ = Status::Failure("no value");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Success, or the failure with its reason.
  const Status& status() const { return status_; }
  const std::string& reason() const { return status_.reason(); }

  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};
