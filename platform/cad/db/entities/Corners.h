// The four corners that solids, traces and 3D faces share, with their
// transform, extents and filing; the classes keep one each and forward.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <array>

class AcDbDwgFiler;
class AcDbExtents;
class AcGeMatrix3d;

namespace cad {

/// Corners in world coordinates. A solid or trace lies in the plane of its
/// normal and is filled as the quadrilateral 0, 1, 3, 2 (the order the
/// format keeps); the fourth corner equal to the third makes a triangle.
struct Corners {
    std::array<AcGePoint3d, 4> points;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    double thickness = 0.0;

    void transformBy(const AcGeMatrix3d& xform);
    AcDbExtents extents() const;
    /// Points, normal, thickness.
    Acad::ErrorStatus dwgOut(AcDbDwgFiler* filer) const;
    Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer);
    /// 10-13 corners, 39 thickness, 210 normal; in object coordinates for
    /// solids and traces (`planar`), in the world for 3D faces.
    enum class Coordinates { kObject, kWorld };
    Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer, Coordinates coordinates) const;
    /// Reads the subclass's groups; other groups go to `other`.
    template <class Other>
    Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer, Coordinates coordinates, Other&& other);

private:
    /// Takes the value of the group just read when it is one of the
    /// subclass's; false for any other group.
    bool take(AcDbDxfFiler* filer, int code);
    void finish(Coordinates coordinates);
};

} // namespace cad

#include "platform/cad/db/entities/DxfFields.h"

template <class Other>
Acad::ErrorStatus cad::Corners::dxfIn(AcDbDxfFiler* filer, Coordinates coordinates, Other&& other) {
    // A fourth corner left out repeats the third (a triangle).
    bool fourth = false;
    Acad::ErrorStatus es = dxf_fields::readSubclassGroups(filer, [&](int code) {
        if (code == 13)
            fourth = true;
        if (!take(filer, code))
            other(code);
    });
    if (!fourth)
        points[3] = points[2];
    finish(coordinates);
    return es;
}
