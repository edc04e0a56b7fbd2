// Functions that reach the host: system variables, commands, entities,
// selection sets, applications, the file search, input, load and exit.
#include "platform/cad/lisp/Builtins.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"

#include <cmath>
#include <limits>
#include <string>

namespace cad::lisp::builtins {

namespace {

// Connects LISP functions to the host. Most of the functions check their arguments, make one call
// on lisp.host() and turn the answer into a Value, with nil for an absent result. Where the host
// reports a status, cancellation is tested first and leaves as a LispError of kind Cancel, apart
// from ordinary failures. LOAD goes through the interpreter instead, and EXIT and QUIT only throw.
void throwIfCancelled(HostStatus status) {
    if (status == HostStatus::Cancelled)
        throw LispError(std::string(kFunctionCancelled), ErrorKind::Cancel);
}

void throwIfCancelled(InputStatus status) {
    if (status == InputStatus::Cancelled)
        throw LispError(std::string(kFunctionCancelled), ErrorKind::Cancel);
}

Value nameOrNil(const std::optional<NamePair>& name) {
    return name ? Value::entityName(*name) : Value();
}

// Prints text as a LISP string literal, so that error messages show names in the form a program
// would write them.
std::string quoted(const std::string& text) {
    return printValue(Value::string(text), PrintStyle::Prin1);
}

/// (arxload name [onfailure]) and (arxunload name [onfailure]).
Value applicationCall(Interpreter& lisp, Arguments args, bool load) {
    const std::string& name = requireString(args[0]);
    HostStatus status = load ? lisp.host().arxLoad(name) : lisp.host().arxUnload(name);
    // Cancellation comes before the fallback, so an onfailure argument cannot hide it.
    throwIfCancelled(status);
    if (status == HostStatus::Ok)
        return args[0];
    // The onfailure value is returned as it stands, even when it is nil; only a call without one
    // raises an error.
    if (args.size() == 2)
        return args[1];
    throwError(std::string(load ? "ARXLOAD" : "ARXUNLOAD") + " failed: " + quoted(name));
}

// Reads the arguments strictly from left to right: an optional mode string, then points, then at
// most one filter list. For "C", (0 0), (5 5) and a filter, the mode is "C", two points are stored
// and the filter is last. A list of two or three numbers always counts as a point while points are
// being read. A nil is no point, so it ends them and becomes the filter.
SelectionRequest selectionRequest(Arguments args) {
    SelectionRequest request;
    std::size_t i = 0;
    if (i < args.size() && args[i].kind() == Kind::String)
        request.mode = args[i++].string();
    while (i < args.size() && isPoint(args[i]))
        request.points.push_back(requirePoint(args[i++]));
    if (i < args.size())
        request.filter = requireList(args[i++]);
    if (i < args.size())
        throwBadArgumentType("listp", args[i]);
    return request;
}

// A real index loses its fraction, so 2.7 selects item 2. Infinities and NaN fall through to
// requireInteger, which rejects them.
std::int64_t indexArgument(const Value& v) {
    // Sets can outgrow an integer; AutoLISP takes a real index for those.
    if (v.kind() == Kind::Real && std::isfinite(v.real()))
        return static_cast<std::int64_t>(v.real());
    return requireInteger(v);
}

} // namespace

void registerHostFunctions(Interpreter& lisp) {
    lisp.defineSubr("GETVAR", 1, 1, [](Interpreter& lisp, Arguments args) {
        std::optional<Value> v = lisp.host().getVar(requireString(args[0]));
        return v ? *v : Value();
    });
    lisp.defineSubr("SETVAR", 2, 2, [](Interpreter& lisp, Arguments args) {
        const std::string& name = requireString(args[0]);
        HostStatus status = lisp.host().setVar(name, args[1]);
        // Must precede the test against Ok, or a cancelled call would be reported as a rejected
        // setting.
        throwIfCancelled(status);
        if (status != HostStatus::Ok)
            throwError("variable setting rejected: " + quoted(name) + " " +
                       printValue(args[1], PrintStyle::Prin1));
        // Returns the value passed in; the variable is not read back from the host.
        return args[1];
    });
    lisp.defineSubr("COMMAND", 0, kAnyCount, [](Interpreter& lisp, Arguments args) {
        // Cancellation is the only status acted on; after any other the result is nil.
        throwIfCancelled(lisp.host().command(args));
        return Value();
    });
    lisp.defineSubr("ENTLAST", 0, 0,
                    [](Interpreter& lisp, Arguments) { return nameOrNil(lisp.host().entLast()); });
    lisp.defineSubr("ENTNEXT", 0, 1, [](Interpreter& lisp, Arguments args) {
        // Stays empty when no argument is given, which is how the host is told that there is no
        // preceding entity. An explicit nil is refused as not being an entity name.
        std::optional<NamePair> after;
        if (!args.empty())
            after = requireEntityName(args[0]);
        return nameOrNil(lisp.host().entNext(after));
    });
    lisp.defineSubr("HANDENT", 1, 1, [](Interpreter& lisp, Arguments args) {
        return nameOrNil(lisp.host().handEnt(requireString(args[0])));
    });
    lisp.defineSubr("ENTGET", 1, 1, [](Interpreter& lisp, Arguments args) {
        std::optional<Value> data = lisp.host().entGet(requireEntityName(args[0]));
        return data ? *data : Value();
    });
    lisp.defineSubr("SSGET", 0, 4, [](Interpreter& lisp, Arguments args) {
        SelectionRequest request = selectionRequest(args);
        // The host returns just a name; adoptSelectionSet turns it into the value that the program
        // holds.
        std::optional<NamePair> set = lisp.host().ssGet(request);
        return set ? lisp.adoptSelectionSet(*set) : Value();
    });
    lisp.defineSubr("SSLENGTH", 1, 1, [](Interpreter& lisp, Arguments args) {
        std::optional<std::int64_t> length = lisp.host().ssLength(requireSelectionSet(args[0]));
        if (!length)
            return Value();
        // An Integer value holds 32 bits, so a length above 2147483647 is returned as a real, a
        // form that SSNAME accepts as an index.
        if (*length > std::numeric_limits<std::int32_t>::max())
            return Value::real(static_cast<double>(*length));
        return Value::integer(static_cast<std::int32_t>(*length));
    });
    lisp.defineSubr("SSNAME", 2, 2, [](Interpreter& lisp, Arguments args) {
        NamePair set = requireSelectionSet(args[0]);
        std::int64_t index = indexArgument(args[1]);
        // A negative index gives nil without asking the host.
        if (index < 0)
            return Value();
        return nameOrNil(lisp.host().ssName(set, index));
    });
    lisp.defineSubr("ARXLOAD", 1, 2, [](Interpreter& lisp, Arguments args) {
        return applicationCall(lisp, args, true);
    });
    lisp.defineSubr("ARXUNLOAD", 1, 2, [](Interpreter& lisp, Arguments args) {
        return applicationCall(lisp, args, false);
    });
    lisp.defineSubr("FINDFILE", 1, 1, [](Interpreter& lisp, Arguments args) {
        std::optional<std::string> path = lisp.host().findFile(requireString(args[0]));
        return path ? Value::string(*path) : Value();
    });
    lisp.defineSubr("GETSTRING", 0, 2, [](Interpreter& lisp, Arguments args) {
        // (getstring [cr] [prompt]): a lone string is the prompt.
        Blanks blanks = Blanks::End;
        std::string prompt;
        std::size_t i = 0;
        // Two arguments always mean flag and prompt, even if the first is a string. A single
        // argument is the flag only when it is not a string, and i then moves past it.
        if (args.size() == 2 || (args.size() == 1 && args[0].kind() != Kind::String))
            blanks = args[i++].isNil() ? Blanks::End : Blanks::Allowed;
        if (i < args.size())
            prompt = requireString(args[i]);
        StringInput input = lisp.host().getString(prompt, blanks);
        throwIfCancelled(input.status);
        // An input that is neither normal nor cancelled gives an empty string, so the result is a
        // string in every case that returns.
        return Value::string(input.status == InputStatus::Normal ? input.text : std::string());
    });
    lisp.defineSubr("GETPOINT", 0, 2, [](Interpreter& lisp, Arguments args) {
        // (getpoint [base] [prompt]), either may be left out.
        std::optional<Point> base;
        std::string prompt;
        // Arguments are told apart by kind, not by position: a string is the prompt, and anything
        // else must be a point. With two of the same kind, the later one wins.
        for (const Value& v : args) {
            if (v.kind() == Kind::String)
                prompt = v.string();
            else
                base = requirePoint(v);
        }
        PointInput input = lisp.host().getPoint(base, prompt);
        throwIfCancelled(input.status);
        return input.status == InputStatus::Normal ? pointValue(input.point) : Value();
    });
    lisp.defineSubr("LOAD", 1, 2, [](Interpreter& lisp, Arguments args) {
        const std::string& name = requireString(args[0]);
        // An empty optional means that the load failed; a file whose result is nil still counts as
        // loaded.
        std::optional<Value> result = lisp.loadFile(name);
        if (result)
            return *result;
        if (args.size() == 2)
            return args[1];
        throwError("LOAD failed: " + quoted(name));
    });
    // Leaves by an exception of kind Cancel, like a cancelled function, but with the message
    // kExitAbort to tell the two apart.
    auto exitFunction = [](Interpreter&, Arguments) -> Value {
        throw LispError(std::string(kExitAbort), ErrorKind::Cancel);
    };
    lisp.defineSubr("EXIT", 0, 0, exitFunction);
    lisp.defineSubr("QUIT", 0, 0, exitFunction);
}

} // namespace cad::lisp::builtins
