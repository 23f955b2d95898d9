#pragma once
// Errors as values for the file-system layer: every operation names the Windows
// path it worked on and the host's reason when it fails.

#include <string>
#include <utility>
#include <variant>

namespace vistrel::fs {

enum class ErrorCode {
    NotFound,      // the path or a folder on the way does not exist
    NotMapped,     // no mount covers the drive of the path
    AccessDenied,  // read-only target, permission refused
    Exists,        // a folder or file of that name is already there
    NotEmpty,      // a folder still holds entries
    InvalidName,   // a name the host cannot hold
    NoSpace,       // the disk is full
    TooLarge,      // a file larger than anything Vistrel reads whole (kMaxReadBytes)
    IoError,       // any other host failure
    NotAttempted,  // left alone: another copy of the same run was bound to fail
};

struct Error {
    ErrorCode code = ErrorCode::IoError;
    std::string operation;  // "copy", "delete", "make folder", ...
    std::string path;       // the Windows path the operation was given
    std::string reason;     // the host's own words (strerror) or ours

    // "copy C:\WINDOWS\logow.sys: Permission denied"
    std::string message() const { return operation + " " + path + ": " + reason; }
};

// A status for operations that return nothing.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e)), failed_(true) {}
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

// A value or an error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
    T value_or(T other) const { return ok() ? value() : std::move(other); }

private:
    std::variant<T, Error> v_;
};

}  // namespace vistrel::fs
