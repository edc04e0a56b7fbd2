// The command stack as plug-ins see it: the system registry's
// "ACAD_REGISTERED_COMMANDS" entry with addCommand and removeGroup.
#pragma once

#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxDictionary.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"

#define ACRX_COMMAND_DOCK "ACAD_REGISTERED_COMMANDS"

constexpr Adesk::Int32 ACRX_CMD_MODAL = 0;
constexpr Adesk::Int32 ACRX_CMD_TRANSPARENT = 1;
constexpr Adesk::Int32 ACRX_CMD_USEPICKSET = 2;
constexpr Adesk::Int32 ACRX_CMD_REDRAW = 4;
constexpr Adesk::Int32 ACRX_CMD_NOPERSPECTIVE = 8;
constexpr Adesk::Int32 ACRX_CMD_NOMULTIPLE = 16;
constexpr Adesk::Int32 ACRX_CMD_NOTILEMODE = 32;
constexpr Adesk::Int32 ACRX_CMD_NOPAPERSPACE = 64;

typedef void (*AcRxFunctionPtr)();

class AcEdCommandStack : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);

public:
    /// Registers a command. eDuplicateKey when the group has that global or
    /// local name already, eInvalidInput for an empty or blank-holding name
    /// or group or a null function.
    virtual Acad::ErrorStatus addCommand(const char* cmdGroupName, const char* cmdGlobalName,
                                         const char* cmdLocalName, Adesk::Int32 commandFlags,
                                         AcRxFunctionPtr functionAddr);
    /// eKeyNotFound when the group has no such command.
    virtual Acad::ErrorStatus removeCmd(const char* cmdGroupName, const char* cmdGlobalName);
    /// eKeyNotFound when there is no such group.
    virtual Acad::ErrorStatus removeGroup(const char* groupName);
    /// Whether a command of that global name exists (in the group, when
    /// given).
    virtual bool lookupCmd(const char* cmdName, const char* groupName = nullptr) const;
};

/// The process's command stack (registered on first use). Never null.
AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds (acedRegCmdsPtr())
