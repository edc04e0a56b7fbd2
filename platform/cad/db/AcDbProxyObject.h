// Stand-ins for objects and entities whose class is not registered (a
// plug-in that is not loaded): they keep the data as it was filed and write
// it back unchanged, so saving the drawing loses nothing.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/FiledItem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cad {

/// What a proxy keeps: the class it stands for and the data after the
/// known base fields, as DWG values (filled by dwgInFields from a filer that
/// reports item types, AcDbDwgFiler::readNextItem) and/or as DXF groups
/// (filled by dxfInFields up to the xdata or end of object, subclass
/// markers included).
struct ProxyData {
    std::string className;
    std::string dxfName;
    std::string appName;
    int proxyFlags = 0;
    std::vector<DwgItem> dwgItems;
    std::vector<DxfItem> dxfItems;
    bool hasDwgData = false;
    bool hasDxfData = false;
};

/// The proxy objects and entities alive in the process (in a database or
/// not); none means a class registration has nothing to revive.
std::size_t liveProxyCount();

} // namespace cad

/// Writing to a DWG filer replays dwgItems after the base fields; to a DXF
/// filer dxfItems. A proxy written to the kind of filer it was not read
/// from writes only its base fields (its class's own data cannot be
/// converted) and answers eNotAllowedForThisProxy.
class AcDbProxyObject : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbProxyObject);

public:
    AcDbProxyObject();
    ~AcDbProxyObject() override;

    const char* originalClassName() const { return m_data.className.c_str(); }
    const char* originalDxfName() const { return m_data.dxfName.c_str(); }
    const char* applicationDescription() const { return m_data.appName.c_str(); }
    int proxyFlags() const { return m_data.proxyFlags; }
    const cad::ProxyData& proxyData() const { return m_data; }
    /// For the readers that create proxies; requires write.
    cad::ProxyData& proxyData() { return m_data; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    /// Erase only when the original class allowed it.
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

private:
    cad::ProxyData m_data;
};

/// The entity counterpart: its AcDbEntity fields (layer, colour) are read
/// and kept as an entity's; the rest as in AcDbProxyObject.
class AcDbProxyEntity : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbProxyEntity);

public:
    AcDbProxyEntity();
    ~AcDbProxyEntity() override;

    const char* originalClassName() const { return m_data.className.c_str(); }
    const char* originalDxfName() const { return m_data.dxfName.c_str(); }
    const char* applicationDescription() const { return m_data.appName.c_str(); }
    int proxyFlags() const { return m_data.proxyFlags; }
    const cad::ProxyData& proxyData() const { return m_data; }
    cad::ProxyData& proxyData() { return m_data; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

private:
    cad::ProxyData m_data;
};
