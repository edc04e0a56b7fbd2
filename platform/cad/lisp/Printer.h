// The printed forms of LISP values, as `princ` and `prin1` write them.
#pragma once

#include "platform/cad/lisp/Value.h"

#include <string>

namespace cad::lisp {

enum class PrintStyle {
    /// Strings as their bytes, without quotes: what `princ` writes.
    Princ,
    /// Strings in double quotes with backslash escapes, so that the reader
    /// reads the text back as the same string: what `prin1` and `print` write.
    Prin1,
};

/// The printed form of a value. Lists print as "(A B C)", dotted pairs as
/// "(A . B)", nil as "nil", symbols by their upper-case names, reals with six
/// significant digits and always a decimal point ("1.0", "0.333333",
/// "1.23457e+06"), entity names as "<Entity name: 7ef0a2b8>", selection sets
/// as "<Selection set: 3>", built-ins as "<Subr: CAR>" and plug-in functions as
/// "<Exsubr: PSFIND>". Depth and length of the structure are unlimited.
std::string printValue(const Value& value, PrintStyle style);
void appendPrinted(std::string& out, const Value& value, PrintStyle style);

/// A real as the printer writes it.
std::string formatReal(double value);

} // namespace cad::lisp
