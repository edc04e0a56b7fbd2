// The ADS functions over the active interpreter. The application a call
// comes from is the module that holds the code that called, unless an
// ApplicationScope says otherwise.
#include "platform/cad/lisp/adslisp.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/ExternalFunctions.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/Reader.h"
#include "platform/cad/lisp/ResbufConversion.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Symbol.h"

using cad::lisp::ApplicationKey;
using cad::lisp::ApplicationScope;
using cad::lisp::ChainShape;
using cad::lisp::DefineStatus;
using cad::lisp::ExternalCall;
using cad::lisp::Interpreter;
using cad::lisp::Value;

namespace {

// C entry points by which a plug-in defines functions, reads the arguments of the call in
// progress, sets its result, and exchanges symbol values with LISP. Each finds the active
// interpreter, directly or through currentCall, and runs inside guarded, which turns exceptions
// into a failure value. Definitions are keyed by application: a current scope wins over the module
// found from the return address. The ads_ret functions only store into the current call's record,
// so they need a call in progress, and the last successful one decides the result.
ApplicationKey callingApplication(const void* returnAddress) {
    if (const ApplicationKey* scoped = ApplicationScope::current())
        return *scoped;
    return cad::lisp::applicationOf(returnAddress);
}

ExternalCall* currentCall() {
    Interpreter* lisp = Interpreter::active();
    return lisp ? lisp->externalFunctions().currentCall() : nullptr;
}

int setResult(Value value) {
    ExternalCall* call = currentCall();
    // With no call in progress there is nowhere to put the value, so it is dropped and the plug-in
    // gets RTERROR.
    if (!call)
        return RTERROR;
    call->result = std::move(value);
    return RTNORM;
}

bool validName(const char* name) {
    // Null is tested first, so a missing name fails just as an ill-formed one does.
    return name && cad::lisp::isSymbolName(name);
}

/// Runs the body of an ADS function; nothing thrown inside (memory running
/// out) reaches the plug-in that called.
template <class Result, class Body>
Result guarded(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace

extern "C" {

int ads_defun(const char* name, short funcNumber) {
    // Must be read here and not in the lambda, where the return address would point into this
    // module instead of the plug-in.
    const void* caller = __builtin_return_address(0);
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp || !validName(name))
            return RTERROR;
        ApplicationKey application = callingApplication(caller);
        // Each status other than Ok becomes RTERROR, so the plug-in cannot tell the reasons apart.
        return lisp->defineExternal(name, application, funcNumber) == DefineStatus::Ok ? RTNORM
                                                                                       : RTERROR;
    });
}

int ads_undef(const char* name, short funcNumber) {
    // Read outside the lambda for the same reason as in ads_defun.
    const void* caller = __builtin_return_address(0);
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp || !validName(name))
            return RTERROR;
        ApplicationKey application = callingApplication(caller);
        return lisp->undefineExternal(name, application, funcNumber) == DefineStatus::Ok ? RTNORM
                                                                                         : RTERROR;
    });
}

int ads_regfunc(int (*handler)(void), int funcNumber) {
    const void* caller = __builtin_return_address(0);
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp)
            return RTERROR;
        ApplicationKey application = callingApplication(caller);
        lisp->externalFunctions().bind(application, funcNumber, handler);
        return RTNORM;
    });
}

int ads_getfuncode(void) {
    return guarded(RTERROR, [&]() -> int {
        ExternalCall* call = currentCall();
        // The code is the number the function was defined with, by which a plug-in with several
        // functions picks the one to run.
        return call ? call->function->code() : RTERROR;
    });
}

resbuf* ads_getargs(void) {
    // The cast fixes the deduced result type as resbuf*; a bare nullptr would deduce
    // std::nullptr_t.
    return guarded(static_cast<resbuf*>(nullptr), [&]() -> resbuf* {
        ExternalCall* call = currentCall();
        // Null stands for a call without arguments as well as for no call at all.
        if (!call || call->arguments.empty())
            return nullptr;
        return cad::lisp::toResbufChain(call->arguments);
    });
}

int ads_retvoid(void) {
    return guarded(RTERROR, [] { return setResult(Interpreter::voidValue()); });
}

