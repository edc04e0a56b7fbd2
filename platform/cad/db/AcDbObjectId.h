// Object ids: the identity of a drawing object while the drawing is open.
// An id points at a small stub owned by its database (stable address), so
// copying and comparing ids is free and an id stays valid after its object
// is erased.
#pragma once

#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/rx/AcArray.h"
#include "platform/cad/rx/AdeskTypes.h"

#include <cstddef>
#include <functional>

class AcDbDatabase;
namespace cad {
struct ObjectStub;
}

class AcDbObjectId {
public:
    constexpr AcDbObjectId() = default;
    explicit AcDbObjectId(cad::ObjectStub* stub) : m_stub(stub) {}

    static const AcDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    /// Not null and bound to an object of a live database.
    bool isValid() const;
    /// The object is erased (or was never loaded). False for a null id.
    bool isErased() const;
    /// The drawing the id belongs to; null for a null id.
    AcDbDatabase* database() const;
    /// The object's handle; null for a null id.
    AcDbHandle handle() const;
    /// The id's 32-bit number for diagnostics: unique within its drawing,
    /// never 0 for a non-null id; 0 for the null id.
    Adesk::Int32 asOldId() const;
    /// The stub behind the id, for the database's own code.
    cad::ObjectStub* stub() const { return m_stub; }

    friend bool operator==(const AcDbObjectId& a, const AcDbObjectId& b) {
        return a.m_stub == b.m_stub;
    }
    friend bool operator!=(const AcDbObjectId& a, const AcDbObjectId& b) {
        return a.m_stub != b.m_stub;
    }
    friend bool operator<(const AcDbObjectId& a, const AcDbObjectId& b) {
        return std::less<const cad::ObjectStub*>()(a.m_stub, b.m_stub);
    }

private:
    cad::ObjectStub* m_stub = nullptr;
};

/// The kinds of reference a filer distinguishes: hard references keep the
/// target alive through purge and wblock, owner references make the target
/// part of this object (cloned and filed with it).
class AcDbHardOwnershipId : public AcDbObjectId {
public:
    AcDbHardOwnershipId() = default;
    AcDbHardOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbSoftOwnershipId : public AcDbObjectId {
public:
    AcDbSoftOwnershipId() = default;
    AcDbSoftOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbHardPointerId : public AcDbObjectId {
public:
    AcDbHardPointerId() = default;
    AcDbHardPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbSoftPointerId : public AcDbObjectId {
public:
    AcDbSoftPointerId() = default;
    AcDbSoftPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;

template <>
struct std::hash<AcDbObjectId> {
    std::size_t operator()(const AcDbObjectId& id) const noexcept {
        return std::hash<const void*>()(id.stub());
    }
};
