// Small helpers the entity classes share for their DXF filing: reading the
// groups of one subclass, angles in degrees, object coordinates, and names
// of symbol table records that DXF files use in place of ids.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <string>

class AcDbDatabase;

namespace cad::dxf_fields {

/// Reads the groups of the current subclass until the object ends or the
/// next subclass marker (100), which is left unread: onGroup gets each
/// group's code and takes the value it wants with the filer's value readers
/// (or the helpers below); a group it does not take is passed over.
/// Answers the filer's status.
template <class OnGroup>
Acad::ErrorStatus readSubclassGroups(AcDbDxfFiler* filer, OnGroup&& onGroup) {
    int code = 0;
    while (true) {
        Acad::ErrorStatus es = filer->readGroupCode(code);
        if (es == Acad::eEndOfObject)
            break;
        if (es != Acad::eOk)
            return es;
        if (code == AcDb::kDxfSubclass) {
            filer->pushBackItem();
            break;
        }
        onGroup(code);
    }
    return filer->filerStatus();
}

// The value of the group readGroupCode answered last, as a result buffer
// of its code would carry it (zero when the group is of another kind).
inline double realOf(AcDbDxfFiler* filer) {
    double value = 0.0;
    (void)filer->readDouble(value);
    return value;
}
inline Adesk::Int16 shortOf(AcDbDxfFiler* filer) {
    Adesk::Int16 value = 0;
    (void)filer->readInt16(value);
    return value;
}
inline Adesk::Int32 longOf(AcDbDxfFiler* filer) {
    Adesk::Int32 value = 0;
    (void)filer->readInt32(value);
    return value;
}
inline AcGePoint3d pointOf(AcDbDxfFiler* filer) {
    AcGePoint3d value;
    (void)filer->readPoint3d(value);
    return value;
}
inline AcGeVector3d vectorOf(AcDbDxfFiler* filer) {
    AcGeVector3d value;
    (void)filer->readVector3d(value);
    return value;
}
inline std::string textOf(AcDbDxfFiler* filer) {
    std::string value;
    (void)filer->readString(value);
    return value;
}

/// Enters the subclass `name`: true at its marker, and true where no marker
/// follows at all, as in files of writers that leave the markers out (R12,
/// and later entities from some libraries); false at another subclass's
/// marker, which is left unread.
bool enterSubclass(AcDbDxfFiler* filer, const char* name);

inline AcGePoint3d point(const resbuf& rb) {
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}
inline AcGeVector3d vector(const resbuf& rb) {
    return AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}
inline std::string text(const resbuf& rb) {
    return rb.resval.rstring ? std::string(rb.resval.rstring) : std::string();
}

/// DXF stores angles in degrees; the database keeps radians.
double degrees(double radians);
double radians(double degrees);

/// A normal from a file: a zero or non-finite vector is repaired to +Z, as
/// readers of the format do, rather than poisoning later transforms.
AcGeVector3d sanitizedNormal(const AcGeVector3d& normal);

/// World to object coordinates of `normal` and back (the identity for +Z).
AcGePoint3d toOcs(const AcGePoint3d& wcs, const AcGeVector3d& normal);
AcGePoint3d toWcs(const AcGePoint3d& ocs, const AcGeVector3d& normal);

/// The record of that name in the text style table / block table of db;
/// null when there is none or db is null.
AcDbObjectId textStyleId(AcDbDatabase* db, const std::string& name);
AcDbObjectId blockId(AcDbDatabase* db, const std::string& name);
/// The name of a symbol table record; empty when it cannot be read.
std::string recordName(AcDbObjectId recordId);

/// Writes a point in the object coordinates of normal.
Acad::ErrorStatus writeOcsPoint(AcDbDxfFiler* filer, AcDb::DxfCode code, const AcGePoint3d& wcs,
                                const AcGeVector3d& normal);
/// Writes 210 unless the normal is +Z, as the format allows.
Acad::ErrorStatus writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& normal);

} // namespace cad::dxf_fields
