// The Windows services plug-ins were written against: profile (INI) files,
// environment variables and the logon name, the registry, module loading
// and module file names, file status and copy, message boxes, help, timers
// and the wait cursor (each with the Win32 names and buffer rules).
#pragma once

#include "platform/ui/winuser.h"
#include "platform/win/Environment.h"
#include "platform/win/Files.h"
#include "platform/win/Module.h"
#include "platform/win/Profile.h"
#include "platform/win/winreg.h"
