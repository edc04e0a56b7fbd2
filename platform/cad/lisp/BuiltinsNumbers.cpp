// Arithmetic, the real functions (sin, cos, atan, sqrt, exp, log, expt) and
// comparison. Integers are 32 bits and wrap around on overflow as AutoLISP's
// do; an operation with any real argument is done in reals.
#include "platform/cad/lisp/Builtins.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace cad::lisp::builtins {

namespace {

// Keeps the low 32 bits of a 64-bit result: 2147483647 + 1 arrives as 2147483648 and leaves as
// -2147483648. Callers widen to 64 bits before computing, because signed overflow in 32 bits would
// be undefined, while the reduction through unsigned types here is not.
std::int32_t wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

/// Checks that every argument is a number; whether any is a real.
bool anyReal(Arguments args) {
    bool real = false;
    for (const Value& v : args) {
        requireNumber(v);
        // The loop does not stop at the first real, because the arguments after it still have to
        // be checked: (+ 1.0 "a") must fail.
        real = real || v.kind() == Kind::Real;
    }
    return real;
}

enum class Op { Add, Subtract, Multiply, Divide };

// Folds the arguments from the left, so (- 10 3 2) is 5. Real or integer is settled for the whole
// call before the first step: (/ 7 2 2.0) divides 7.0 by 2.0 and then by 2.0, giving 1.75, and
// does not truncate 7 / 2 to 3 on the way.
Value arithmetic(Arguments args, Op op) {
    // No arguments give the integer 0 for all four operations, multiplication included.
    if (args.empty())
        return Value::integer(0);
    // Runs before the single-argument shortcut, so (+ "a") is refused rather than returned as it
    // is.
    bool real = anyReal(args);
    if (args.size() == 1) {
        // (- x) negates; (+ x), (* x) and (/ x) give x.
        if (op != Op::Subtract)
            return args[0];
        // The integer is negated in 64 bits; -2147483648 has no positive 32-bit counterpart and
        // wraps back to itself.
        return real ? Value::real(-args[0].real())
                    : Value::integer(wrap(-std::int64_t(args[0].integer())));
    }
    if (real) {
        double acc = args[0].number();
        for (std::size_t i = 1; i < args.size(); ++i) {
            double x = args[i].number();
            switch (op) {
            case Op::Add:
                acc += x;
                break;
            case Op::Subtract:
                acc -= x;
                break;
            case Op::Multiply:
                acc *= x;
                break;
            case Op::Divide:
                // Checked by hand because a division of doubles would not fail but yield an
                // infinity or NaN. The test also catches -0.0.
                if (x == 0)
                    throwError("divide by zero");
                acc /= x;
                break;
            }
        }
        return Value::real(acc);
    }
    // Each step is computed in 64 bits and wrapped at once, so the accumulator is a valid 32-bit
    // integer before the next argument. The product of two 32-bit integers fits in 64 bits.
    std::int32_t acc = args[0].integer();
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::int64_t x = args[i].integer();
        switch (op) {
        case Op::Add:
            acc = wrap(std::int64_t(acc) + x);
            break;
        case Op::Subtract:
            acc = wrap(std::int64_t(acc) - x);
            break;
        case Op::Multiply:
            acc = wrap(std::int64_t(acc) * x);
            break;
        case Op::Divide:
            // An integer division by zero is undefined in C++, so it has to be turned into a LISP
            // error before the division.
            if (x == 0)
                throwError("divide by zero");
            // Truncates toward zero; the one overflowing case wraps.
            acc = wrap(std::int64_t(acc) / x);
            break;
        }
    }
    return Value::integer(acc);
}

