// The data of a proxy read from a native drawing, as ACAD_PROXY_OBJECT and
// ACAD_PROXY_ENTITY carry it in DXF: a byte stream in 310 groups, here the
// proxy's DWG values one after the other (a type byte, then the value: 8
// bytes for integers, reals and handles, 16 or 24 for 2D and 3D points and
// vectors, a 4-byte length and the bytes for strings and binary data; ids
// as the 8-byte handle of their object), integers little-endian.
#pragma once

#include "platform/cad/db/FiledItem.h"

#include <string>
#include <string_view>
#include <vector>

class AcDbDatabase;

namespace cad::dxf {

/// The proxy object class number of ACAD_PROXY_OBJECT's group 90, and the
/// entity one.
constexpr int kProxyObjectClassId = 499;
constexpr int kProxyEntityClassId = 498;
/// Group 91 holds 500 + the position of the object's class in CLASSES.
constexpr int kFirstClassNumber = 500;

std::string encodeDwgItems(const std::vector<cad::DwgItem>& items);

/// False for bytes that are not such a stream (cut short, an unknown type).
/// Ids become ids of `db` (forward references until their object is read).
bool decodeDwgItems(std::string_view bytes, AcDbDatabase& db, std::vector<cad::DwgItem>& items);

} // namespace cad::dxf
