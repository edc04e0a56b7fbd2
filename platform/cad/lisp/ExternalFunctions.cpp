// Handler table of plug-in function codes and the application of a call.
#include "platform/cad/lisp/ExternalFunctions.h"

#include <dlfcn.h>

namespace cad::lisp {

namespace {
// Points at the key inside the innermost ApplicationScope. A pointer to the key is needed because
// the key itself may be null, which stands for the host and differs from having no scope.
const ApplicationKey* g_scopeApplication = nullptr;
} // namespace

ApplicationKey applicationOf(const void* address) {
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded module; the address then serves as its
    // own key.
    if (address && dladdr(address, &info) != 0 && info.dli_fbase)
        return info.dli_fbase;
    return address;
}

ApplicationScope::ApplicationScope(ApplicationKey application)
    : m_application(application), m_previous(g_scopeApplication) {
    g_scopeApplication = &m_application;
}

ApplicationScope::~ApplicationScope() {
    // Each scope restores what it found, so scopes must end in the reverse order of their
    // creation.
    g_scopeApplication = m_previous;
}

const ApplicationKey* ApplicationScope::current() {
    return g_scopeApplication;
}

void ExternalFunctions::bind(ApplicationKey application, int code, ExternalHandler handler) {
    if (handler)
        m_handlers[{application, code}] = handler;
    else
        m_handlers.erase({application, code});
}

ExternalHandler ExternalFunctions::handler(ApplicationKey application, int code) const {
    auto found = m_handlers.find({application, code});
    return found == m_handlers.end() ? nullptr : found->second;
}

void ExternalFunctions::forget(ApplicationKey application) {
    // erase returns the next iterator, since an erased one can no longer be advanced.
    for (auto it = m_handlers.begin(); it != m_handlers.end();)
        it = it->first.first == application ? m_handlers.erase(it) : std::next(it);
}

} // namespace cad::lisp
