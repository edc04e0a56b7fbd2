// Type checks of built-in function arguments; each throws "bad argument
// type: <predicate>: <value>" naming what the function expected.
#pragma once

#include "platform/cad/lisp/LispHost.h"
#include "platform/cad/lisp/Value.h"

#include <cstdint>
#include <string>

namespace cad::lisp {

std::int32_t requireInteger(const Value& value);
/// An integer or a real, as a double.
double requireNumber(const Value& value);
const std::string& requireString(const Value& value);
const Symbol& requireSymbol(const Value& value);
/// nil or a cons cell.
const Value& requireList(const Value& value);
NamePair requireEntityName(const Value& value);
NamePair requireSelectionSet(const Value& value);
/// A list of two or three numbers; z is 0 for two.
Point requirePoint(const Value& value);
/// Whether a value is a list of two or three numbers.
bool isPoint(const Value& value);

/// A point as the list of three reals that LISP programs see.
Value pointValue(const Point& point);

} // namespace cad::lisp
