// The built-in functions and special forms of the LISP, registered into each
// new interpreter. Internal to the library.
#pragma once

namespace cad::lisp {
class Interpreter;
class Value;
} // namespace cad::lisp

namespace cad::lisp::builtins {

void registerAll(Interpreter& interpreter);

void registerSpecialForms(Interpreter& interpreter);
void registerListFunctions(Interpreter& interpreter);
void registerNumberFunctions(Interpreter& interpreter);
void registerStringFunctions(Interpreter& interpreter);
void registerHostFunctions(Interpreter& interpreter);

/// `equal`: same structure, strings with the same bytes, numbers within fuzz
/// of each other, everything else identical.
bool valuesEqual(const Value& a, const Value& b, double fuzz);

} // namespace cad::lisp::builtins
