// Selection sets held by LISP values. A set that the host or a plug-in hands
// to LISP belongs to LISP from then on: when the last value that holds it dies,
// its owner asks the host to free it.
#pragma once

#include "platform/cad/lisp/Value.h"

#include <functional>
#include <map>
#include <memory>

namespace cad::lisp {

class SelectionSetOwner;

class SelectionSetHandle {
public:
    /// A handle that frees nothing when it dies (the host keeps the set).
    explicit SelectionSetHandle(NamePair name) : m_name(name) {}
    SelectionSetHandle(NamePair name, std::shared_ptr<SelectionSetOwner> owner)
        : m_name(name), m_owner(std::move(owner)) {}
    ~SelectionSetHandle();
    SelectionSetHandle(const SelectionSetHandle&) = delete;
    SelectionSetHandle& operator=(const SelectionSetHandle&) = delete;

    NamePair name() const { return m_name; }

private:
    NamePair m_name;
    std::shared_ptr<SelectionSetOwner> m_owner;
};

/// Gives out one handle per set name, so that a set handed over twice is still
/// freed once, and frees each set through the release function when its handle
/// dies. `detach` stops all freeing (the host is going away).
class SelectionSetOwner : public std::enable_shared_from_this<SelectionSetOwner> {
public:
    using Release = std::function<void(NamePair)>;

    explicit SelectionSetOwner(Release release) : m_release(std::move(release)) {}

    /// The value holding the set of that name, owned from now on.
    Value adopt(NamePair name);
    void detach();
    /// The number of sets currently held by live values.
    std::size_t heldCount() const { return m_handles.size(); }

private:
    friend class SelectionSetHandle;
    void released(NamePair name);

    Release m_release;
    std::map<NamePair, std::weak_ptr<const SelectionSetHandle>> m_handles;
};

} // namespace cad::lisp
