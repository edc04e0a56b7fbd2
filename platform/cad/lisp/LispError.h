// The error that ends the evaluation of a LISP expression: a message in the
// words the user sees after "error: ", and whether it was a cancellation.
// It never leaves the library; the interpreter turns it into a printed message
// and a failed result.
#pragma once

#include "platform/cad/lisp/Value.h"

#include <exception>
#include <string>
#include <string_view>

namespace cad::lisp {

enum class ErrorKind {
    Failure,
    /// The user cancelled ("Function cancelled") or the program called
    /// `exit` or `quit` ("quit / exit abort").
    Cancel,
};

class LispError : public std::exception {
public:
    explicit LispError(std::string message, ErrorKind kind = ErrorKind::Failure)
        : m_message(std::move(message)), m_kind(kind) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const { return m_message; }
    ErrorKind kind() const { return m_kind; }

    /// Whether the interpreter has already reported it (printed the message or
    /// called `*error*`); it is then only unwinding.
    bool reported() const { return m_reported; }
    void markReported() { m_reported = true; }

private:
    std::string m_message;
    ErrorKind m_kind;
    bool m_reported = false;
};

/// "bad argument type: <predicate>: <value>", the predicate naming what was
/// expected ("numberp", "stringp", "fixnump", "symbolp", "listp", ...).
[[noreturn]] void throwBadArgumentType(std::string_view predicate, const Value& value);
/// "bad argument value: <what>: <value>".
[[noreturn]] void throwBadArgumentValue(std::string_view what, const Value& value);
[[noreturn]] void throwError(std::string message);

/// The messages of the two ways an evaluation is cancelled.
inline constexpr std::string_view kFunctionCancelled = "Function cancelled";
inline constexpr std::string_view kExitAbort = "quit / exit abort";

} // namespace cad::lisp