enum class Order { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

/// How two comparable values stand: numbers by value, strings by bytes;
/// -1, 0 or 1.
int compare(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared as integers. A mixed pair goes through double, which holds
        // every 32-bit integer exactly, so 1 and 1.0 compare as equal.
        if (a.kind() == Kind::Integer && b.kind() == Kind::Integer)
            return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
        double x = a.number(), y = b.number();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.kind() == Kind::String && b.kind() == Kind::String) {
        // The sign alone matters; std::string::compare may return any magnitude. A string that is
        // a prefix of the other comes first, so "AB" is less than "ABC".
        int c = a.string().compare(b.string());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // A number compared with a string, or something that is neither.
    if (a.isNumber())
        throwBadArgumentType("numberp", b);
    // The first argument decides what is expected, so the second is reported as the wrong one: (<
    // "a" 1) blames 1.
    if (a.kind() == Kind::String)
        throwBadArgumentType("stringp", b);
    throwBadArgumentType("numberp", a);
}

// Equality accepts any pair of kinds, where compare throws for a mixed one. Two numbers or two
// strings go to compare, so (= 1 1.0) holds; other pairs, such as a number and a string, are
// decided by isSameObject and raise no error.
bool sameForEquals(const Value& a, const Value& b) {
    if ((a.isNumber() && b.isNumber()) || (a.kind() == Kind::String && b.kind() == Kind::String))
        return compare(a, b) == 0;
    return a.isSameObject(b);
}

// Tests neighbouring pairs from the left and stops at the first that fails. (/= 1 2 1) is
// therefore T, since the two 1s are never compared with each other, and (< 2 1 "a") is nil without
// an error, since "a" is never reached. A single argument has no pair and gives T whatever its
// kind.
Value ordered(Arguments args, Order order) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        bool holds;
        if (order == Order::Equal) {
            holds = sameForEquals(args[i], args[i + 1]);
        } else if (order == Order::NotEqual) {
            holds = !sameForEquals(args[i], args[i + 1]);
        } else {
            int c = compare(args[i], args[i + 1]);
            holds = order == Order::Less        ? c < 0
                    : order == Order::LessEqual ? c <= 0
                    : order == Order::Greater   ? c > 0
                                                : c >= 0;
        }
        if (!holds)
            return {};
    }
    return Value::t();
}

// Picks the smallest or largest argument. One real among the arguments makes the result real even
// when an integer wins: (max 3 2.0) is 3.0. Between equal values the first stays, because only a
// strictly better one replaces it.
Value extreme(Arguments args, bool wantMax) {
    if (args.empty())
        return Value::integer(0);
    // Checks all arguments first; compare alone would accept a list made only of strings.
    bool real = anyReal(args);
    const Value* best = &args[0];
    for (const Value& v : args)
        if (wantMax ? compare(v, *best) > 0 : compare(v, *best) < 0)
            best = &v;
    return real ? Value::real(best->number()) : *best;
}

/// A real function of one number; outside its domain (sqrt of a negative,
/// log of zero) the error names the argument, as AutoLISP's does.
Value realFunction(const Value& x, double (*fn)(double), bool (*defined)(double)) {
    // The argument is converted to double here, so an integer works too and the result is real:
    // (sqrt 4) is 2.0.
    double v = requireNumber(x);
    // The domain is tested before the call and for truth, so a NaN, for which comparisons such as
    // x >= 0.0 are false, counts as outside it.
    if (!defined(v))
        throwError("function undefined for argument: " + printValue(x, PrintStyle::Prin1));
    double result = fn(v);
    // Catches results beyond the range of a double, for example (exp 1000), so that no infinity or
    // NaN leaves as a LISP value.
    if (!std::isfinite(result))
        throwError("floating-point overflow: " + printValue(x, PrintStyle::Prin1));
    return Value::real(result);
}

// The domain test for functions such as sin and exp that have a value for every finite number.
bool everywhere(double) {
    return true;
}

