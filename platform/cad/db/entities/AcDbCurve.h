// Base of the entities that are curves (lines, circles, arcs, polylines), so
// callers can ask "is this a curve" as CAD code does.
#pragma once

#include "platform/cad/db/AcDbEntity.h"

class AcDbCurve : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbCurve);

public:
    ~AcDbCurve() override;
    virtual Adesk::Boolean isClosed() const;

protected:
    AcDbCurve();
};
