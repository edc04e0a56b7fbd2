// Traces: the entity class; what it does is cad::CornerEntity's.
#include "platform/cad/db/entities/AcDbTrace.h"

// Defines and registers the TRACE entity class and passes its corners on to cad::CornerEntity.
ACRX_DXF_DEFINE_MEMBERS(AcDbTrace, AcDbEntity, 0, TRACE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterTrace(&AcDbTrace::rxInit);

AcDbTrace::AcDbTrace() = default;

AcDbTrace::AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                     const AcGePoint3d& pt3)
    : CornerEntity(pt0, pt1, pt2, pt3) {}

// Repeats the third point as the fourth corner, so a triangle fits the same four-corner form.
AcDbTrace::AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2)
    : AcDbTrace(pt0, pt1, pt2, pt2) {}

AcDbTrace::~AcDbTrace() = default;
