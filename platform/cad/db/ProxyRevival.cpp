// Proxy revival: the proxy's data filed out through a memory filer of the
// kind it came from and filed into a new object of its class.
#include "platform/cad/db/ProxyRevival.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/rx/AcRxClass.h"

#include <memory>
#include <vector>

namespace cad {

namespace {

const ProxyData* proxyDataOf(const AcDbObject* obj) {
    if (const auto* proxy = AcDbProxyObject::cast(obj)) {
        return &proxy->proxyData();
    }
    if (const auto* proxy = AcDbProxyEntity::cast(obj)) {
        return &proxy->proxyData();
    }
    return nullptr;
}

/// The registered class a proxy stands for, when an object of it can take
/// the proxy's place (an entity for an entity, an object for an object).
const AcRxClass* liveClassOf(const AcDbObject* obj, const ProxyData& data) {
    const AcRxClass* cls = rx::findClass(data.className.c_str());
    if (!cls || !cls->constructor() || !cls->isDerivedFrom(AcDbObject::desc()) ||
        cls->isDerivedFrom(AcDbProxyObject::desc()) ||
        cls->isDerivedFrom(AcDbProxyEntity::desc())) {
        return nullptr;
    }
    const bool entity = AcDbProxyEntity::cast(obj) != nullptr;
    return cls->isDerivedFrom(AcDbEntity::desc()) == entity ? cls : nullptr;
}

/// A new object of `cls` filed from the proxy's data, or null.
AcDbObject* revived(AcDbDatabase& db, AcDbObjectId id, const AcRxClass* cls) {
    AcDbObject* proxy = nullptr;
    if (acdbOpenAcDbObject(proxy, id, AcDb::kForRead, true) != Acad::eOk) {
        return nullptr;
    }
    const ProxyData* data = proxyDataOf(proxy);
    std::unique_ptr<AcDbObject> fresh(AcDbObject::cast(cls->create()));
    Acad::ErrorStatus es = Acad::eNotApplicable;
    if (fresh && data && data->hasDwgData) {
        MemoryDwgFiler out(&db, AcDb::kFileFiler);
        if (proxy->dwgOutFields(&out) == Acad::eOk) {
            MemoryDwgFiler in(&db, AcDb::kFileFiler);
            in.setBuffer(out.buffer());
            es = fresh->dwgInFields(&in);
        }
    } else if (fresh && data && data->hasDxfData) {
        MemoryDxfFiler out(&db);
        if (proxy->dxfOutFields(&out) == Acad::eOk) {
            MemoryDxfFiler in(&db);
            in.setItems(out.items());
            es = fresh->dxfInFields(&in);
        }
    }
    proxy->close();
    return es == Acad::eOk ? fresh.release() : nullptr;
}

} // namespace

namespace {

using Found = std::vector<std::pair<AcDbObjectId, const AcRxClass*>>;

void collect(AcDbObjectId id, Found& found) {
    const AcDbObject* obj = DbInternals::peek(id);
    if (const ProxyData* data = proxyDataOf(obj)) {
        if (const AcRxClass* cls = liveClassOf(obj, *data)) {
            found.emplace_back(id, cls);
        }
    }
}

std::size_t revive(AcDbDatabase& db, const Found& found) {
    std::size_t count = 0;
    for (const auto& [id, cls] : found) {
        AcDbObject* fresh = revived(db, id, cls);
        if (!fresh) {
            continue;
        }
        if (DbInternals::replaceObject(id, fresh) != Acad::eOk) {
            delete fresh;
            continue;
        }
        DbInternals::closeQuietly(*fresh);
        ++count;
    }
    return count;
}

} // namespace

std::size_t reviveProxies(AcDbDatabase& db) {
    // Loading a plug-in registers classes: without a proxy anywhere, a walk
    // over every object of every drawing would find nothing.
    if (liveProxyCount() == 0)
        return 0;
    Found found;
    DbInternals::forEachObject(db, [&](AcDbObjectId id) { collect(id, found); });
    return revive(db, found);
}

std::size_t reviveProxies(AcDbDatabase& db, const std::vector<AcDbObjectId>& candidates) {
    Found found;
    for (AcDbObjectId id : candidates) {
        if (id.database() == &db) {
            collect(id, found);
        }
    }
    return revive(db, found);
}

std::size_t reviveProxies() {
    std::size_t count = 0;
    // A copy: reviving opens objects, which must not change the list.
    const std::vector<AcDbDatabase*> databases = DbInternals::liveDatabases();
    for (AcDbDatabase* db : databases) {
        count += reviveProxies(*db);
    }
    return count;
}

namespace {
/// Proxies are revived whenever a module has registered its classes.
const bool kListening = (rx::addHierarchyListener([] { reviveProxies(); }), true);
} // namespace

} // namespace cad
