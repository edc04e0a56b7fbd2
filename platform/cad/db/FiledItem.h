// One filed value held in memory, for the filers that keep data (memory
// filers, proxies of unregistered classes, xdata): a DWG value with its type,
// or a DXF group with its code.
#pragma once

#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AdeskTypes.h"
#include "platform/cad/rx/adsdef.h"

#include <cstdint>
#include <string>
#include <vector>

class AcDbDwgFiler;

namespace cad {

/// The types a DWG filer knows. The numbers are the tags of the memory
/// filer's byte stream; keep them.
enum class DwgItemType : std::uint8_t {
    kInt8 = 1,
    kInt16 = 2,
    kInt32 = 3,
    kInt64 = 4,
    kUInt8 = 5,
    kUInt16 = 6,
    kUInt32 = 7,
    kUInt64 = 8,
    kBool = 9,
    kDouble = 10,
    kString = 11,
    kBytes = 12,
    kPoint2d = 13,
    kPoint3d = 14,
    kVector2d = 15,
    kVector3d = 16,
    kHandle = 17,
    kHardOwnershipId = 18,
    kSoftOwnershipId = 19,
    kHardPointerId = 20,
    kSoftPointerId = 21,
};

/// A DWG value: integers (signed or not, and booleans) in integer, reals
/// and point or vector coordinates in real[0..2], strings and bytes in
/// bytes, handles in handle, ids in id.
struct DwgItem {
    DwgItemType type = DwgItemType::kInt32;
    Adesk::Int64 integer = 0;
    double real[3] = {0.0, 0.0, 0.0};
    std::string bytes;
    AcDbHandle handle;
    AcDbObjectId id;

    friend bool operator==(const DwgItem& a, const DwgItem& b);
};

/// Writes the item through the filer's typed writer for its type.
Acad::ErrorStatus writeDwgItem(AcDbDwgFiler& filer, const DwgItem& item);

/// A DXF group: code, and its value by the code's kind (acutResbufKind):
/// reals and points in real, 16/32-bit integers in integer, strings and
/// binary chunks in text, entity names as the id.
struct DxfItem {
    short code = 0;
    Adesk::Int64 integer = 0;
    double real[3] = {0.0, 0.0, 0.0};
    std::string text;
    AcDbObjectId id;

    friend bool operator==(const DxfItem& a, const DxfItem& b);
};

/// A DXF group through a DWG filer: Int16 code, then the value by the
/// code's kind (string, UInt32 length + bytes, three doubles, double, Int16,
/// Int32, soft pointer id). Used for xdata and proxies.
Acad::ErrorStatus writeDxfItemToDwg(AcDbDwgFiler& filer, const DxfItem& item);
Acad::ErrorStatus readDxfItemFromDwg(AcDbDwgFiler& filer, DxfItem& item);

/// The value of a result buffer as an item; entity names become ids
/// through acdbGetObjectId (an unknown name gives the null id).
DxfItem dxfItemFromResbuf(const resbuf& rb);
/// Fills rb (restype, resval) from the item. Strings and binary data point
/// into item.text: rb is valid while item is, and must not be released.
void dxfItemToResbufView(const DxfItem& item, resbuf& rb);
/// A new result buffer (release with acutRelRb) holding copies.
resbuf* dxfItemToNewResbuf(const DxfItem& item);

} // namespace cad
