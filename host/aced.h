// The editor for plug-ins: commands (acedRegCmds), the ads_* requests and
// services (prompts, selection, system variables, text box, real to text,
// file search), editor reactors, AutoLISP functions defined with ads_defun,
// and the dynamic linker's messages to a module.
#pragma once

#include "host/acdb.h"

#include "platform/cad/ed/AcEdCommandStack.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/AcRxDynamicLinker.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/adslisp.h"