int ads_retnil(void) {
    return guarded(RTERROR, [] { return setResult(Value()); });
}

int ads_rett(void) {
    return guarded(RTERROR, [] { return setResult(Value::t()); });
}

int ads_retint(int value) {
    return guarded(RTERROR, [&] { return setResult(Value::integer(value)); });
}

int ads_retreal(ads_real value) {
    return guarded(RTERROR, [&] { return setResult(Value::real(value)); });
}

int ads_retpoint(const ads_point point) {
    return guarded(RTERROR, [&]() -> int {
        if (!point)
            return RTERROR;
        // Z is read as well, so even a flat point needs all three elements.
        return setResult(cad::lisp::pointValue({point[X], point[Y], point[Z]}));
    });
}

int ads_retstr(const char* text) {
    return guarded(RTERROR, [&]() -> int {
        if (!text)
            return RTERROR;
        // The text is copied into a std::string, so the plug-in may reuse its buffer after the
        // call.
        return setResult(Value::string(text));
    });
}

int ads_retname(const ads_name name, int type) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        // The call is checked before a set is adopted: LISP owns an adopted set, so with no call
        // to hold the value, the set would be freed as the temporary died.
        if (!lisp || !currentCall() || !name)
            return RTERROR;
        cad::lisp::NamePair pair{name[0], name[1]};
        if (type == RTENAME)
            return setResult(Value::entityName(pair));
        if (type == RTPICKS)
            return setResult(lisp->adoptSelectionSet(pair));
        return RTERROR;
    });
}

int ads_retlist(const resbuf* list) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        // Tested before the conversion, which adopts the RTPICKS sets it meets in the chain.
        if (!lisp || !currentCall())
            return RTERROR;
        // A null chain converts to nil and succeeds; a malformed one leaves the earlier result as
        // it was.
        std::optional<Value> value = cad::lisp::fromResbufChain(list, ChainShape::List, lisp);
        return value ? setResult(std::move(*value)) : RTERROR;
    });
}

int ads_retval(const resbuf* value) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp || !currentCall())
            return RTERROR;
        // A lone RTSHORT 5 becomes the integer 5 here, whereas ads_retlist makes it the list (5).
        // Several items become a list in both.
        std::optional<Value> converted =
            cad::lisp::fromResbufChain(value, ChainShape::Single, lisp);
        return converted ? setResult(std::move(*converted)) : RTERROR;
    });
}

int ads_getsym(const char* name, resbuf** value) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        // Tested alone and first, because the next step writes through it. From there on, a
        // failure leaves the caller with a null chain.
        if (!value)
            return RTERROR;
        *value = nullptr;
        if (!lisp || !validName(name))
            return RTERROR;
        // A nil value still gives a chain, of type RTNIL, so null means the value has no buffer
        // form or memory ran out. The plug-in releases the chain.
        resbuf* chain = cad::lisp::toResbufChain(lisp->value(name));
        if (!chain)
            return RTERROR;
        *value = chain;
        return RTNORM;
    });
}

int ads_putsym(const char* name, resbuf* value) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp || !validName(name))
            return RTERROR;
        // Upper-casing makes "foo" and "FOO" the same symbol and lets the test below catch "t" and
        // "nil" in either case.
        std::string upper = cad::lisp::upperAscii(name);
        // T and NIL are refused before the conversion, so a rejected call adopts no selection set.
        if (upper == "T" || upper == "NIL")
            return RTERROR;
        std::optional<Value> converted =
            cad::lisp::fromResbufChain(value, ChainShape::Single, lisp);
        if (!converted)
            return RTERROR;
        lisp->setValue(cad::lisp::Symbol::intern(upper), std::move(*converted));
        return RTNORM;
    });
}

int ads_queueexpr(const char* expression) {
    return guarded(RTERROR, [&]() -> int {
        Interpreter* lisp = Interpreter::active();
        if (!lisp || !expression)
            return RTERROR;
        // RTNORM says only that the text was handed over; no value of the expression comes back
        // through this call.
        lisp->queueExpression(expression);
        return RTNORM;
    });
}
}
