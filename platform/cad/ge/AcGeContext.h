// The process-wide geometry settings, shared by the host and every plug-in it
// loads (the library is shared, so there is one copy).
#pragma once

#include "platform/cad/ge/AcGeTol.h"

struct AcGeContext {
    /// Default tolerance of every query that is not given one. The host runs
    /// on one command thread; changing it affects all later queries.
    static AcGeTol gTol;
};
