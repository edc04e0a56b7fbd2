// A LISP function that a plug-in defines with a name and a function code
// (`ads_defun`); a call runs the handler that the same plug-in bound to that
// code (`ads_regfunc`). Codes are the plug-in's own, so two plug-ins may use
// the same code for different functions.
#pragma once

#include <string>

namespace cad::lisp {

/// Identifies the application (the loaded module) that defined a function:
/// the base address of its module, or a key that an `ApplicationScope` set.
/// Null stands for the host itself.
using ApplicationKey = const void*;

/// The handler of a function code; returns the ADS result code of the call
/// (RTNORM when the function produced its result).
using ExternalHandler = int (*)();

class ExternalFunction {
public:
    ExternalFunction(std::string name, ApplicationKey application, int code)
        : m_name(std::move(name)), m_application(application), m_code(code) {}

    /// The upper-case name it was defined under, for example "PSFIND" or
    /// "C:BRQLDR".
    const std::string& name() const { return m_name; }
    ApplicationKey application() const { return m_application; }
    int code() const { return m_code; }

private:
    std::string m_name;
    ApplicationKey m_application;
    int m_code;
};

} // namespace cad::lisp
