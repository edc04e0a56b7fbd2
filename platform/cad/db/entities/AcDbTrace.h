// A trace: a filled quadrilateral in the plane of its normal, what the old
// TRACE command drew for a wide line segment. Filed like a solid.
#pragma once

#include "platform/cad/db/entities/CornerEntity.h"

class AcDbTrace : public cad::CornerEntity {
    ACRX_DECLARE_MEMBERS(AcDbTrace);

public:
    AcDbTrace();
    /// Corners in world coordinates, in the order the format keeps (see
    /// cad::Corners); three points make a triangle.
    AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
              const AcGePoint3d& pt3);
    AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2);
    ~AcDbTrace() override;
};
