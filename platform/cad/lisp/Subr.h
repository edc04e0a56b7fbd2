// Built-in functions of the LISP: ordinary functions, which get their
// arguments evaluated, and special forms, which get the whole call form.
#pragma once

#include "platform/cad/lisp/Value.h"

#include <functional>
#include <span>
#include <string>

namespace cad::lisp {

class Interpreter;

using Arguments = std::span<const Value>;
/// An ordinary built-in: the evaluated arguments in, the result out. Failure
/// is a thrown `LispError`.
using SubrFunction = std::function<Value(Interpreter&, Arguments)>;
/// A special form: the whole call form, unevaluated (its car is the name).
using SpecialForm = Value (*)(Interpreter&, const Value& form);

/// No upper limit on the number of arguments.
inline constexpr int kAnyCount = -1;

class Subr {
public:
    Subr(std::string name, int minArgs, int maxArgs, SubrFunction function)
        : m_name(std::move(name)), m_minArgs(minArgs), m_maxArgs(maxArgs),
          m_function(std::move(function)) {}
    Subr(std::string name, SpecialForm special) : m_name(std::move(name)), m_special(special) {}

    /// The upper-case name it was defined under.
    const std::string& name() const { return m_name; }
    bool isSpecialForm() const { return m_special != nullptr; }
    int minArgs() const { return m_minArgs; }
    /// `kAnyCount` when unlimited.
    int maxArgs() const { return m_maxArgs; }
    const SubrFunction& function() const { return m_function; }
    SpecialForm special() const { return m_special; }

private:
    std::string m_name;
    int m_minArgs = 0;
    int m_maxArgs = kAnyCount;
    SubrFunction m_function;
    SpecialForm m_special = nullptr;
};

} // namespace cad::lisp
