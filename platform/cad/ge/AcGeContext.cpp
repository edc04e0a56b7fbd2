// Storage of the process-wide geometry settings.
#include "platform/cad/ge/AcGeContext.h"

AcGeTol AcGeContext::gTol;
