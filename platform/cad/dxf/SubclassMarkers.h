// Objects as older and simpler writers file them, rearranged into the form
// the classes read. R12 files have no subclass markers (100 groups) at all;
// dxflib writes LWPOLYLINE, HATCH, SPLINE... without them or with the
// entity's layer and colour after them. A class reads its base class's
// groups, then its own marker, then its groups: given the object's groups,
// this puts "100 AcDbEntity" (or the table record's markers) first, the
// entity's common groups (layer, linetype, colour...) after it, and each
// class's marker before the groups of its subclass.
#pragma once

#include "platform/cad/dxf/Tag.h"

#include <string_view>
#include <vector>

namespace cad::dxf {

/// Where the object stands in the file.
enum class MarkerKind {
    kNone,        ///< an object: taken as it comes
    kEntity,      ///< in a block or the ENTITIES section
    kTableRecord, ///< a record of the table `table`
    kTableHead,   ///< the groups of a TABLE after its name
};

/// The groups of the object's head (its handle 5/105, owner 330 and the
/// 102 application groups), which stay first.
bool isHeadCode(int code);

/// True for the groups every entity has (8 layer, 6 linetype, 62 colour,
/// 67 paper space, 370 line weight, 48, 60, 420, 440, 284, 347, 390).
bool isCommonEntityCode(int code);

/// The groups of an object (after its 0 group, without the next 0) in the
/// order a class reads them. `type` is the DXF name; for a table record,
/// `table` is the table's name (LAYER, STYLE...). Groups that already have
/// their markers come back unchanged.
std::vector<Tag> withSubclassMarkers(std::string_view type, std::string_view table, MarkerKind kind,
                                     const std::vector<Tag>& groups);

} // namespace cad::dxf
