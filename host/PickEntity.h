// Letting the user pick one entity and getting it opened, and opening the
// entity that a host selection named. Each reports its own failures on the
// command line, so callers only test the result.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/rx/adsdef.h"

class AcDbEntity;

/// Asks for one entity with the host's single-entity selection. Returns
/// RTCAN when the user cancels (result null); RTNORM when an entity was
/// picked, with result the entity open in `mode`, or null when opening it
/// failed (OpenPicked has said why); any other code after printing
/// "\nNothing selected.\n". The caller closes a non-null result.
int PickEntity(const char* prompt, AcDb::OpenMode mode, AcDbEntity*& result);

/// As PickEntity, but picking `excluded` prints "\nThis entity is not allowed
/// for this selection." and returns RTERROR without opening anything.
int PickOtherEntity(const char* prompt, AcDb::OpenMode mode, AcDbObjectId excluded,
                    AcDbEntity*& result);

/// The entity that a host selection returned, open in `mode` (erased
/// entities are not opened); null after printing why when the name does not
/// convert to an id, the open fails or the object is not an entity. The
/// caller closes what it gets.
AcDbEntity* OpenPicked(const ads_name name, AcDb::OpenMode mode);
