// Special forms: quote, setq, defun, lambda, progn, if, cond, while, repeat,
// foreach, and, or.
#include "platform/cad/lisp/Builtins.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Symbol.h"

namespace cad::lisp::builtins {

namespace {

/// The argument forms of a call, checked against the counts; they stay in
/// the call form, so no list is copied.
class FormArguments {
public:
    // Implements the forms that decide for themselves which arguments to evaluate. Each handler
    // receives the whole call, head included, and FormArguments checks its count and shape before
    // anything is evaluated. The handler then evaluates the parts it needs through the
    // interpreter, and a body goes to evalBody as the remaining tail of the call. Errors leave as
    // exceptions, so assignments made before one stay in place. registerAll installs these forms
    // along with the other groups of built-ins.
    FormArguments(const Value& form, std::size_t min, std::size_t max) {
        const Value* cell = &form.cdr();
        for (; cell->isCons() && m_count <= kLimit; cell = &cell->cdr()) {
            if (m_count < kKept)
                m_items[m_count] = &cell->car();
            ++m_count;
        }
        // Only a call whose end was reached can be tested for a dotted tail, such as (if a . b).
        if (m_count <= kLimit && !cell->isNil())
            throwError("bad list: " + printValue(form, PrintStyle::Prin1));
        if (m_count < min)
            throwError("too few arguments");
        if (m_count > max)
            throwError("too many arguments");
    }
    std::size_t size() const { return m_count; }
    /// One of the first three argument forms.
    const Value& operator[](std::size_t i) const { return *m_items[i]; }

private:
    // The forms here take at most three fixed arguments before a body;
    // counting stops once a call has more than any form allows.
    static constexpr std::size_t kKept = 3;
    // Counting ends at 4, which already exceeds the largest bounded maximum, so size() is exact
    // only up to 3.
    static constexpr std::size_t kLimit = 3;
    // Borrowed pointers into the call form; a slot without an argument stays null, so an optional
    // argument needs a size() check before it is indexed.
    const Value* m_items[kKept] = {};
    std::size_t m_count = 0;
};

// The largest std::size_t, so the test for too many arguments can never succeed.
constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

// Interned once; callers recognise T by the address of its symbol, not by its spelling.
const Symbol& symbolT() {
    static const Symbol& t = Symbol::intern("T");
    return t;
}

/// A symbol that a program may bind: not nil and not the constant T.
const Symbol& assignable(const Value& target) {
    // nil has a kind of its own, so it is already refused here as not being a symbol.
    const Symbol& symbol = requireSymbol(target);
    if (&symbol == &symbolT())
        throwError("attempt to set a constant: T");
    return symbol;
}

// Run when a function is defined, so a bad list fails there and not at the first call. nil passes
// as no parameters; (x 5) and (x T) are refused, as is a dotted list.
void checkParameterList(const Value& params) {
    if (!params.isList() || !isProperList(params))
        throwBadArgumentType("listp", params);
    for (const Value& param : ListItems(params))
        if (param.kind() != Kind::Symbol || param.isSymbol(symbolT()))
            throwError("bad argument list: " + printValue(params, PrintStyle::Prin1));
}

Value quoteForm(Interpreter&, const Value& form) {
    return FormArguments(form, 1, 1)[0];
}

// Assigns pair by pair, so a later value sees earlier ones: (setq a 1 b a) sets both to 1. In
// (setq a 1 b) the missing value is noticed only after a has been set.
Value setqForm(Interpreter& lisp, const Value& form) {
    FormArguments(form, 2, kUnlimited);
    Value result;
    for (const Value* cell = &form.cdr(); cell->isCons(); cell = &cell->cdr().cdr()) {
        if (!cell->cdr().isCons())
            throwError("too few arguments");
        const Symbol& symbol = assignable(cell->car());
        result = lisp.eval(cell->cdr().car());
        lisp.setValue(symbol, result);
    }
    return result;
}

Value defunForm(Interpreter& lisp, const Value& form) {
    FormArguments arguments(form, 2, kUnlimited);
    const Symbol& name = assignable(arguments[0]);
    checkParameterList(arguments[1]);
    // A defined function is the list (parameters body...), as a LAMBDA
    // without its head, so programs can look at it and `apply` it.
    lisp.setValue(name, form.cdr().cdr());
    return arguments[0];
}

// Nothing is captured from the surroundings: (lambda (x) (+ x 1)) gives the plain list ((x) (+ x
// 1)), the same shape that DEFUN stores.
Value lambdaForm(Interpreter&, const Value& form) {
    FormArguments arguments(form, 1, kUnlimited);
    checkParameterList(arguments[0]);
    return form.cdr();
}

Value prognForm(Interpreter& lisp, const Value& form) {
    FormArguments(form, 0, kUnlimited);
    return lisp.evalBody(form.cdr());
}

Value ifForm(Interpreter& lisp, const Value& form) {
    FormArguments arguments(form, 2, 3);
    if (!lisp.eval(arguments[0]).isNil())
        return lisp.eval(arguments[1]);
    // Without an else form, a false test gives nil.
    return arguments.size() == 3 ? lisp.eval(arguments[2]) : Value();
}

Value condForm(Interpreter& lisp, const Value& form) {
    FormArguments(form, 0, kUnlimited);
    for (const Value& clause : ListItems(form.cdr())) {
        if (!clause.isCons())
            throwBadArgumentType("listp", clause);
        Value test = lisp.eval(clause.car());
        if (test.isNil())
            continue;
        // A clause with only a test returns the value of that test, kept from its single
        // evaluation: (cond (5)) gives 5.
        return clause.cdr().isNil() ? test : lisp.evalBody(clause.cdr());
    }
    return {};
}

Value whileForm(Interpreter& lisp, const Value& form) {
    FormArguments arguments(form, 1, kUnlimited);
    const Value& body = form.cdr().cdr();
    Value result;
    for (;;) {
        // Checked in every round, so that a loop with an empty body can still be cancelled.
        lisp.checkCancel();
        if (lisp.eval(arguments[0]).isNil())
            return result;
        result = lisp.evalBody(body);
    }
}

Value repeatForm(Interpreter& lisp, const Value& form) {
    FormArguments arguments(form, 1, kUnlimited);
    // The count is evaluated once; zero or a negative number skips the body and gives nil.
    std::int32_t count = requireInteger(lisp.eval(arguments[0]));
    const Value& body = form.cdr().cdr();
    Value result;
    for (std::int32_t i = 0; i < count; ++i) {
        lisp.checkCancel();
        result = lisp.evalBody(body);
    }
    return result;
}

Value foreachForm(Interpreter& lisp, const Value& form) {
    FormArguments arguments(form, 2, kUnlimited);
    const Symbol& name = assignable(arguments[0]);
    // Evaluated before the name is bound, so the list expression still sees the outer value of
    // that name. The result must be copied: requireList returns a reference to a temporary that
    // dies with this statement.
    Value list = requireList(lisp.eval(arguments[1]));
    const Value& body = form.cdr().cdr().cdr();
    DynamicBindings binding(lisp);
    binding.bind(name, Value());
    Value result;
    for (const Value& item : ListItems(list)) {
        lisp.checkCancel();
        lisp.setValue(name, item);
        result = lisp.evalBody(body);
    }
    return result;
}

// Stops at the first nil. The result is T, not the last value, and (and) without arguments is also
// T.
Value andForm(Interpreter& lisp, const Value& form) {
    FormArguments(form, 0, kUnlimited);
    for (const Value& argument : ListItems(form.cdr()))
        if (lisp.eval(argument).isNil())
            return {};
    return Value::t();
}

// Stops at the first value that is not nil and returns T in its place; (or) without arguments
// gives nil.
Value orForm(Interpreter& lisp, const Value& form) {
    FormArguments(form, 0, kUnlimited);
    for (const Value& argument : ListItems(form.cdr()))
        if (!lisp.eval(argument).isNil())
            return Value::t();
    return {};
}

} // namespace

void registerSpecialForms(Interpreter& lisp) {
    lisp.defineSpecialForm("QUOTE", quoteForm);
    // Shares the handler of QUOTE, so both return their argument unevaluated.
    lisp.defineSpecialForm("FUNCTION", quoteForm);
    lisp.defineSpecialForm("SETQ", setqForm);
    lisp.defineSpecialForm("DEFUN", defunForm);
    lisp.defineSpecialForm("LAMBDA", lambdaForm);
    lisp.defineSpecialForm("PROGN", prognForm);
    lisp.defineSpecialForm("IF", ifForm);
    lisp.defineSpecialForm("COND", condForm);
    lisp.defineSpecialForm("WHILE", whileForm);
    lisp.defineSpecialForm("REPEAT", repeatForm);
    lisp.defineSpecialForm("FOREACH", foreachForm);
    lisp.defineSpecialForm("AND", andForm);
    lisp.defineSpecialForm("OR", orForm);
}

void registerAll(Interpreter& lisp) {
    registerSpecialForms(lisp);
    registerListFunctions(lisp);
    registerNumberFunctions(lisp);
    registerStringFunctions(lisp);
    registerHostFunctions(lisp);
    // Set directly on the interpreter, since SETQ and SET refuse T. PI has no such guard, so
    // programs can rebind it.
    lisp.setValue(Symbol::intern("T"), Value::t());
    lisp.setValue(Symbol::intern("PI"), Value::real(3.14159265358979323846));
}

} // namespace cad::lisp::builtins
