// Everything of the geometry library in one include, for facades and
// plug-in headers that use most of it.
#pragma once

#include "platform/cad/ge/AcGeCircArc2d.h"
#include "platform/cad/ge/AcGeCircArc3d.h"
#include "platform/cad/ge/AcGeContext.h"
#include "platform/cad/ge/AcGeLine3d.h"
#include "platform/cad/ge/AcGeLineSeg2d.h"
#include "platform/cad/ge/AcGeLineSeg3d.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeTol.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"
