// The LISP interpreter that the editor embeds: symbol bindings (dynamically
// scoped, as AutoLISP binds them), evaluation, top-level expressions with the
// LISP notifications, the queue of expressions that plug-ins post, the
// "C:NAME" command functions, and the functions plug-ins define.
#pragma once

#include "platform/cad/lisp/ExternalFunctions.h"
#include "platform/cad/lisp/LispHost.h"
#include "platform/cad/lisp/LispObserver.h"
#include "platform/cad/lisp/Subr.h"
#include "platform/cad/lisp/Value.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::lisp {

class LispError;
class SelectionSetOwner;
class Symbol;

enum class EvalStatus {
    Ok,
    /// An error ended the expression; its message has been written.
    Failed,
    /// The expression was cancelled or called `exit`/`quit`.
    Cancelled,
};

/// Whether a host echoing results on the command line shows the value: the
/// void value (`(princ)` without arguments, `ads_retvoid`) shows nothing.
enum class Echo { Value, Quiet };

struct EvalResult {
    EvalStatus status = EvalStatus::Ok;
    /// The value of the last expression; nil after a failure.
    Value value;
    Echo echo = Echo::Value;
    /// The error message, as after "error: "; empty when Ok.
    std::string error;
};

/// Where `defineExternal` and friends failed.
enum class DefineStatus { Ok, BadName, NotDefined };

class Interpreter {
public:
    /// The host must outlive the interpreter. The first interpreter created
    /// while none is active becomes the active one (the one the `ads_...`
    /// functions work on) until it dies or another is made active.
    explicit Interpreter(LispHost& host);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    /// The interpreter that the `ads_...` functions use, or null.
    static Interpreter* active();
    void makeActive();

    // --- Top-level evaluation: what the host starts -------------------------

    /// Evaluates every top-level expression of the source in order. Each is
    /// announced to the observers with its first line and closed with
    /// `lispEnded`. An error writes "\nerror: <message>" and the innermost
    /// expression being evaluated (or calls `*error*` with the message when
    /// that is a function), unwinds that expression, and evaluation goes on
    /// with the next one. A syntax error other than an extra right
    /// parenthesis ends the source. The result is that of the last
    /// expression. origin names the source in error messages (a file name);
    /// empty for typed input.
    EvalResult evaluate(std::string_view source, std::string_view origin = {});

    /// Loads the start-up file found by the host's file search, as the top
    /// level expression (load "<name>"); nullopt when the search finds none.
    std::optional<EvalResult> loadStartupFile(std::string_view name = "acad.lsp");
    /// Evaluates "(S::STARTUP)" when S::STARTUP is a function; nullopt when it
    /// is not.
    std::optional<EvalResult> runStartupFunction();

    /// Adds an expression to the queue that `drainQueuedExpressions` runs.
    void queueExpression(std::string expression);
    /// Evaluates the queued expressions, oldest first, each as `evaluate`
    /// does; expressions queued meanwhile wait for the next drain, so an
    /// expression that queues itself cannot hold the editor. Returns how many
    /// ran.
    std::size_t drainQueuedExpressions();
    std::size_t queuedExpressionCount() const { return m_queue.size(); }

    /// Whether "C:<command>" is a function (a user's defun or a plug-in's);
    /// the command name is matched without regard to case.
    bool hasCommandFunction(std::string_view command) const;
    /// The command names (without "C:") of every command function, sorted.
    std::vector<std::string> commandFunctionNames() const;
    /// Runs "(C:<command>)" as a top-level expression; nullopt when there is
    /// no such function.
    std::optional<EvalResult> runCommandFunction(std::string_view command);

    void addObserver(LispObserver& observer);
    void removeObserver(LispObserver& observer);

    /// Whether an expression is being evaluated (the host's CMDACTIVE bit).
    bool isEvaluating() const { return m_topLevelDepth > 0; }
    /// Makes the running evaluation end with "Function cancelled" at its next
    /// function call or loop turn. Safe from a signal handler.
    void requestCancel() { m_cancelRequested.store(true, std::memory_order_relaxed); }

    // --- Bindings and definitions -------------------------------------------

    /// The value a symbol is bound to; nil when unbound.
    Value value(const Symbol& symbol) const;
    Value value(std::string_view name) const;
    void setValue(const Symbol& symbol, Value value);
    void setValue(std::string_view name, Value value);

    /// Defines a built-in function under a name (upper-cased), replacing any
    /// binding; the host adds its own this way (rtos, getkword, ...).
    void defineSubr(std::string_view name, int minArgs, int maxArgs, SubrFunction function);
    /// Defines a special form, which gets its call form unevaluated.
    void defineSpecialForm(std::string_view name, SpecialForm form);

