// Printing of values without recursion, so that a deeply nested structure
// that a program built cannot exhaust the stack.
#include "platform/cad/lisp/Printer.h"

#include "platform/cad/lisp/ExternalFunction.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Subr.h"
#include "platform/cad/lisp/Symbol.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace cad::lisp {

namespace {

// Prin1 output is meant for `Reader::readString`, which decodes each escape written here back to
// the same byte. Princ copies the text as it is, so quotes and control bytes stay raw. Bytes from
// 0x80 up pass unchanged in both styles.
void appendString(std::string& out, const std::string& text, PrintStyle style) {
    if (style == PrintStyle::Princ) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // Plain char may be signed, and a byte such as 0xe9 would then compare as negative and
        // fall below 0x20.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1b':
            out += "\\e";
            break;
        default:
            // The remaining control bytes become a backslash and exactly three octal digits. The
            // reader takes at most three, so a digit that follows stays separate: byte 1 before
            // "7" prints as \0017 and reads back as those two bytes.
            if (byte < 0x20 || byte == 0x7f) {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                out += octal;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendHex(std::string& out, const char* prefix, std::int64_t word) {
    char text[64];
    // The cast to unsigned prints a negative word as its 64-bit two's complement, so -1 gives
    // ffffffffffffffff.
    std::snprintf(text, sizeof text, "<%s: %llx>", prefix, static_cast<unsigned long long>(word));
    out += text;
}

void appendAtom(std::string& out, const Value& value, PrintStyle style) {
    switch (value.kind()) {
    case Kind::Nil:
        out += "nil";
        break;
    case Kind::Integer:
        out += std::to_string(value.integer());
        break;
    case Kind::Real:
        out += formatReal(value.real());
        break;
    case Kind::String:
        appendString(out, value.string(), style);
        break;
    case Kind::Symbol:
        out += value.symbol().name();
        break;
    case Kind::EntityName:
        appendHex(out, "Entity name", value.name().first);
        break;
    case Kind::SelectionSet:
        appendHex(out, "Selection set", value.selectionSet().name().first);
        break;
    case Kind::Subr:
        out += "<Subr: " + value.subr().name() + ">";
        break;
    case Kind::ExternalFunction:
        out += "<Exsubr: " + value.externalFunction().name() + ">";
        break;
    // `appendPrinted` takes conses apart itself and passes on the other kinds, so there is nothing
    // to print here.
    case Kind::Cons:
        break;
    }
}

} // namespace

std::string formatReal(double value) {
    // NaN and the infinities leave first, because their printf text has no point and would get
    // ".0" appended below.
    if (std::isnan(value))
        return "1.#QNAN";
    if (std::isinf(value))
        return value < 0 ? "-1.#INF" : "1.#INF";
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string result = text;
    std::size_t exponent = result.find('e');
    // Without a point the text could read back as an integer or lose its usual form: 3 gives "3"
    // and then "3.0", and 1000000 gives "1e+06" and then "1.0e+06".
    if (result.find('.') == std::string::npos) {
        if (exponent == std::string::npos)
            result += ".0";
        else
            result.insert(exponent, ".0");
    }
    return result;
}

// Appends to `out` and keeps what is already there. For (1 . 2) it writes "(", then 1, then finds
// the atom 2 as the rest and writes " . 2)".
void appendPrinted(std::string& out, const Value& value, PrintStyle style) {
    // Work items: a value to print, or the rest of a list whose "(" and
    // earlier items are already out. Pointers stay valid because the root
    // value keeps every cell alive and cells never change.
    struct Work {
        const Value* value;
        bool listRest;
    };
    std::vector<Work> work{{&value, false}};
    while (!work.empty()) {
        Work item = work.back();
        work.pop_back();
        const Value& v = *item.value;
        if (!item.listRest) {
            if (v.isCons()) {
                out += '(';
                // The rest goes on the stack before the first item, because the last entry pushed
                // is the first one printed.
                work.push_back({&v.cdr(), true});
                work.push_back({&v.car(), false});
            } else {
                appendAtom(out, v, style);
            }
            continue;
        }
        if (v.isNil()) {
            out += ')';
        } else if (v.isCons()) {
            out += ' ';
            work.push_back({&v.cdr(), true});
            work.push_back({&v.car(), false});
        } else {
            out += " . ";
            appendAtom(out, v, style);
            out += ')';
        }
    }
}

std::string printValue(const Value& value, PrintStyle style) {
    std::string out;
    appendPrinted(out, value, style);
    return out;
}

} // namespace cad::lisp
