// The handlers that plug-ins bind to their function codes, and the stack of
// plug-in function calls in progress, from which a handler takes its arguments
// and to which it gives its result.
#pragma once

#include "platform/cad/lisp/ExternalFunction.h"
#include "platform/cad/lisp/Subr.h"
#include "platform/cad/lisp/Value.h"

#include <map>
#include <utility>
#include <vector>

namespace cad::lisp {

/// The key of the application that a code address or data address belongs
/// to: the base address of its loaded module, or the address itself when it
/// lies in no module (tests use such made-up keys).
ApplicationKey applicationOf(const void* address);

/// Makes the ADS calls made while it lives count as calls of the given
/// application, whatever module they come from. The host does not need it
/// (calls are assigned to the module they come from); it serves hosts that
/// register functions on behalf of an application, and tests.
class ApplicationScope {
public:
    explicit ApplicationScope(ApplicationKey application);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    /// The application of the innermost scope, or nullopt outside any.
    static const ApplicationKey* current();

private:
    ApplicationKey m_application;
    const ApplicationKey* m_previous;
};

/// One call of a plug-in function in progress.
struct ExternalCall {
    const ExternalFunction* function = nullptr;
    Arguments arguments;
    /// What the handler returned with `ads_ret...`; nil until then.
    Value result;
};

class ExternalFunctions {
public:
    /// Binds (or with a null handler unbinds) a code of an application.
    void bind(ApplicationKey application, int code, ExternalHandler handler);
    /// The handler bound to the code, or null.
    ExternalHandler handler(ApplicationKey application, int code) const;
    /// Drops every handler of the application (it is being unloaded).
    void forget(ApplicationKey application);

    /// The innermost call in progress, or null outside any plug-in function.
    ExternalCall* currentCall() { return m_calls.empty() ? nullptr : m_calls.back(); }

    /// Keeps a call on the stack while it lives.
    class CallScope {
    public:
        CallScope(ExternalFunctions& functions, ExternalCall& call) : m_functions(functions) {
            m_functions.m_calls.push_back(&call);
        }
        ~CallScope() { m_functions.m_calls.pop_back(); }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ExternalFunctions& m_functions;
    };

private:
    std::map<std::pair<ApplicationKey, int>, ExternalHandler> m_handlers;
    std::vector<ExternalCall*> m_calls;
};

} // namespace cad::lisp
