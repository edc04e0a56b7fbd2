// Evaluation, top-level expressions and their notifications, error reports,
// loading files, the expression queue and plug-in function dispatch.
#include "platform/cad/lisp/Interpreter.h"

#include "platform/cad/lisp/Builtins.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Reader.h"
#include "platform/cad/lisp/ResbufConversion.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Symbol.h"
#include "platform/cad/rx/adsdef.h"

#include <algorithm>
#include <array>
#include <dlfcn.h>
#include <fstream>
#include <pthread.h>
#include <sstream>

namespace cad::lisp {

namespace {

// The interpreter that the free functions at the end work with. The first one constructed takes
// the place; a later one has to call makeActive.
Interpreter* g_active = nullptr;

// Longest expression text quoted in an error message.
constexpr std::size_t kMaxQuotedExpression = 160;

// Stack kept free below the deepest evaluation, for the host functions that
// the deepest expression calls and for the `*error*` handler, which runs
// where the error happened and so starts at the deepest nesting.
constexpr std::size_t kStackReserve = 512 * 1024;
// Smaller than the normal reserve, so that a handler started by a stack overflow has room left to
// run in.
constexpr std::size_t kErrorHandlerStackReserve = 256 * 1024;
// Calls allowed beyond the normal depth limit while the error handler runs, for the same reason.
constexpr int kErrorHandlerDepth = 200;

/// The lowest address the current thread's stack may grow to, found once
/// per thread; null when the system does not say.
const char* stackLowEnd() {
    thread_local const char* low = [] {
        pthread_attr_t attributes;
        // Without the thread's attributes the answer is null, and only the call depth then limits
        // the nesting.
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return static_cast<const char*>(nullptr);
        void* address = nullptr;
        std::size_t size = 0;
        int status = pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
        return status == 0 ? static_cast<const char*>(address) : nullptr;
    }();
    return low;
}

/// Whether less than the reserve is left below the caller's frame. Stacks
/// grow downward on every platform the host runs on.
bool stackNearlyFull(std::size_t reserve) {
    const char* low = stackLowEnd();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return low && here < low + reserve;
}

// A cons counts as callable by its kind alone, without a look at its shape; applyUserFunction
// rejects one that is not a function.
bool isCallable(const Value& v) {
    return v.kind() == Kind::Subr || v.kind() == Kind::ExternalFunction || v.isCons();
}

std::string quotedExpression(const Value& form) {
    std::string text = printValue(form, PrintStyle::Prin1);
    // The limit counts bytes of printed text; the mark for the omitted rest comes on top of it.
    if (text.size() > kMaxQuotedExpression) {
        text.resize(kMaxQuotedExpression);
        text += " ...";
    }
    return text;
}

// Counts one level of nesting for as long as it lives and refuses a level beyond the depth limit
// or into the stack reserve. Both are needed, because the stack used by one level varies with the
// host functions involved.
class DepthGuard {
public:
    DepthGuard(int& depth, int limit, std::size_t stackReserve) : m_depth(depth) {
        if (++m_depth > limit || stackNearlyFull(stackReserve)) {
            // The destructor does not run when the constructor throws, so the count has to be
            // taken back here.
            --m_depth;
            throw LispError("LISP stack overflow");
        }
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

// Sets a variable for the length of a block and puts the old value back however the block is left,
// by an exception too.
template <class T>
class RestoreOnExit {
public:
    RestoreOnExit(T& variable, T value) : m_variable(variable), m_saved(variable) {
        m_variable = value;
    }
    ~RestoreOnExit() { m_variable = m_saved; }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& m_variable;
    T m_saved;
};

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // Only a real read error counts. An empty file sets the fail bit on the output stream, not on
    // this one, and gives an empty text.
    if (in.bad())
        return std::nullopt;
    std::string text = content.str();
    // Removes a UTF-8 byte order mark, which would otherwise reach the reader as part of the first
    // expression.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

} // namespace

// The function given to the selection set owner captures this interpreter, while the owner is
// shared and can live longer; the destructor therefore detaches it.
Interpreter::Interpreter(LispHost& host)
    : m_host(host), m_selectionSets(std::make_shared<SelectionSetOwner>(
                        [this](NamePair set) { m_host.ssFree(set); })) {
    builtins::registerAll(*this);
    if (!g_active)
        g_active = this;
}

Interpreter::~Interpreter() {
    // Another interpreter that was made active in the meantime stays active. No successor is
    // chosen when this one was.
    if (g_active == this)
        g_active = nullptr;
    // Values die while the host is still there, so the selection sets they
    // hold are freed; values that outlive the interpreter free nothing.
    m_queue.clear();
    m_values.clear();
    m_selectionSets->detach();
}

Interpreter* Interpreter::active() {
    return g_active;
}

void Interpreter::makeActive() {
    g_active = this;
}

// The value of a (princ) without arguments. runTopLevel recognises it by identity and marks the
// result as one not to be echoed.
Value Interpreter::voidValue() {
    static const Symbol& empty = Symbol::intern("");
    return Value::symbol(empty);
}

// --- Bindings --------------------------------------------------------------

Value& Interpreter::slot(const Symbol& symbol) {
    // Values are indexed by symbol id, and the table grows on first use of a symbol. Growth can
    // move the table, so a returned reference must not be kept across another call of slot.
    if (symbol.id() >= m_values.size())
        m_values.resize(symbol.id() + 1);
    return m_values[symbol.id()];
}

Value Interpreter::value(const Symbol& symbol) const {
    // Reading does not grow the table: a symbol that was never set is simply nil.
    return symbol.id() < m_values.size() ? m_values[symbol.id()] : Value();
}

Value Interpreter::value(std::string_view name) const {
    // Looks the name up without creating a symbol, so asking for unknown names leaves no trace in
    // the symbol table.
    const Symbol* symbol = Symbol::find(upperAscii(name));
    return symbol ? value(*symbol) : Value();
}

void Interpreter::setValue(const Symbol& symbol, Value value) {
    slot(symbol) = std::move(value);
}

void Interpreter::setValue(std::string_view name, Value value) {
    setValue(Symbol::internUpper(name), std::move(value));
}

// Saves the current value and sets the new one in the same global slot, which makes binding
// dynamic: functions called meanwhile see the new value too.
void DynamicBindings::bind(const Symbol& symbol, Value value) {
    Value& slot = m_interpreter.slot(symbol);
    m_saved.emplace_back(&symbol, std::move(slot));
    // The slot reference may not survive a resize, so take it afresh.
    m_interpreter.slot(symbol) = std::move(value);
}

DynamicBindings::~DynamicBindings() {
    // Restores in reverse order, which matters when one symbol was bound twice. For (lambda (x x)
    // ...) the second entry holds the first argument and the first entry the outer value, so the
    // outer value must be written last.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        m_interpreter.slot(*it->first) = std::move(it->second);
}

void Interpreter::defineSubr(std::string_view name, int minArgs, int maxArgs,
                             SubrFunction function) {
    std::string upper = upperAscii(name);
    auto subr = std::make_shared<const Subr>(upper, minArgs, maxArgs, std::move(function));
    // Functions and variables share one value per symbol, so setting a variable of the same name
    // replaces the function.
    setValue(Symbol::intern(upper), Value::subr(std::move(subr)));
}

void Interpreter::defineSpecialForm(std::string_view name, SpecialForm form) {
    std::string upper = upperAscii(name);
    auto subr = std::make_shared<const Subr>(upper, form);
    setValue(Symbol::intern(upper), Value::subr(std::move(subr)));
}

DefineStatus Interpreter::defineExternal(std::string_view name, ApplicationKey application,
                                         int code) {
    // The name is checked, but not whether the code has a handler; that is looked up at each call,
    // so the handler may be bound later.
    if (!isSymbolName(name))
        return DefineStatus::BadName;
    std::string upper = upperAscii(name);
    auto function = std::make_shared<const ExternalFunction>(upper, application, code);
    setValue(Symbol::intern(upper), Value::externalFunction(std::move(function)));
    return DefineStatus::Ok;
}

DefineStatus Interpreter::undefineExternal(std::string_view name, ApplicationKey application,
                                           int code) {
    const Symbol* symbol = Symbol::find(upperAscii(name));
    if (!symbol)
        return DefineStatus::NotDefined;
    // The symbol may have been redefined since, by LISP code or by another application. Only the
    // very function that this application defined with this code is removed.
    Value bound = value(*symbol);
    if (bound.kind() != Kind::ExternalFunction ||
        bound.externalFunction().application() != application ||
        bound.externalFunction().code() != code)
        return DefineStatus::NotDefined;
    setValue(*symbol, Value());
    return DefineStatus::Ok;
}

void Interpreter::forgetApplication(ApplicationKey application) {
    m_external.forget(application);
    // Searches by value and not by name, so a second symbol that was set to the same function
    // becomes nil as well.
    for (Value& bound : m_values)
        if (bound.kind() == Kind::ExternalFunction &&
            bound.externalFunction().application() == application)
            bound = Value();
}

Value Interpreter::adoptSelectionSet(NamePair set) {
    return m_selectionSets->adopt(set);
}

std::size_t Interpreter::heldSelectionSets() const {
    return m_selectionSets->heldCount();
}

// --- Evaluation ------------------------------------------------------------

void Interpreter::checkCancel() {
    // A plain load first: the exchange, a locked instruction, only when set.
    if (m_cancelRequested.load(std::memory_order_relaxed) &&
        m_cancelRequested.exchange(false, std::memory_order_relaxed))
        throw LispError(std::string(kFunctionCancelled), ErrorKind::Cancel);
}

// A symbol gives its value, nil when unbound, and a list is a call. Everything else, such as
// numbers and strings, evaluates to itself.
Value Interpreter::eval(const Value& form) {
    switch (form.kind()) {
    case Kind::Symbol:
        return value(form.symbol());
    case Kind::Cons:
        return evalCall(form);
    default:
        return form;
    }
}

// Gives the value of the last form, or nil for an empty body.
Value Interpreter::evalBody(const Value& forms) {
    Value result;
    for (const Value& form : ListItems(forms))
        result = eval(form);
    return result;
}

// Evaluates one list as a call: finds the function, evaluates the arguments from left to right and
// applies it. Every failure leaves as a LispError that the innermost call has already reported, so
// enclosing calls pass it on in silence.
Value Interpreter::evalCall(const Value& form) {
    // Stands outside the try block, so an overflow is not reported at this level but by the
    // enclosing call, with that call's expression.
    DepthGuard depth(m_depth, kMaxDepth + (m_inErrorHandler ? kErrorHandlerDepth : 0),
                     m_inErrorHandler ? kErrorHandlerStackReserve : kStackReserve);
    try {
        // Every call passes here, so a loop that calls anything can be cancelled. Inside the try
        // block, so that a cancel is reported like other errors.
        checkCancel();
        const Value& head = form.car();
        // Looked up before the arguments are evaluated; an argument that redefines the symbol does
        // not change which function this call applies.
        Value function;
        if (head.kind() == Kind::Symbol)
            function = value(head.symbol());
        else if (head.isCons())
            function = eval(head);
        else
            throwError("bad function: " + printValue(head, PrintStyle::Prin1));
        if (function.isNil())
            throwError("no function definition: " + printValue(head, PrintStyle::Prin1));
        // A special form gets the whole expression unevaluated and decides itself what to
        // evaluate, so it must branch off before the argument loop.
        if (function.kind() == Kind::Subr && function.subr().isSpecialForm())
            return function.subr().special()(*this, form);

        // Most calls have few arguments; they stay on the stack.
        constexpr std::size_t kInline = 6;
        std::array<Value, kInline> inlineArguments;
        std::vector<Value> moreArguments;
        std::size_t count = 0;
        const Value* cell = &form.cdr();
        for (; cell->isCons(); cell = &cell->cdr(), ++count) {
            if (count < kInline) {
                inlineArguments[count] = eval(cell->car());
                continue;
            }
            // The seventh argument moves the first six into the vector, since Arguments needs all
            // of them in one contiguous block. From then on the array is no longer used.
            if (count == kInline)
                moreArguments.assign(std::make_move_iterator(inlineArguments.begin()),
                                     std::make_move_iterator(inlineArguments.end()));
            moreArguments.push_back(eval(cell->car()));
        }
        // A dotted list such as (f 1 . 2) ends in something other than nil. This shows only at the
        // end, after the arguments before the dot were evaluated.
        if (!cell->isNil())
            throwError("bad list: " + printValue(form, PrintStyle::Prin1));
        Arguments arguments =
            count <= kInline ? Arguments(inlineArguments.data(), count) : Arguments(moreArguments);
        return apply(function, arguments);
    } catch (LispError& error) {
        report(error, &form);
        // Rethrows the same object, which report has marked, so the enclosing calls do not report
        // it again.
        throw;
    } catch (const std::bad_alloc&) {
        LispError error("insufficient memory");
        report(error, &form);
        // The marked LispError is thrown in place of the original exception; rethrowing the
        // original would make the next enclosing call report it once more.
        throw error;
    } catch (const std::exception& failure) {
        // A host function failed in its own way; it becomes an error of the
        // expression like any other.
        LispError error(failure.what());
        report(error, &form);
        throw error;
    } catch (...) {
        LispError error("unexpected failure in a host function");
        report(error, &form);
        throw error;
    }
}

Value Interpreter::apply(const Value& given, Arguments arguments) {
    // (apply '+ ...) and (mapcar 'car ...) name the function by its symbol.
    Value function = given.kind() == Kind::Symbol ? value(given.symbol()) : given;
    // A symbol is followed only once: if its value is another symbol, the call ends in the error
    // below. That message prints what was given, so the name appears and not its value.
    switch (function.kind()) {
    case Kind::Subr: {
        const Subr& subr = function.subr();
        if (subr.isSpecialForm()) {
            // The arguments are values already; quoting them lets the form
            // evaluate each to itself, so (apply 'and list) works.
            static const Symbol& quote = Symbol::intern("QUOTE");
            // For (apply 'and '(1 nil)) this builds (AND (QUOTE 1) (QUOTE nil)). Without the
            // quotes a symbol or list among the values would be evaluated a second time.
            std::vector<Value> quoted;
            quoted.reserve(arguments.size());
            for (const Value& argument : arguments)
                quoted.push_back(makeList({Value::symbol(quote), argument}));
            Value form = Value::cons(Value::symbol(Symbol::intern(subr.name())),
                                     makeList(std::move(quoted)));
            return subr.special()(*this, form);
        }
        auto count = static_cast<int>(arguments.size());
        // The only check of argument counts for built-in functions, which rely on it when they
        // index their arguments.
        if (count < subr.minArgs())
            throwError("too few arguments");
        if (subr.maxArgs() != kAnyCount && count > subr.maxArgs())
            throwError("too many arguments");
        return subr.function()(*this, arguments);
    }
    case Kind::ExternalFunction:
        return callExternal(function.externalFunction(), arguments);
    case Kind::Cons:
        return applyUserFunction(function, arguments);
    default:
        throwError("bad function: " + printValue(given, PrintStyle::Prin1));
    }
}

// Accepts two shapes: (LAMBDA (params) body...) and the same list without the leading LAMBDA. The
// parameters before the slash take the arguments, and the symbols after it are locals that start
// as nil.
Value Interpreter::applyUserFunction(const Value& function, Arguments arguments) {
    static const Symbol& lambda = Symbol::intern("LAMBDA");
    static const Symbol& slash = Symbol::intern("/");
    const Value* params = &function.car();
    const Value* body = &function.cdr();
    if (params->isSymbol(lambda)) {
        // A bare (LAMBDA) has no cell to take the parameter list from.
        if (!body->isCons())
            throwError("bad function: " + printValue(function, PrintStyle::Prin1));
        params = &body->car();
        body = &body->cdr();
    }
    if (!params->isList() || !isProperList(*params))
        throwError("bad function: " + printValue(function, PrintStyle::Prin1));

    // Declared before the first binding, so an error in the middle of the parameter list still
    // restores those already bound.
    DynamicBindings bindings(*this);
    std::size_t next = 0;
    bool locals = false;
    for (const Value& param : ListItems(*params)) {
        if (param.kind() != Kind::Symbol)
            throwError("bad argument list: " + printValue(*params, PrintStyle::Prin1));
        // Only the first slash separates; a further one is bound as an ordinary local.
        if (!locals && param.isSymbol(slash)) {
            locals = true;
            continue;
        }
        if (locals) {
            bindings.bind(param.symbol(), Value());
        } else {
            if (next >= arguments.size())
                throwError("too few arguments");
            bindings.bind(param.symbol(), arguments[next++]);
        }
    }
    // User functions have no optional parameters, so the count must match exactly: too few is
    // found while binding, too many here.
    if (next < arguments.size())
        throwError("too many arguments");
    return evalBody(*body);
}

Value Interpreter::callExternal(const ExternalFunction& function, Arguments arguments) {
    ExternalHandler handler = m_external.handler(function.application(), function.code());
    if (!handler)
        throwError("no handler for function: " + function.name());
    // A module unloaded without telling the LISP would leave the handler
    // pointing into unmapped memory; refuse instead of jumping there.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(handler), &info) == 0)
        throwError("the application of " + function.name() + " is no longer loaded");

    // The handler sees its arguments as a result-buffer chain, which has no
    // form for a function.
    for (const Value& argument : arguments)
        if (!hasResbufForm(argument))
            throwError("bad argument type: " + printValue(argument, PrintStyle::Prin1));

    ExternalCall call{&function, arguments, Value()};
    int status;
    {
        // The handler fetches its arguments and leaves its result through this entry, found with
        // currentCall. Nested calls stack up, so each handler sees its own, and the block removes
        // the entry before the status is examined.
        ExternalFunctions::CallScope scope(m_external, call);
        try {
            status = handler();
        } catch (...) {
            // Nothing thrown by a plug-in goes further than its call.
            status = -1;
        }
    }
    // A status other than RTNORM discards whatever result the handler had stored.
    if (status != RTNORM)
        throwError("function failed: " + function.name());
    return call.result;
}

// Returns nothing when the file is not found or cannot be read, which differs from nil, the value
// of a file without expressions. An error in the file ends the load and goes on to the caller as a
// LispError.
std::optional<Value> Interpreter::loadFile(std::string_view name) {
    std::string fileName(name);
    std::size_t slashAt = fileName.rfind('/');
    std::size_t dotAt = fileName.rfind('.');
    // A dot before the last slash belongs to a directory: "dir.v2/tools" becomes
    // "dir.v2/tools.lsp", while "tools.lsp" stays as it is.
    if (dotAt == std::string::npos || (slashAt != std::string::npos && dotAt < slashAt))
        fileName += ".lsp";
    std::optional<std::string> path = m_host.findCodeFile(fileName);
    if (!path)
        return std::nullopt;
    std::optional<std::string> text = readWholeFile(*path);
    if (!text)
        return std::nullopt;

    m_loads.push_back({*path, 1});
    // Removes the entry on every way out, so an error report names the file that is being read and
    // falls back to the outer one after a nested load.
    struct PopLoad {
        std::vector<LoadContext>& loads;
        ~PopLoad() { loads.pop_back(); }
    } popLoad{m_loads};

    Reader reader(*text);
    Value last;
    for (;;) {
        ReadResult read = reader.next();
        if (read.status == ReadStatus::End)
            return last;
        // Set before the evaluation, so an error report gives the line where the failing top-level
        // expression starts.
        m_loads.back().line = read.span.start.line;
        if (read.status == ReadStatus::Error) {
            LispError error(read.message);
            report(error, nullptr);
            throw error;
        }
        last = eval(read.form);
    }
}

// --- Errors ----------------------------------------------------------------

void Interpreter::report(LispError& error, const Value* form) {
    if (error.reported())
        return;
    // Marked before the handler runs, so the enclosing calls that catch the same error return at
    // once above.
    error.markReported();
    static const Symbol& errorSymbol = Symbol::intern("*ERROR*");
    Value handler = value(errorSymbol);
    // Inside a running handler a further error is written as plain text instead, which keeps a
    // faulty handler from calling itself without end. The handler is called while the functions
    // around the failing expression are still active, so it sees their local variables.
    if (!m_inErrorHandler && isCallable(handler)) {
        RestoreOnExit<bool> inHandler(m_inErrorHandler, true);
        Value message = Value::string(error.message());
        try {
            apply(handler, Arguments(&message, 1));
        } catch (const std::exception&) {
            // Reported where it happened; the original error goes on.
        }
        return;
    }
    std::string text = "\nerror: " + error.message();
    // A cancel can strike at any expression, so quoting the one it happened to hit is left out.
    if (form && error.kind() != ErrorKind::Cancel)
        text += "\n" + quotedExpression(*form);
    if (!m_loads.empty()) {
        text += form ? " in " : "\nin ";
        text += m_loads.back().origin + ", line " + std::to_string(m_loads.back().line);
    }
    write(text);
}

// --- Top level -------------------------------------------------------------

EvalResult Interpreter::runTopLevel(const Value& form, const std::string& firstLine) {
    // Works on a copy because an observer may add or remove observers while being notified. The
    // check before each call skips those removed meanwhile; those added wait for the next
    // expression.
    std::vector<LispObserver*> observers = m_observers;
    auto stillObserving = [this](LispObserver* o) {
        return std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end();
    };
    for (LispObserver* o : observers)
        if (stillObserving(o))
            o->lispWillStart(firstLine);

    // A cancel request left over from earlier must not stop a new expression. A nested run keeps
    // the request, since it is meant for the expression already in progress.
    if (m_topLevelDepth == 0)
        m_cancelRequested.store(false, std::memory_order_relaxed);
    EvalResult result;
    {
        RestoreOnExit<int> topLevel(m_topLevelDepth, m_topLevelDepth + 1);
        auto fail = [&result](const LispError& error) {
            result.status =
                error.kind() == ErrorKind::Cancel ? EvalStatus::Cancelled : EvalStatus::Failed;
            result.error = error.message();
            result.value = Value();
        };
        try {
            result.value = eval(form);
        } catch (LispError& error) {
            // Does nothing when a call inside has already reported the error. It is needed for
            // errors that no call could report, such as an overflow in the outermost one.
            report(error, nullptr);
            fail(error);
        } catch (const std::exception& failure) {
            LispError error(failure.what());
            report(error, nullptr);
            fail(error);
        } catch (...) {
            LispError error("unexpected failure in a host function");
            report(error, nullptr);
            fail(error);
        }
    }
    // A failed expression has the value nil and so is not quiet.
    result.echo = result.value.isSameObject(voidValue()) ? Echo::Quiet : Echo::Value;

    if (result.status != EvalStatus::Ok)
        for (LispObserver* o : observers)
            if (stillObserving(o))
                o->lispCancelled();
    for (LispObserver* o : observers)
        if (stillObserving(o))
            o->lispEnded();
    return result;
}

// Runs each expression of the source as a top-level one of its own. A failed expression does not
// stop those after it, and the result is that of the last one run or of a later read error. With
// an origin, error reports name it and the line.
EvalResult Interpreter::evaluate(std::string_view source, std::string_view origin) {
    bool named = !origin.empty();
    if (named)
        m_loads.push_back({std::string(origin), 1});
    struct PopLoad {
        std::vector<LoadContext>& loads;
        bool named;
        ~PopLoad() {
            if (named)
                loads.pop_back();
        }
    } popLoad{m_loads, named};

    Reader reader(source);
    EvalResult last;
    for (;;) {
        ReadResult read = reader.next();
        if (read.status == ReadStatus::End)
            break;
        if (named)
            m_loads.back().line = read.span.start.line;
        if (read.status == ReadStatus::Error) {
            std::string where = "line " + std::to_string(read.span.start.line) + ", column " +
                                std::to_string(read.span.start.column);
            // A read error is written directly, without calling the LISP error handler.
            write("\nerror: " + read.message + "\n" +
                  (named ? std::string(origin) + ", " : std::string()) + where);
            last = EvalResult{EvalStatus::Failed, Value(), Echo::Value, read.message};
            // After a surplus closing parenthesis the reader can go on with the next expression;
            // after other read errors the rest is not evaluated.
            if (read.error == ReadError::ExtraRightParen)
                continue;
            break;
        }
        last = runTopLevel(read.form, firstLineOf(source, read.span));
    }
    return last;
}

std::optional<EvalResult> Interpreter::loadStartupFile(std::string_view name) {
    if (!m_host.findCodeFile(name))
        return std::nullopt;
    // Loads through a LISP expression, so observers and error reports treat it like a typed one.
    // Printing in the Prin1 style quotes the name as a string that the reader can read back.
    return evaluate("(load " + printValue(Value::string(std::string(name)), PrintStyle::Prin1) +
                    ")");
}

std::optional<EvalResult> Interpreter::runStartupFunction() {
    static const Symbol& startup = Symbol::intern("S::STARTUP");
    // Having no startup function is normal and gives no result, rather than the error that a call
    // would raise.
    if (!isCallable(value(startup)))
        return std::nullopt;
    return runTopLevel(makeList({Value::symbol(startup)}), "(S::STARTUP)");
}

void Interpreter::queueExpression(std::string expression) {
    m_queue.push_back(std::move(expression));
}

std::size_t Interpreter::drainQueuedExpressions() {
    // The count is taken first, so expressions queued by those running now wait for the next drain
    // instead of prolonging this one.
    std::size_t count = m_queue.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Taken off the queue before it is evaluated, because the evaluation may add to the queue.
        std::string expression = std::move(m_queue.front());
        m_queue.pop_front();
        evaluate(expression);
    }
    return count;
}

bool Interpreter::hasCommandFunction(std::string_view command) const {
    // Uses find, so asking about a command that does not exist creates no symbol.
    const Symbol* symbol = Symbol::find("C:" + upperAscii(command));
    return symbol && isCallable(value(*symbol));
}

std::vector<std::string> Interpreter::commandFunctionNames() const {
    std::vector<std::string> names;
    // The index into the value table is the symbol id, which leads back to the name. Names longer
    // than two characters are required, so that a function called just "C:" does not yield an
    // empty command.
    for (std::uint32_t id = 0; id < m_values.size(); ++id) {
        if (!isCallable(m_values[id]))
            continue;
        const Symbol* symbol = Symbol::fromId(id);
        if (symbol && symbol->name().size() > 2 && symbol->name().rfind("C:", 0) == 0)
            names.push_back(symbol->name().substr(2));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<EvalResult> Interpreter::runCommandFunction(std::string_view command) {
    // Checked first so that an unknown command gives no result and notifies no observers.
    if (!hasCommandFunction(command))
        return std::nullopt;
    const Symbol& symbol = Symbol::intern("C:" + upperAscii(command));
    return runTopLevel(makeList({Value::symbol(symbol)}), "(" + symbol.name() + ")");
}

void Interpreter::addObserver(LispObserver& observer) {
    // An observer added twice is kept once, so it gets each notification once and a single removal
    // is enough.
    if (std::find(m_observers.begin(), m_observers.end(), &observer) == m_observers.end())
        m_observers.push_back(&observer);
}

void Interpreter::removeObserver(LispObserver& observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), &observer),
                      m_observers.end());
}

EvalResult CommandFunction::run() const {
    // The function may have been undefined since this object was made, so it is looked up again by
    // name, and its absence becomes a failed result.
    std::optional<EvalResult> result = m_interpreter->runCommandFunction(m_command);
    if (result)
        return *result;
    return EvalResult{EvalStatus::Failed, Value(), Echo::Value,
                      "no function definition: C:" + upperAscii(m_command)};
}

std::optional<CommandFunction> findCommandFunction(std::string_view command) {
    Interpreter* interpreter = Interpreter::active();
    if (!interpreter || !interpreter->hasCommandFunction(command))
        return std::nullopt;
    // The result refers to the interpreter and does not own it, so it must not be run after that
    // interpreter is gone.
    return CommandFunction(*interpreter, std::string(command));
}

std::size_t drainQueuedExpressions() {
    Interpreter* interpreter = Interpreter::active();
    return interpreter ? interpreter->drainQueuedExpressions() : 0;
}

} // namespace cad::lisp
