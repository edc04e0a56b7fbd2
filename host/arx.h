// The one header a plug-in includes for the host's API: the runtime class
// system, the drawing database and its entities, the editor with its ADS
// functions and reactors, AutoLISP functions, transactions, and the Windows
// services (INI profile, environment, logon name, message boxes) that the
// plug-ins were written against.
#pragma once

#include "platform/cad/db/AcTransactionManager.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/ed/AcEdCommandStack.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/AcRxDynamicLinker.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/adslisp.h"
#include "platform/cad/rx/acrxAbort.h"
#include "platform/cad/rx/rx.h"
#include "platform/ui/winuser.h"
#include "platform/win/Environment.h"
#include "platform/win/Profile.h"

#include "host/BlockReferences.h"
#include "host/CurrentSpace.h"
#include "host/PickEntity.h"
#include "host/TextExtents.h"
