// Geometry for plug-ins: points, vectors, matrices, planes, arcs and segments
// with their tolerance, and the object coordinate system of a normal.
#pragma once

#include "platform/cad/ge/AcGe.h"
#include "platform/cad/ge/Ocs.h"
