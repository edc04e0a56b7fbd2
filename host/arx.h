// Everything the host offers a plug-in, in one header. A plug-in includes
// this or the groups it needs, and nothing else of the host: its build
// refuses any other header outside the plug-in's own folder (docs/plugins.md).
//
//   host/acrx.h      runtime classes, system registry, result buffers
//   host/acge.h      geometry
//   host/acdb.h      the drawing database, entities, filers, transactions
//   host/aced.h      commands, ads_* requests, editor reactors, AutoLISP
//   host/windows.h   profile files, environment, registry, modules, files
//   host/dialogs.h   dialogs, controls, message boxes, help
//   host/dao.h       databases over SQLite
//   host/BlockReferences.h, CurrentSpace.h, PickEntity.h, TextExtents.h,
//   SupportFiles.h   drawing and file utilities the plug-ins share
#pragma once

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acge.h"
#include "host/acrx.h"
#include "host/dao.h"
#include "host/dialogs.h"
#include "host/windows.h"

#include "host/BlockReferences.h"
#include "host/CurrentSpace.h"
#include "host/PickEntity.h"
#include "host/SupportFiles.h"
#include "host/TextExtents.h"
