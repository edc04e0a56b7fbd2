// Ownership of selection sets that LISP values hold.
#include "platform/cad/lisp/SelectionSet.h"

namespace cad::lisp {

SelectionSetHandle::~SelectionSetHandle() {
    if (m_owner)
        m_owner->released(m_name);
}

Value SelectionSetOwner::adopt(NamePair name) {
    if (auto found = m_handles.find(name); found != m_handles.end())
        if (auto live = found->second.lock())
            return Value::selectionSet(std::move(live));
    auto handle = std::make_shared<const SelectionSetHandle>(name, shared_from_this());
    m_handles[name] = handle;
    return Value::selectionSet(std::move(handle));
}

void SelectionSetOwner::detach() {
    m_release = nullptr;
}

void SelectionSetOwner::released(NamePair name) {
    auto found = m_handles.find(name);
    // A handle found expired here is the one dying now; a newer live handle of
    // the same name (the host reused the name) is left alone.
    if (found != m_handles.end() && found->second.expired())
        m_handles.erase(found);
    if (m_release)
        m_release(name);
}

} // namespace cad::lisp
