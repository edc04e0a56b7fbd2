// The drawing database for plug-ins: objects behind ids, opened and closed
// (AcDbObjectPointer closes on scope exit), dictionaries, symbol tables,
// groups, extended data, persistent and transient reactors, the DWG and DXF
// filers a custom class files itself through, id maps of deep clone and
// wblock, transactions, and every entity class.
#pragma once

#include "host/acge.h"
#include "host/acrx.h"

#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
