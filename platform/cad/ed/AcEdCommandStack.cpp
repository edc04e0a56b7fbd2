// The plug-ins' command stack over the editor's.
#include "platform/cad/ed/AcEdCommandStack.h"

#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/lisp/ExternalFunctions.h"

// Passes plug-ins' command registrations, removals and lookups on to the editor's CommandStack and
// turns its answers into Acad::ErrorStatus values or a bool. The facade keeps no commands itself:
// its methods reject null names, then work on CommandStack::instance(). The two singletons are
// tied together, since the first use of the stack also enters the facade in the system registry,
// where plug-ins find it under ACRX_COMMAND_DOCK.
ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject)

namespace cad::ed {

CommandStack& CommandStack::instance() {
    static CommandStack stack;
    static bool registered = false;
    // The flag is set before the call, so a call back into instance() during registration would
    // not start it again.
    if (!registered) {
        registered = true;
        acedRegCmdsPtr();
    }
    return stack;
}

} // namespace cad::ed

AcEdCommandStack* acedRegCmdsPtr() {
    // The registry is made first, so it outlives the facade at exit.
    AcRxDictionary* registry = acrxSysRegistry();
    static AcEdCommandStack facade;
    // Compared on each call, so an entry that was removed or replaced is put back the next time
    // the facade is asked for.
    if (registry->at(ACRX_COMMAND_DOCK) != &facade)
        registry->atPut(ACRX_COMMAND_DOCK, &facade);
    return &facade;
}

Acad::ErrorStatus AcEdCommandStack::addCommand(const char* cmdGroupName, const char* cmdGlobalName,
                                               const char* cmdLocalName, Adesk::Int32 commandFlags,
                                               AcRxFunctionPtr functionAddr) {
    if (!cmdGroupName || !cmdGlobalName || !functionAddr)
        return Acad::eInvalidInput;
    // The command belongs to the module its function lives in, so unloading
    // the module takes it away even if the module forgets to.
    const void* module = cad::lisp::applicationOf(reinterpret_cast<const void*>(functionAddr));
    // Without a local name the global one serves as both.
    cad::ed::AddStatus status = cad::ed::CommandStack::instance().add(
        cmdGroupName, cmdGlobalName, cmdLocalName ? cmdLocalName : cmdGlobalName,
        static_cast<cad::ed::CommandFlags>(commandFlags), functionAddr, module);
    switch (status) {
    case cad::ed::AddStatus::Ok:
        return Acad::eOk;
    case cad::ed::AddStatus::DuplicateName:
        return Acad::eDuplicateKey;
    default:
        return Acad::eInvalidInput;
    }
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const char* cmdGroupName, const char* cmdGlobalName) {
    if (!cmdGroupName || !cmdGlobalName)
        return Acad::eInvalidInput;
    return cad::ed::CommandStack::instance().remove(cmdGroupName, cmdGlobalName)
               ? Acad::eOk
               : Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const char* groupName) {
    if (!groupName)
        return Acad::eInvalidInput;
    return cad::ed::CommandStack::instance().removeGroup(groupName) ? Acad::eOk
                                                                    : Acad::eKeyNotFound;
}

bool AcEdCommandStack::lookupCmd(const char* cmdName, const char* groupName) const {
    if (!cmdName)
        return false;
    auto& stack = cad::ed::CommandStack::instance();
    if (groupName)
        return stack.lookup(groupName, cmdName) != nullptr;
    // With no group given, the underscore asks for the global name, as at the AutoCAD command
    // prompt: "LINE" is looked up as "_LINE".
    return stack.lookup(std::string("_") + cmdName) != nullptr;
}
