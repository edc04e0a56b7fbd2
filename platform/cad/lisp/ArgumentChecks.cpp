// Argument checks of built-in functions.
#include "platform/cad/lisp/ArgumentChecks.h"

#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/SelectionSet.h"

namespace cad::lisp {

// Turns a wrong argument into a LispError and a right one into its C++ value. Each require
// function tests the kind first, because the typed accessor after it relies on that kind, and
// names the LISP predicate that failed. The throw helpers print the value in Prin1 style and do
// not return. References handed back point into the argument, so they live no longer than it does.
void throwBadArgumentType(std::string_view predicate, const Value& value) {
    throw LispError("bad argument type: " + std::string(predicate) + ": " +
                    printValue(value, PrintStyle::Prin1));
}

void throwBadArgumentValue(std::string_view what, const Value& value) {
    throw LispError("bad argument value: " + std::string(what) + ": " +
                    printValue(value, PrintStyle::Prin1));
}

void throwError(std::string message) {
    throw LispError(std::move(message));
}

std::int32_t requireInteger(const Value& value) {
    if (value.kind() != Kind::Integer)
        throwBadArgumentType("fixnump", value);
    return value.integer();
}

double requireNumber(const Value& value) {
    if (!value.isNumber())
        throwBadArgumentType("numberp", value);
    return value.number();
}

const std::string& requireString(const Value& value) {
    if (value.kind() != Kind::String)
        throwBadArgumentType("stringp", value);
    return value.string();
}

const Symbol& requireSymbol(const Value& value) {
    if (value.kind() != Kind::Symbol)
        throwBadArgumentType("symbolp", value);
    return value.symbol();
}

const Value& requireList(const Value& value) {
    if (!value.isList())
        throwBadArgumentType("listp", value);
    return value;
}

NamePair requireEntityName(const Value& value) {
    if (value.kind() != Kind::EntityName)
        throwBadArgumentType("lentityp", value);
    return value.name();
}

// Yields the name of the set, not the set object, since the host calls work with names.
NamePair requireSelectionSet(const Value& value) {
    if (value.kind() != Kind::SelectionSet)
        throwBadArgumentType("lselsetp", value);
    return value.selectionSet().name();
}

// Stops at the fourth number, so long lists are not walked to their end. (1 2) passes; (1), (1 2 3
// 4) and the dotted (1 2 . 3) fail.
bool isPoint(const Value& value) {
    std::size_t count = 0;
    const Value* cell = &value;
    for (; cell->isCons(); cell = &cell->cdr()) {
        if (!cell->car().isNumber() || ++count > 3)
            return false;
    }
    return cell->isNil() && count >= 2;
}

Point requirePoint(const Value& value) {
    if (!isPoint(value))
        throwBadArgumentType("pointp", value);
    // Zeroed first, so a list of two numbers leaves z at 0; isPoint has already limited i to
    // three.
    Point point{};
    std::size_t i = 0;
    for (const Value& coordinate : ListItems(value))
        point[i++] = coordinate.number();
    return point;
}

Value pointValue(const Point& point) {
    return makeList({Value::real(point[0]), Value::real(point[1]), Value::real(point[2])});
}

} // namespace cad::lisp
