// Proxies keep the filed data of classes nobody registered and write it
// back as it came. Data that came from DXF is carried through DWG filers
// (undo, copy, the native file) behind a marker string, so a drawing read
// from DXF and saved natively keeps it too.
#include "platform/cad/db/AcDbProxyObject.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/rx/AcRxClass.h"

#include <atomic>

ACRX_CONS_DEFINE_MEMBERS(AcDbProxyObject, AcDbObject)
ACRX_CONS_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity)

namespace {

/// First value of the DWG form of DXF-sourced proxy data; a class's own
/// data does not begin with this string. The form without the class is
/// what drawings saved before the class was carried hold; it is still read.
const char* const kDxfDataMarker = "\x01proxy-dxf-groups";
/// The same groups led by the class they stand for (DXF name, application,
/// proxy flags): a file reader knows only the class name, and without the
/// DXF name the groups could never be written to DXF again.
const char* const kDxfClassDataMarker = "\x01proxy-dxf-class-groups";

Acad::ErrorStatus captureDwg(AcDbDwgFiler* filer, cad::ProxyData& data) {
    std::vector<cad::DwgItem> items;
    cad::DwgItem item;
    Acad::ErrorStatus es;
    while ((es = filer->readNextItem(&item)) == Acad::eOk)
        items.push_back(item);
    if (es != Acad::eEndOfObject)
        return es;
    auto isString = [&](std::size_t i, const char* text) {
        return i < items.size() && items[i].type == cad::DwgItemType::kString &&
               (text == nullptr || items[i].bytes == text);
    };
    const bool withClass = isString(0, kDxfClassDataMarker);
    if (withClass || isString(0, kDxfDataMarker)) {
        // Replay the captured values to decode the groups. Every value is
        // checked to be there: a damaged file must fail, not read past them.
        std::size_t i = 1;
        bool complete = true;
        auto next = [&]() -> const cad::DwgItem& {
            static const cad::DwgItem kMissing;
            if (i >= items.size()) {
                complete = false;
                return kMissing;
            }
            return items[i++];
        };
        cad::ProxyData decoded = data;
        if (withClass) {
            if (!isString(1, nullptr) || !isString(2, nullptr))
                return Acad::eFilerError;
            decoded.dxfName = next().bytes;
            decoded.appName = next().bytes;
            decoded.proxyFlags = static_cast<int>(next().integer);
        }
        decoded.dxfItems.clear();
        const Adesk::Int64 count = next().integer;
        for (Adesk::Int64 n = 0; n < count && complete; ++n) {
            cad::DxfItem group;
            group.code = static_cast<short>(next().integer);
            switch (acutResbufKind(group.code)) {
            case ResbufKind::kPoint:
                for (double& coordinate : group.real)
                    coordinate = next().real[0];
                break;
            case ResbufKind::kReal:
                group.real[0] = next().real[0];
                break;
            case ResbufKind::kString:
                group.text = next().bytes;
                break;
            case ResbufKind::kBinary:
                next();
                group.text = next().bytes;
                break;
            case ResbufKind::kEntityName:
                group.id = next().id;
                break;
            case ResbufKind::kShort:
            case ResbufKind::kLong:
                group.integer = next().integer;
                break;
            case ResbufKind::kNone:
                break;
            }
            decoded.dxfItems.push_back(std::move(group));
        }
        if (!complete || i != items.size())
            return Acad::eFilerError;
        decoded.hasDxfData = true;
        decoded.hasDwgData = false;
        decoded.dwgItems.clear();
        data = std::move(decoded);
        return filer->filerStatus();
    }
    data.dwgItems = std::move(items);
    data.hasDwgData = true;
    return filer->filerStatus();
}

Acad::ErrorStatus replayDwg(AcDbDwgFiler* filer, const cad::ProxyData& data) {
    if (data.hasDwgData) {
        for (const cad::DwgItem& item : data.dwgItems) {
            if (cad::writeDwgItem(*filer, item) != Acad::eOk)
                break;
        }
    } else if (data.hasDxfData) {
        filer->writeString(kDxfClassDataMarker);
        filer->writeString(data.dxfName.c_str());
        filer->writeString(data.appName.c_str());
        filer->writeInt32(static_cast<Adesk::Int32>(data.proxyFlags));
        filer->writeInt32(static_cast<Adesk::Int32>(data.dxfItems.size()));
        for (const cad::DxfItem& item : data.dxfItems) {
            if (cad::writeDxfItemToDwg(*filer, item) != Acad::eOk)
                break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus captureDxf(AcDbDxfFiler* filer, cad::ProxyData& data) {
    std::vector<cad::DxfItem> items;
    resbuf rb{};
    Acad::ErrorStatus es;
    while ((es = filer->readItem(&rb)) == Acad::eOk) {
        if (rb.restype >= AcDb::kDxfXdAsciiString) {
            filer->pushBackItem();
            break;
        }
        items.push_back(cad::dxfItemFromResbuf(rb));
    }
    if (es != Acad::eOk && es != Acad::eEndOfObject)
        return es;
    data.dxfItems = std::move(items);
    data.hasDxfData = true;
    return filer->filerStatus();
}

Acad::ErrorStatus replayDxf(AcDbDxfFiler* filer, const cad::ProxyData& data) {
    if (!data.hasDxfData)
        return data.hasDwgData ? Acad::eNotAllowedForThisProxy : filer->filerStatus();
    for (const cad::DxfItem& item : data.dxfItems) {
        resbuf rb{};
        cad::dxfItemToResbufView(item, rb);
        if (filer->writeItem(rb) != Acad::eOk)
            break;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus eraseAllowed(const cad::ProxyData& data) {
    return (data.proxyFlags & AcRxClass::kEraseAllowed) != 0 ? Acad::eOk
                                                             : Acad::eNotAllowedForThisProxy;
}

} // namespace

namespace {

/// Proxy objects and entities alive in the process, in any database or
/// none: while there are none, registering classes has nothing to revive.
std::atomic<std::size_t> g_liveProxies{0};

} // namespace

std::size_t cad::liveProxyCount() {
    return g_liveProxies.load(std::memory_order_relaxed);
}

AcDbProxyObject::AcDbProxyObject() {
    g_liveProxies.fetch_add(1, std::memory_order_relaxed);
}
AcDbProxyObject::~AcDbProxyObject() {
    g_liveProxies.fetch_sub(1, std::memory_order_relaxed);
}

Acad::ErrorStatus AcDbProxyObject::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    return es != Acad::eOk ? es : captureDwg(filer, m_data);
}

Acad::ErrorStatus AcDbProxyObject::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    return es != Acad::eOk ? es : replayDwg(filer, m_data);
}

Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    return es != Acad::eOk ? es : captureDxf(filer, m_data);
}

Acad::ErrorStatus AcDbProxyObject::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    return es != Acad::eOk ? es : replayDxf(filer, m_data);
}

Acad::ErrorStatus AcDbProxyObject::subErase(Adesk::Boolean) {
    return eraseAllowed(m_data);
}

AcDbProxyEntity::AcDbProxyEntity() {
    g_liveProxies.fetch_add(1, std::memory_order_relaxed);
}
AcDbProxyEntity::~AcDbProxyEntity() {
    g_liveProxies.fetch_sub(1, std::memory_order_relaxed);
}

Acad::ErrorStatus AcDbProxyEntity::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    return es != Acad::eOk ? es : captureDwg(filer, m_data);
}

Acad::ErrorStatus AcDbProxyEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    return es != Acad::eOk ? es : replayDwg(filer, m_data);
}

Acad::ErrorStatus AcDbProxyEntity::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    return es != Acad::eOk ? es : captureDxf(filer, m_data);
}

Acad::ErrorStatus AcDbProxyEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    return es != Acad::eOk ? es : replayDxf(filer, m_data);
}

Acad::ErrorStatus AcDbProxyEntity::subErase(Adesk::Boolean) {
    return eraseAllowed(m_data);
}
