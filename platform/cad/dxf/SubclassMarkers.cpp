// The subclass layouts of the entities and table records other writers
// file without markers, by the groups that belong to each subclass.
#include "platform/cad/dxf/SubclassMarkers.h"

#include "platform/cad/dxf/TagValue.h"

#include <algorithm>

namespace cad::dxf {

namespace {

/// A subclass after the first one and the codes that belong to it; codes of
/// no later subclass belong to the first.
struct Later {
    const char* marker;
    std::vector<int> codes;
};

// The sections of one entity in the order they are written: `first`, then each entry of `later`.
struct Layout {
    const char* first = nullptr; ///< null: the entity has only AcDbEntity
    std::vector<Later> later;
};

// Gives the first group with this code whose text parses as an integer. A malformed one is passed
// over, and 0 is the answer when none fits, so missing flags read as no flags set.
std::int64_t integerOf(const std::vector<Tag>& groups, int code) {
    for (const Tag& tag : groups) {
        std::int64_t v = 0;
        if (tag.code == code && parseInteger(tag.value, v)) {
            return v;
        }
    }
    return 0;
}

// Chooses the subclass sections for an entity type. Types with a single subclass come from the
// table; the others need a code list for the second section or the flags in group 70. An unlisted
// type gets an empty layout, and its groups are then written with no marker beyond AcDbEntity.
Layout entityLayout(std::string_view type, const std::vector<Tag>& groups) {
    struct Simple {
        const char* type;
        const char* marker;
    };
    static const Simple simple[] = {
        {"LINE", "AcDbLine"},
        {"POINT", "AcDbPoint"},
        {"CIRCLE", "AcDbCircle"},
        {"INSERT", "AcDbBlockReference"},
        {"SOLID", "AcDbTrace"},
        {"TRACE", "AcDbTrace"},
        {"3DFACE", "AcDbFace"},
        {"SHAPE", "AcDbShape"},
        {"LWPOLYLINE", "AcDbPolyline"},
        {"ELLIPSE", "AcDbEllipse"},
        {"SPLINE", "AcDbSpline"},
        {"HATCH", "AcDbHatch"},
        {"MTEXT", "AcDbMText"},
        {"LEADER", "AcDbLeader"},
        {"RAY", "AcDbRay"},
        {"XLINE", "AcDbXline"},
        {"VIEWPORT", "AcDbViewport"},
        {"TOLERANCE", "AcDbFcf"},
        {"MLINE", "AcDbMline"},
    };
    for (const Simple& s : simple) {
        if (type == s.type) {
            return {s.marker, {}};
        }
    }
    if (type == "ARC") {
        // Only the angles 50 and 51 belong to the arc; the centre and radius (10, 20, 30, 40) stay
        // with the circle.
        return {"AcDbCircle", {{"AcDbArc", {50, 51}}}};
    }
    if (type == "TEXT") {
        // TEXT has the same marker twice, and only group 73 goes behind the second.
        return {"AcDbText", {{"AcDbText", {73}}}};
    }
    if (type == "ATTDEF") {
        return {"AcDbText", {{"AcDbAttributeDefinition", {3, 2, 70, 73, 74, 280}}}};
    }
    if (type == "ATTRIB") {
        return {"AcDbText", {{"AcDbAttribute", {2, 70, 73, 74, 280}}}};
    }
    const std::int64_t flags = integerOf(groups, 70);
    if (type == "POLYLINE") {
        // The bits are tested in this order and the first one set decides. Flags of 9 (8 + 1) have
        // neither 64 nor 16, so the result is AcDb3dPolyline.
        const char* marker = (flags & 64)   ? "AcDbPolyFaceMesh"
                             : (flags & 16) ? "AcDbPolygonMesh"
                             : (flags & 8)  ? "AcDb3dPolyline"
                                            : "AcDb2dPolyline";
        return {marker, {}};
    }
    // Bits 128 and 64 together mean something other than either alone, so the pair is tested
    // first: 192 gives AcDbPolyFaceMeshVertex, 128 AcDbFaceRecord and 64 AcDbPolygonMeshVertex.
    if (type == "VERTEX") {
        // Every group is the second subclass's; AcDbVertex has none.
        const char* marker = (flags & 128) && (flags & 64) ? "AcDbPolyFaceMeshVertex"
                             : (flags & 128)               ? "AcDbFaceRecord"
                             : (flags & 64)                ? "AcDbPolygonMeshVertex"
                             : (flags & 32)                ? "AcDb3dPolylineVertex"
                                                           : "AcDb2dVertex";
        return {"AcDbVertex", {{marker, {}}}};
    }
    if (type == "DIMENSION") {
        // The low three bits hold the dimension's kind and the higher ones are separate flags, so
        // they are masked off: 160 (128 + 32) gives 0 and 33 gives 1.
        switch (flags & 7) {
        case 0:
            // The one layout here with three sections: the definition points go to the aligned
            // part, and the angles 50 and 52 to the rotated part after it.
            return {"AcDbDimension",
                    {{"AcDbAlignedDimension", {13, 14, 23, 24, 33, 34}},
                     {"AcDbRotatedDimension", {50, 52}}}};
        case 1:
            return {"AcDbDimension", {{"AcDbAlignedDimension", {13, 14, 23, 24, 33, 34, 50}}}};
        case 2:
            return {
                "AcDbDimension",
                {{"AcDb2LineAngularDimension", {13, 14, 15, 16, 23, 24, 25, 26, 33, 34, 35, 36}}}};
        case 3:
            return {"AcDbDimension", {{"AcDbDiametricDimension", {15, 25, 35, 40}}}};
        case 4:
            return {"AcDbDimension", {{"AcDbRadialDimension", {15, 25, 35, 40}}}};
        case 5:
            return {"AcDbDimension",
                    {{"AcDb3PointAngularDimension", {13, 14, 15, 23, 24, 25, 33, 34, 35}}}};
        default:
            return {"AcDbDimension", {{"AcDbOrdinateDimension", {13, 14, 23, 24, 33, 34}}}};
        }
    }
    return {};
}

// Null for a table not listed; the record then gets only the general AcDbSymbolTableRecord marker.
const char* recordMarker(std::string_view table) {
    struct Record {
        const char* table;
        const char* marker;
    };
    static const Record records[] = {
        {"LAYER", "AcDbLayerTableRecord"},       {"STYLE", "AcDbTextStyleTableRecord"},
        {"APPID", "AcDbRegAppTableRecord"},      {"BLOCK_RECORD", "AcDbBlockTableRecord"},
        {"LTYPE", "AcDbLinetypeTableRecord"},    {"VPORT", "AcDbViewportTableRecord"},
        {"VIEW", "AcDbViewTableRecord"},         {"UCS", "AcDbUCSTableRecord"},
        {"DIMSTYLE", "AcDbDimStyleTableRecord"},
    };
    for (const Record& r : records) {
        if (table == r.table) {
            return r.marker;
        }
    }
    return nullptr;
}

// An added marker has no line of its own in the file, so it borrows that of a neighbouring group.
Tag marker(const char* name, std::uint32_t line) {
    Tag tag;
    tag.code = 100;
    tag.value = name;
    tag.line = line;
    return tag;
}

/// The end of the head: handle, owner and 102 groups.
std::size_t headEnd(const std::vector<Tag>& groups) {
    std::size_t i = 0;
    while (i < groups.size() && isHeadCode(groups[i].code)) {
        if (groups[i].code == 102) {
            // An application group runs to its closing "}".
            ++i;
            // Codes inside the braces are not checked against isHeadCode, as an application may
            // put others there. For 5, 102, 360, 102, 330, 8 the scan skips the 360, steps over
            // the closing 102, accepts 330 and stops at 8, giving 5.
            while (i < groups.size() && groups[i].code != 102) {
                ++i;
            }
        }
        ++i;
    }
    // A 102 group that is never closed leaves `i` one past the end after the last step, so the
    // result is capped.
    return std::min(i, groups.size());
}

// Rebuilds an entity as head, AcDbEntity, common groups, then the subclass sections. If the groups
// already have markers, those are kept and only the start is reordered; otherwise entityLayout
// supplies them.
std::vector<Tag> entityGroups(std::string_view type, const std::vector<Tag>& groups) {
    const std::size_t head = headEnd(groups);
    const bool anyMarker = std::any_of(groups.begin() + static_cast<std::ptrdiff_t>(head),
                                       groups.end(), [](const Tag& t) { return t.code == 100; });
    // The line of the first group after the head, or of the first group when the head is all there
    // is.
    const std::uint32_t line = groups.empty() ? 0 : groups[head < groups.size() ? head : 0].line;
    // Room for the groups and a few markers at once: R12 files take this
    // path for every entity.
    std::vector<Tag> out;
    out.reserve(groups.size() + 8);
    out.assign(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(head));
    out.push_back(marker("AcDbEntity", line));
    if (anyMarker) {
        // Markers present, the common groups after them (dxflib): those up
        // to the first group of a subclass move behind "100 AcDbEntity".
        std::vector<Tag> markers;
        std::size_t i = head;
        for (; i < groups.size(); ++i) {
            const Tag& t = groups[i];
            if (t.code == 100) {
                // AcDbEntity was already written above, so the file's own copy is dropped. Other
                // markers wait until the common groups are out. Thus AcDbEntity, AcDbLine, 8, 10
                // becomes AcDbEntity, 8, AcDbLine, 10.
                if (trimBlanks(t.value) != "AcDbEntity") {
                    markers.push_back(t);
                }
            } else if (isCommonEntityCode(t.code)) {
                out.push_back(t);
            } else {
                // The first group that is neither a marker nor common ends the reordering; from
                // there on everything is copied as it stands, later markers included.
                break;
            }
        }
        out.insert(out.end(), markers.begin(), markers.end());
        out.insert(out.end(), groups.begin() + static_cast<std::ptrdiff_t>(i), groups.end());
        return out;
    }
    // No markers (R12): the common groups first, then each subclass's.
    for (std::size_t i = head; i < groups.size(); ++i) {
        if (isCommonEntityCode(groups[i].code)) {
            out.push_back(groups[i]);
        }
    }
    const Layout layout = entityLayout(type, groups);
    // The section a code belongs to: 0 for the first subclass, k + 1 for later[k]. If two sections
    // listed the same code, the earlier would win.
    auto laterIndex = [&](int code) -> int {
        for (std::size_t k = 0; k < layout.later.size(); ++k) {
            const Later& later = layout.later[k];
            if (std::find(later.codes.begin(), later.codes.end(), code) != later.codes.end()) {
                return static_cast<int>(k) + 1;
            }
        }
        // A subclass that takes every group (VERTEX): the last one.
        if (layout.later.size() == 1 && layout.later[0].codes.size() == 0) {
            return 1;
        }
        return 0;
    };
    // One pass over the groups per section keeps the file's order inside each, which matters for
    // repeated codes such as a polyline's points. An ARC with 8, 50, 10, 40, 51 comes out as
    // AcDbEntity 8, AcDbCircle 10 40, AcDbArc 50 51.
    for (std::size_t section = 0; section <= layout.later.size(); ++section) {
        if (section == 0 && layout.first) {
            out.push_back(marker(layout.first, line));
        } else if (section > 0) {
            out.push_back(marker(layout.later[section - 1].marker, line));
        }
        for (std::size_t i = head; i < groups.size(); ++i) {
            // Common groups were written above and are skipped. laterIndex gives each other code
            // exactly one section, so no group is lost or doubled.
            if (!isCommonEntityCode(groups[i].code) &&
                laterIndex(groups[i].code) == static_cast<int>(section)) {
                out.push_back(groups[i]);
            }
        }
    }
    return out;
}

} // namespace

// headEnd stops at the first code not listed here, so this list decides where the first marker is
// placed.
bool isHeadCode(int code) {
    return code == 5 || code == 105 || code == 330 || code == 102;
}

// These codes move to the AcDbEntity part whatever the entity type. Adding one that some type uses
// for its own data would pull that data out of its subclass when markers are filled in.
bool isCommonEntityCode(int code) {
    switch (code) {
    case 8:
    case 6:
    case 62:
    case 67:
    case 370:
    case 48:
    case 60:
    case 420:
    case 440:
    case 284:
    case 347:
    case 390:
        return true;
    default:
        return false;
    }
}

// Returns a copy of the groups with the markers a reader expects; the input is not changed.
// Entities go through entityGroups even when they have markers, because the order may need
// mending. Table heads and records only have markers inserted right after the head.
std::vector<Tag> withSubclassMarkers(std::string_view type, std::string_view table, MarkerKind kind,
                                     const std::vector<Tag>& groups) {
    const std::size_t head = headEnd(groups);
    if (kind == MarkerKind::kEntity) {
        return entityGroups(type, groups);
    }
    // A marker straight after the head means the writer supplied its own, and adding more would
    // duplicate them.
    if (head < groups.size() && groups[head].code == 100) {
        return groups;
    }
    const std::uint32_t line = groups.empty() ? 0 : groups[head < groups.size() ? head : 0].line;
    std::vector<Tag> out;
    out.reserve(groups.size() + 2);
    out.assign(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(head));
    if (kind == MarkerKind::kTableHead) {
        out.push_back(marker("AcDbSymbolTable", line));
    } else {
        out.push_back(marker("AcDbSymbolTableRecord", line));
        // The general marker comes first, then the specific one: a LAYER record with 5, 2, 70
        // becomes 5, AcDbSymbolTableRecord, AcDbLayerTableRecord, 2, 70.
        if (const char* record = recordMarker(table)) {
            out.push_back(marker(record, line));
        }
    }
    out.insert(out.end(), groups.begin() + static_cast<std::ptrdiff_t>(head), groups.end());
    return out;
}

} // namespace cad::dxf
