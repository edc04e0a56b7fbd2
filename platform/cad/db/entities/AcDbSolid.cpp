// Solids: the entity class; what it does is cad::CornerEntity's.
#include "platform/cad/db/entities/AcDbSolid.h"

// Defines the SOLID entity as constructors that hand their corners to CornerEntity; the
// three-point form repeats its last point, so a triangle reaches the base as four corners, the
// last two equal.
ACRX_DXF_DEFINE_MEMBERS(AcDbSolid, AcDbEntity, 0, SOLID, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterSolid(&AcDbSolid::rxInit);

AcDbSolid::AcDbSolid() = default;

AcDbSolid::AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                     const AcGePoint3d& pt3)
    : CornerEntity(pt0, pt1, pt2, pt3) {}

AcDbSolid::AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2)
    : AcDbSolid(pt0, pt1, pt2, pt2) {}

AcDbSolid::~AcDbSolid() = default;