    /// Binds the name (upper-cased) to a plug-in function with the
    /// application's code. BadName for an empty name or one the reader could
    /// not read back as a symbol.
    DefineStatus defineExternal(std::string_view name, ApplicationKey application, int code);
    /// Removes the binding when the name is bound to that application's
    /// function with that code; NotDefined otherwise.
    DefineStatus undefineExternal(std::string_view name, ApplicationKey application, int code);
    /// Removes every function and handler of an application (it is being
    /// unloaded), so no call can reach its code any more.
    void forgetApplication(ApplicationKey application);
    ExternalFunctions& externalFunctions() { return m_external; }

    /// The value of a selection set handed to the LISP by the host or a
    /// plug-in; the host's `ssFree` runs when no value holds it any more.
    Value adoptSelectionSet(NamePair set);
    /// How many such sets values hold now.
    std::size_t heldSelectionSets() const;

    // --- Evaluation primitives, for built-ins and host functions ------------

    Value eval(const Value& form);
    /// Applies a function value (a built-in, a plug-in function, a LAMBDA
    /// list or a defun's list), or the value of a symbol naming one, to
    /// evaluated arguments.
    Value apply(const Value& function, Arguments arguments);
    /// Evaluates the forms of a body in order; the value of the last one.
    Value evalBody(const Value& forms);
    /// Throws "Function cancelled" when a cancel was requested; loops call it
    /// at every turn.
    void checkCancel();
    /// Loads a file: the file search finds name (".lsp" added when it has no
    /// extension), its expressions are evaluated in order inside the current
    /// evaluation, and the value of the last is the result. nullopt when the
    /// file is not found or cannot be read; errors inside it propagate.
    std::optional<Value> loadFile(std::string_view name);

    LispHost& host() { return m_host; }
    void write(std::string_view text) { m_host.write(text); }

    /// The value `(princ)` and `ads_retvoid` return: a symbol with an empty
    /// name, which prints as nothing.
    static Value voidValue();

    /// The deepest nesting of function calls before "LISP stack overflow";
    /// the error comes earlier when the thread's stack is nearly used up.
    static constexpr int kMaxDepth = 100000;

private:
    friend class DynamicBindings;

    Value evalCall(const Value& form);
    Value applyUserFunction(const Value& function, Arguments arguments);
    Value callExternal(const ExternalFunction& function, Arguments arguments);
    Value& slot(const Symbol& symbol);
    EvalResult runTopLevel(const Value& form, const std::string& firstLine);
    void report(LispError& error, const Value* form);

    struct LoadContext {
        std::string origin;
        int line;
    };

    LispHost& m_host;
    std::vector<Value> m_values;
    std::vector<LispObserver*> m_observers;
    std::deque<std::string> m_queue;
    ExternalFunctions m_external;
    std::shared_ptr<SelectionSetOwner> m_selectionSets;
    std::vector<LoadContext> m_loads;
    int m_depth = 0;
    int m_topLevelDepth = 0;
    bool m_inErrorHandler = false;
    std::atomic<bool> m_cancelRequested{false};
};

/// Saves the bindings of symbols and puts them back when it dies, also when
/// an error unwinds: the dynamic scope of arguments, locals and `foreach`.
class DynamicBindings {
public:
    explicit DynamicBindings(Interpreter& interpreter) : m_interpreter(interpreter) {}
    ~DynamicBindings();
    DynamicBindings(const DynamicBindings&) = delete;
    DynamicBindings& operator=(const DynamicBindings&) = delete;

    void bind(const Symbol& symbol, Value value);

private:
    Interpreter& m_interpreter;
    std::vector<std::pair<const Symbol*, Value>> m_saved;
};

/// A "C:NAME" function that the editor runs as the command NAME.
class CommandFunction {
public:
    /// The command name as the user typed it, without "C:".
    const std::string& command() const { return m_command; }
    /// Runs the function as a top-level expression.
    EvalResult run() const;

private:
    friend std::optional<CommandFunction> findCommandFunction(std::string_view command);
    CommandFunction(Interpreter& interpreter, std::string command)
        : m_interpreter(&interpreter), m_command(std::move(command)) {}
    Interpreter* m_interpreter;
    std::string m_command;
};

/// The "C:<command>" function of the active interpreter; nullopt when there
/// is none or no interpreter is active.
std::optional<CommandFunction> findCommandFunction(std::string_view command);

/// Drains the active interpreter's queue (see
/// `Interpreter::drainQueuedExpressions`); 0 without one.
std::size_t drainQueuedExpressions();

} // namespace cad::lisp