/// (expt base power): an integer when both are, wrapping as integers do
/// (a negative power of an integer other than 1 and -1 truncates to 0).
Value power(const Value& base, const Value& exponent) {
    // Both arguments are checked before their kinds are looked at, so a wrong exponent is reported
    // as a type error too.
    double b = requireNumber(base);
    double e = requireNumber(exponent);
    if (base.kind() == Kind::Integer && exponent.kind() == Kind::Integer) {
        std::int64_t n = exponent.integer();
        std::int32_t x = base.integer();
        // The loop below cannot handle a negative count. For base -1 the parity gives the sign:
        // (expt -1 -3) is -1. The test is for == 0 because n % 2 is -1, not 1, for a negative odd
        // n.
        if (n < 0)
            return Value::integer(x == 1 ? 1 : x == -1 ? (n % 2 == 0 ? 1 : -1) : 0);
        // Starting from 1 makes a power of 0 give 1 for any integer base.
        std::int32_t result = 1;
        // Once the product has wrapped to 0 it stays 0, so the loop can end: (expt 2 31) is
        // -2147483648, and one more factor gives 0.
        for (; n > 0 && result != 0; --n)
            result = wrap(std::int64_t(result) * x);
        return Value::integer(result);
    }
    double result = std::pow(b, e);
    // NaN arises for example from a negative base with a fractional power, as in (expt -8.0 0.5).
    // It must be tested before isfinite, which is false for NaN as well and would report an
    // overflow.
    if (std::isnan(result))
        throwError("function undefined for argument: " + printValue(base, PrintStyle::Prin1));
    if (!std::isfinite(result))
        throwError("floating-point overflow: " + printValue(base, PrintStyle::Prin1));
    return Value::real(result);
}

} // namespace

