// Class descriptors of the runtime class system: name, parent, proxy flags,
// factory, DXF name and application name; registered in the class
// dictionary ("ClassDictionary" of acrxSysRegistry()).
#pragma once

#include "platform/cad/rx/AcRxObject.h"

#include <atomic>
#include <string>

using AcRxPseudoConstructor = AcRxObject* (*)();

class AcRxClass : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcRxClass);

public:
    /// What a proxy of an object of this class may do when the class is not
    /// registered (the values of the host's proxy flags).
    enum ProxyFlags {
        kNoOperation = 0,
        kEraseAllowed = 0x1,
        kTransformAllowed = 0x2,
        kColorChangeAllowed = 0x4,
        kLayerChangeAllowed = 0x8,
        kLinetypeChangeAllowed = 0x10,
        kAllAllowedBits = 0x1f,
    };

    const char* name() const { return m_name.c_str(); }
    const char* dxfName() const { return m_dxfName.c_str(); }
    const char* appName() const { return m_appName.c_str(); }
    int proxyFlags() const { return m_proxyFlags; }
    /// The parent's descriptor; null for AcRxObject and while the parent is
    /// not registered yet (it is resolved as soon as it is).
    AcRxClass* myParent() const {
        // Inline: every cast walks the parents. Casts run on several threads
        // while a drawing is read or saved, so the parent found late is kept
        // atomically.
        AcRxClass* parent = m_parent.load(std::memory_order_acquire);
        return parent != nullptr || m_parentName.empty() ? parent : resolveParent();
    }
    const char* parentName() const { return m_parentName.c_str(); }
    /// A new object of this class from its factory, or null when the class
    /// has none.
    AcRxObject* create() const;
    AcRxPseudoConstructor constructor() const { return m_factory; }
    /// True when this class is aClass or one of its descendants.
    bool isDerivedFrom(const AcRxClass* aClass) const {
        // A chain longer than this means a cycle in the parent names.
        int guard = 256;
        for (const AcRxClass* cls = this; cls != nullptr && guard-- > 0; cls = cls->myParent()) {
            if (cls == aClass)
                return true;
        }
        return false;
    }
    /// False once deleteAcRxClass removed the class from the dictionary.
    bool isRegistered() const { return m_registered; }

    // Filled by the registry only.
    AcRxClass(const char* name, const char* parentName, int proxyFlags,
              AcRxPseudoConstructor factory, const char* dxfName, const char* appName);
    void redefine(const char* parentName, int proxyFlags, AcRxPseudoConstructor factory,
                  const char* dxfName, const char* appName);
    void setRegistered(bool registered) { m_registered = registered; }

private:
    /// The parent found by its name (and kept), or null.
    AcRxClass* resolveParent() const;

    std::string m_name;
    std::string m_parentName;
    std::string m_dxfName;
    std::string m_appName;
    int m_proxyFlags = 0;
    AcRxPseudoConstructor m_factory = nullptr;
    mutable std::atomic<AcRxClass*> m_parent{nullptr};
    bool m_registered = true;
};

/// Registers a class under its name in the class dictionary and returns its
/// descriptor. Registering a name again updates that descriptor in place
/// (same pointer), so a reloaded application keeps working objects' isA().
/// An empty or null name is a programming error (asserted).
AcRxClass* newAcRxClass(const char* className, const char* parentClassName, int proxyFlags = 0,
                        AcRxPseudoConstructor pseudoConstructor = nullptr,
                        const char* dxfName = nullptr, const char* appName = nullptr);

/// Resolves every registered class's parent by name. Classes whose parent is
/// not registered keep a null parent (they are reported on standard error).
void acrxBuildClassHierarchy();

/// Removes the class from the class dictionary. The descriptor stays
/// allocated (objects of the class may still point at it) until the process
/// ends; it reports isRegistered() false. Null is ignored.
void deleteAcRxClass(AcRxClass* pClass);
