// String functions and output: strcat, strlen, substr, strcase, itoa, atoi,
// atof, chr, ascii, princ, prin1, print, terpri. Strings are bytes; lengths
// and positions count bytes.
#include "platform/cad/lisp/Builtins.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Reader.h"

#include <cstdint>
#include <limits>
#include <string>

namespace cad::lisp::builtins {

namespace {

// Compares with the character range directly, so neither the locale nor a negative char value
// matters, as they would with std::isdigit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the index of the first character that is not blank, or the size of the string when there
// is none.
std::size_t skipBlanks(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    return i;
}

// Reads as many digits as there are and ignores the rest: "  -12ab" gives -12, and text without
// leading digits gives 0. Values outside 32 bits are clamped, not wrapped, so "99999999999" gives
// 2147483647.
std::int32_t parseLeadingInteger(const std::string& s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    // Steps over either sign but records only the minus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        value = value * 10 + (s[i] - '0');
        // The bound is 2147483648, one above the largest integer, because that is the magnitude of
        // the smallest one. Stopping beyond it keeps the 64-bit value from overflowing however
        // many digits follow; the clamping below then settles the result.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double parseLeadingReal(const std::string& s) {
    // The longest prefix that reads as a number: sign, digits, a point with
    // digits, an exponent with digits.
    std::size_t begin = skipBlanks(s);
    std::size_t i = begin;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    // Remembered so that the number can still be read without its exponent.
    std::size_t mantissaEnd = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        // The exponent is taken only when a digit follows the e and its optional sign. In "2e+"
        // the scan therefore ends after the 2.
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    Value number = parseNumber(std::string_view(s).substr(begin, i - begin));
    // When the text with its exponent does not read as a number, the part before the exponent is
    // tried alone; if that fails too, as for an empty prefix, the result is 0.0.
    if (number.isNil())
        number = parseNumber(std::string_view(s).substr(begin, mantissaEnd - begin));
    return number.isNil() ? 0.0 : number.number();
}

// The output functions take an optional file argument but write only through the interpreter, so
// anything but nil there is refused. They call this before writing, so a refused call prints
// nothing.
void checkNoFile(Arguments args, std::size_t fileIndex) {
    if (args.size() > fileIndex && !args[fileIndex].isNil())
        throwBadArgumentType("filep", args[fileIndex]);
}

} // namespace

void registerStringFunctions(Interpreter& lisp) {
    lisp.defineSubr("STRCAT", 0, kAnyCount, [](Interpreter&, Arguments args) {
        std::string result;
        for (const Value& v : args)
            result += requireString(v);
        return Value::string(std::move(result));
    });
    // Adds up the lengths of all arguments: (strlen "ab" "c") is 3, and no arguments give 0.
    lisp.defineSubr("STRLEN", 0, kAnyCount, [](Interpreter&, Arguments args) {
        std::size_t length = 0;
        for (const Value& v : args)
            length += requireString(v).size();
        return Value::integer(static_cast<std::int32_t>(length));
    });
    // Positions start at 1: (substr "hello" 2 3) is "ell". Without a length the rest of the string
    // is taken.
    lisp.defineSubr("SUBSTR", 2, 3, [](Interpreter&, Arguments args) {
        const std::string& s = requireString(args[0]);
        std::int32_t start = requireInteger(args[1]);
        if (start < 1)
            throwBadArgumentValue("positive", args[1]);
        std::size_t from = static_cast<std::size_t>(start) - 1;
        // A start beyond the end gives an empty string; std::string::substr would throw for a
        // position greater than the size.
        if (from >= s.size())
            return Value::string("");
        // npos means up to the end, and substr shortens a count that reaches further, so a length
        // that is too large is no error.
        std::size_t count = std::string::npos;
        if (args.size() == 3) {
            std::int32_t length = requireInteger(args[2]);
            if (length < 0)
                throwBadArgumentValue("positive", args[2]);
            count = static_cast<std::size_t>(length);
        }
        return Value::string(s.substr(from, count));
    });
    // Converts to upper case unless a second argument other than nil asks for lower case. Only the
    // ASCII letters change, so the bytes of multi-byte characters in UTF-8 text stay as they are.
    lisp.defineSubr("STRCASE", 1, 2, [](Interpreter&, Arguments args) {
        std::string s = requireString(args[0]);
        bool lower = args.size() == 2 && !args[1].isNil();
        for (char& c : s) {
            if (lower && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            else if (!lower && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return Value::string(std::move(s));
    });
    lisp.defineSubr("ITOA", 1, 1, [](Interpreter&, Arguments args) {
        return Value::string(std::to_string(requireInteger(args[0])));
    });
    lisp.defineSubr("ATOI", 1, 1, [](Interpreter&, Arguments args) {
        return Value::integer(parseLeadingInteger(requireString(args[0])));
    });
    lisp.defineSubr("ATOF", 1, 1, [](Interpreter&, Arguments args) {
        return Value::real(parseLeadingReal(requireString(args[0])));
    });
    lisp.defineSubr("CHR", 1, 1, [](Interpreter&, Arguments args) {
        std::int32_t code = requireInteger(args[0]);
        if (code < 0 || code > 255)
            throwBadArgumentValue("chr", args[0]);
        // Code 0 gives an empty string, not a string holding a zero byte; ASCII in turn returns 0
        // for an empty string.
        return Value::string(code == 0 ? std::string() : std::string(1, static_cast<char>(code)));
    });
    lisp.defineSubr("ASCII", 1, 1, [](Interpreter&, Arguments args) {
        const std::string& s = requireString(args[0]);
        // The cast to unsigned char makes bytes above 127 come out as 128 to 255 instead of
        // negative where char is signed, which matches the codes that CHR accepts.
        return Value::integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    });

    lisp.defineSubr("PRINC", 0, 2, [](Interpreter& lisp, Arguments args) {
        // Without arguments: the void value, so that a function ending in
        // (princ) returns without showing anything.
        if (args.empty())
            return Interpreter::voidValue();
        checkNoFile(args, 1);
        lisp.write(printValue(args[0], PrintStyle::Princ));
        // The argument itself is returned, not its printed text, so a print call can be wrapped
        // around an expression without changing its value.
        return args[0];
    });
    lisp.defineSubr("PRIN1", 0, 2, [](Interpreter& lisp, Arguments args) {
        if (args.empty())
            return Interpreter::voidValue();
        checkNoFile(args, 1);
        lisp.write(printValue(args[0], PrintStyle::Prin1));
        return args[0];
    });
    lisp.defineSubr("PRINT", 0, 2, [](Interpreter& lisp, Arguments args) {
        if (args.empty())
            return Interpreter::voidValue();
        checkNoFile(args, 1);
        // Unlike PRIN1, starts a new line first and adds a space afterwards.
        lisp.write("\n" + printValue(args[0], PrintStyle::Prin1) + " ");
        return args[0];
    });
    lisp.defineSubr("TERPRI", 0, 0, [](Interpreter& lisp, Arguments) {
        lisp.write("\n");
        return Value();
    });
}

} // namespace cad::lisp::builtins
