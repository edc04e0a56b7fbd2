// The host's services to the database: which drawing is the working one
// (acdbCurDwg).
#pragma once

#include "platform/cad/rx/AcRxObject.h"

class AcDbDatabase;

class AcDbHostApplicationServices : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbHostApplicationServices);

public:
    AcDbHostApplicationServices();
    ~AcDbHostApplicationServices() override;

    /// The drawing commands work on; null when none is open. A database
    /// that is destroyed stops being the working one.
    AcDbDatabase* workingDatabase() const { return m_working; }
    void setWorkingDatabase(AcDbDatabase* pDatabase) { m_working = pDatabase; }

private:
    AcDbDatabase* m_working = nullptr;
};

/// The process-wide services object. Never null.
AcDbHostApplicationServices* acdbHostApplicationServices();
/// The current drawing: the working database, or null.
AcDbDatabase* acdbCurDwg();
