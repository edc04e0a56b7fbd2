// Everything of the runtime class system's public interface in one include.
#pragma once

#include "platform/cad/rx/AcArray.h"
#include "platform/cad/rx/AcRxClass.h"
#include "platform/cad/rx/AcRxDictionary.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"
#include "platform/cad/rx/acrxAbort.h"
#include "platform/cad/rx/adsdef.h"