// Binds each name to a function with its smallest and largest argument count. Interpreter::apply
// checks these counts before the call, which is why the functions read args[0] or args[1] without
// testing the size; lowering a minimum here needs a check in the body.
void registerNumberFunctions(Interpreter& lisp) {
    lisp.defineSubr("+", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return arithmetic(args, Op::Add); });
    lisp.defineSubr("-", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return arithmetic(args, Op::Subtract); });
    lisp.defineSubr("*", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return arithmetic(args, Op::Multiply); });
    lisp.defineSubr("/", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return arithmetic(args, Op::Divide); });
    // Goes through arithmetic so that type checks, reals and wrapping match those of +: (1+ 2.5)
    // is 3.5 and (1+ 2147483647) is -2147483648.
    lisp.defineSubr("1+", 1, 1, [](Interpreter&, Arguments args) {
        Value one = Value::integer(1);
        Value pair[] = {args[0], one};
        return arithmetic(pair, Op::Add);
    });
    lisp.defineSubr("1-", 1, 1, [](Interpreter&, Arguments args) {
        Value one = Value::integer(1);
        // The order matters for subtraction: the argument comes first and 1 is taken from it.
        Value pair[] = {args[0], one};
        return arithmetic(pair, Op::Subtract);
    });
    lisp.defineSubr("ABS", 1, 1, [](Interpreter&, Arguments args) {
        requireNumber(args[0]);
        if (args[0].kind() == Kind::Real)
            return Value::real(std::fabs(args[0].real()));
        std::int32_t x = args[0].integer();
        // The negation is done in 64 bits; -2147483648 wraps back to itself and stays negative.
        return Value::integer(x < 0 ? wrap(-std::int64_t(x)) : x);
    });
    lisp.defineSubr("MIN", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return extreme(args, false); });
    lisp.defineSubr("MAX", 0, kAnyCount,
                    [](Interpreter&, Arguments args) { return extreme(args, true); });
    // Folds from the left like the four operations: (rem 17 10 4) takes 17 to 7 and then to 3. The
    // result has the sign of the first argument, (rem -7 3) being -1, and a single number is
    // returned unchanged.
    lisp.defineSubr("REM", 1, kAnyCount, [](Interpreter&, Arguments args) {
        bool real = anyReal(args);
        if (real) {
            double acc = args[0].number();
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (args[i].number() == 0)
                    throwError("divide by zero");
                acc = std::fmod(acc, args[i].number());
            }
            return Value::real(acc);
        }
        // Held in 64 bits because -2147483648 % -1 overflows in 32 bits, which is undefined.
        std::int64_t acc = args[0].integer();
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i].integer() == 0)
                throwError("divide by zero");
            acc %= args[i].integer();
        }
        return Value::integer(wrap(acc));
    });
    lisp.defineSubr("FIX", 1, 1, [](Interpreter&, Arguments args) {
        double x = requireNumber(args[0]);
        if (args[0].kind() == Kind::Integer)
            return args[0];
        // Truncates toward zero, so -2.7 gives -2. Done before the range test, so 2147483647.5
        // still fits.
        double truncated = std::trunc(x);
        // Casting a double outside the 32-bit range is undefined, hence the test before the cast.
        // It is written as a negated range so that NaN, which fails both comparisons, is refused
        // as well.
        if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
              truncated <= std::numeric_limits<std::int32_t>::max()))
            throwBadArgumentValue("fix", args[0]);
        return Value::integer(static_cast<std::int32_t>(truncated));
    });
    lisp.defineSubr("FLOAT", 1, 1, [](Interpreter&, Arguments args) {
        return Value::real(requireNumber(args[0]));
    });
    lisp.defineSubr("SIN", 1, 1, [](Interpreter&, Arguments args) {
        // std::sin is overloaded, and a lambda without captures converts to the plain function
        // pointer that realFunction takes.
        return realFunction(
            args[0], [](double x) { return std::sin(x); }, everywhere);
    });
    lisp.defineSubr("COS", 1, 1, [](Interpreter&, Arguments args) {
        return realFunction(
            args[0], [](double x) { return std::cos(x); }, everywhere);
    });
    lisp.defineSubr("ATAN", 1, 2, [](Interpreter&, Arguments args) {
        double y = requireNumber(args[0]);
        if (args.size() == 1)
            return Value::real(std::atan(y));
        // With two arguments the signs of both choose the quadrant: (atan 1.0 -1.0) is about
        // 2.356, where the arctangent of the quotient would be about -0.785. A second argument of
        // zero is no error, since atan2 does not divide by it.
        return Value::real(std::atan2(y, requireNumber(args[1])));
    });
    lisp.defineSubr("SQRT", 1, 1, [](Interpreter&, Arguments args) {
        return realFunction(
            args[0], [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0.0; });
    });
    lisp.defineSubr("EXP", 1, 1, [](Interpreter&, Arguments args) {
        return realFunction(
            args[0], [](double x) { return std::exp(x); }, everywhere);
    });
    lisp.defineSubr("LOG", 1, 1, [](Interpreter&, Arguments args) {
        return realFunction(
            args[0], [](double x) { return std::log(x); }, [](double x) { return x > 0.0; });
    });
    lisp.defineSubr("EXPT", 2, 2,
                    [](Interpreter&, Arguments args) { return power(args[0], args[1]); });

    // The comparisons need at least one argument, unlike the arithmetic functions; with exactly
    // one they return T.
    lisp.defineSubr("=", 1, kAnyCount,
                    [](Interpreter&, Arguments args) { return ordered(args, Order::Equal); });
    lisp.defineSubr("/=", 1, kAnyCount,
                    [](Interpreter&, Arguments args) { return ordered(args, Order::NotEqual); });
    lisp.defineSubr("<", 1, kAnyCount,
                    [](Interpreter&, Arguments args) { return ordered(args, Order::Less); });
    lisp.defineSubr("<=", 1, kAnyCount,
                    [](Interpreter&, Arguments args) { return ordered(args, Order::LessEqual); });
    lisp.defineSubr(">", 1, kAnyCount,
                    [](Interpreter&, Arguments args) { return ordered(args, Order::Greater); });
    lisp.defineSubr(">=", 1, kAnyCount, [](Interpreter&, Arguments args) {
        return ordered(args, Order::GreaterEqual);
    });

    lisp.defineSubr("NUMBERP", 1, 1, [](Interpreter&, Arguments args) {
        return Value::boolean(args[0].isNumber());
    });
    // A non-number raises an error here and in MINUSP, while NUMBERP answers nil for it.
    lisp.defineSubr("ZEROP", 1, 1, [](Interpreter&, Arguments args) {
        return Value::boolean(requireNumber(args[0]) == 0);
    });
    lisp.defineSubr("MINUSP", 1, 1, [](Interpreter&, Arguments args) {
        return Value::boolean(requireNumber(args[0]) < 0);
    });
}

} // namespace cad::lisp::builtins
