// A filled triangle or quadrilateral in the plane of its normal (the 2D solid
// of SOLID), with a thickness.
#pragma once

#include "platform/cad/db/entities/CornerEntity.h"

class AcDbSolid : public cad::CornerEntity {
    ACRX_DECLARE_MEMBERS(AcDbSolid);

public:
    AcDbSolid();
    /// Corners in world coordinates, in the order the format keeps (see
    /// cad::Corners); three points make a triangle.
    AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
              const AcGePoint3d& pt3);
    AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2);
    ~AcDbSolid() override;
};
