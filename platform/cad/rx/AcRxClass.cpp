// Class descriptors and the class registry behind the class dictionary.
// Descriptors are never freed while the process runs: objects of a class
// that was deleted still answer isA() with a valid pointer.
#include "platform/cad/rx/AcRxClass.h"

#include "platform/cad/rx/AcRxDictionary.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps one descriptor per class name until the process ends and finds parents by name on demand.
// newAcRxClass() creates the descriptor or redefines it in place, then marks it registered and
// enters it in the DXF index and the class dictionary. deleteAcRxClass() undoes those last three
// steps but leaves the descriptor in `all`, so lookups by class name must also test the registered
// flag.
struct ClassRegistry {
    /// Every descriptor ever made, by name; deleted ones stay here so that a
    /// re-registration reuses the same descriptor.
    std::map<std::string, std::unique_ptr<AcRxClass>> all;
    // Borrowed pointers into `all`; when two classes share a DXF name, the one indexed last holds
    // the entry.
    std::map<std::string, AcRxClass*> byDxfName;
};

ClassRegistry& registry() {
    // Built on the first call, so classes registered by static initializers in other files find it
    // ready.
    static ClassRegistry s_registry;
    return s_registry;
}

std::string orEmpty(const char* s) {
    return s != nullptr ? std::string(s) : std::string();
}

void indexDxfName(AcRxClass* cls) {
    if (cls->dxfName()[0] != '\0')
        registry().byDxfName[cls->dxfName()] = cls;
}

void unindexDxfName(AcRxClass* cls) {
    auto& byDxf = registry().byDxfName;
    auto it = byDxf.find(cls->dxfName());
    // Erase only an entry that is still this class's own: if A and then B registered the same DXF
    // name, deleting A must leave B's entry.
    if (it != byDxf.end() && it->second == cls)
        byDxf.erase(it);
}

} // namespace

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxClass, AcRxObject)

AcRxClass::AcRxClass(const char* name, const char* parentName, int proxyFlags,
                     AcRxPseudoConstructor factory, const char* dxfName, const char* appName)
    : m_name(orEmpty(name)), m_parentName(orEmpty(parentName)), m_dxfName(orEmpty(dxfName)),
      m_appName(orEmpty(appName)), m_proxyFlags(proxyFlags), m_factory(factory) {}

// Keeps the name and the address. The caller must take the old DXF name out of the index first,
// because it is lost here.
void AcRxClass::redefine(const char* parentName, int proxyFlags, AcRxPseudoConstructor factory,
                         const char* dxfName, const char* appName) {
    m_parentName = orEmpty(parentName);
    m_proxyFlags = proxyFlags;
    m_factory = factory;
    m_dxfName = orEmpty(dxfName);
    m_appName = orEmpty(appName);
    // The kept parent belongs to the old parent name; clearing it makes myParent() search again.
    m_parent.store(nullptr, std::memory_order_release);
}

AcRxClass* AcRxClass::resolveParent() const {
    // A miss leaves m_parent null, so the next myParent() call searches again and finds a parent
    // registered later.
    AcRxClass* parent = cad::rx::findClass(m_parentName.c_str());
    // A class that names itself as parent would otherwise form a loop that isDerivedFrom() leaves
    // only when its guard runs out.
    if (parent == this)
        return nullptr;
    m_parent.store(parent, std::memory_order_release);
    return parent;
}

AcRxObject* AcRxClass::create() const {
    return m_factory != nullptr ? m_factory() : nullptr;
}

AcRxClass* newAcRxClass(const char* className, const char* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const char* dxfName,
                        const char* appName) {
    assert(className != nullptr && className[0] != '\0' && "newAcRxClass needs a class name");
    // Still answers null for a bad name in builds where NDEBUG removes the assert.
    if (className == nullptr || className[0] == '\0')
        return nullptr;
    ClassRegistry& reg = registry();
    auto it = reg.all.find(className);
    AcRxClass* cls = nullptr;
    if (it == reg.all.end()) {
        auto owned = std::make_unique<AcRxClass>(className, parentClassName, proxyFlags,
                                                 pseudoConstructor, dxfName, appName);
        cls = owned.get();
        reg.all.emplace(className, std::move(owned));
    } else {
        cls = it->second.get();
        // Must come before redefine(): the index is searched by the current DXF name, and a
        // changed name would leave the old key pointing here.
        unindexDxfName(cls);
        cls->redefine(parentClassName, proxyFlags, pseudoConstructor, dxfName, appName);
    }
    // Matters for a descriptor revived after deleteAcRxClass(); a new one already starts out
    // registered.
    cls->setRegistered(true);
    indexDxfName(cls);
    acrxClassDictionary->atPut(className, cls);
    return cls;
}

namespace {
std::vector<void (*)()>& hierarchyListeners() {
    // Allocated and not deleted, so the list stays usable while other statics are destroyed at
    // exit.
    static auto* s_listeners = new std::vector<void (*)()>();
    return *s_listeners;
}
} // namespace

void acrxBuildClassHierarchy() {
    for (auto& [name, cls] : registry().all) {
        // myParent() is called for its effect too: it finds the parent and keeps it in the
        // descriptor.
        if (cls->isRegistered() && cls->parentName()[0] != '\0' && cls->myParent() == nullptr)
            std::fprintf(stderr, "class %s: parent class %s is not registered\n", name.c_str(),
                         cls->parentName());
    }
    // Runs after the parents were looked up, in the order added. A listener must not add another
    // one, since push_back() may move the vector under this loop.
    for (void (*listener)() : hierarchyListeners())
        listener();
}

void deleteAcRxClass(AcRxClass* pClass) {
    if (pClass == nullptr || !pClass->isRegistered())
        return;
    acrxClassDictionary->remove(pClass->name());
    unindexDxfName(pClass);
    pClass->setRegistered(false);
}

namespace cad::rx {

const char* macroName(const char* stringized) {
    static std::set<std::string> s_names;
    std::string name = orEmpty(stringized);
    // The size test keeps a lone quote from counting as both opening and closing quote. An
    // argument of just two quotes becomes an empty name.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    // Set nodes do not move, so the pointer stays valid as names are added, and equal names share
    // one pointer.
    return s_names.insert(name).first->c_str();
}

AcRxClass* registerClass(const char* name, const char* parentName, int proxyFlags,
                         AcRxObject* (*factory)(), const char* dxfName, const char* appName) {
    return newAcRxClass(name, parentName, proxyFlags, factory, dxfName, appName);
}

AcRxClass* findClass(const char* name) {
    if (name == nullptr)
        return nullptr;
    auto& all = registry().all;
    auto it = all.find(name);
    // A deleted class is still in the map, so its flag decides whether it is found.
    if (it == all.end() || !it->second->isRegistered())
        return nullptr;
    return it->second.get();
}

bool isRegistered(const AcRxClass* pClass) {
    return pClass != nullptr && pClass->isRegistered();
}

void addHierarchyListener(void (*listener)()) {
    hierarchyListeners().push_back(listener);
}

AcRxClass* findClassByDxfName(const char* dxfName) {
    if (dxfName == nullptr || dxfName[0] == '\0')
        return nullptr;
    auto& byDxf = registry().byDxfName;
    auto it = byDxf.find(dxfName);
    // No registered test is needed, because deleteAcRxClass() takes the class out of this index.
    return it != byDxf.end() ? it->second : nullptr;
}

} // namespace cad::rx
