// Every entity class of the drawing database.
#pragma once

#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/db/entities/AcDbDimension.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
