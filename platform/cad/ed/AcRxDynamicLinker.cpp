// The plug-ins' dynamic linker over the active editor's.
#include "platform/cad/ed/AcRxDynamicLinker.h"

#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/rx/AcRxDictionary.h"

// Forwards plug-ins' requests to load, unload and lock modules to the linker of the active editor.
// The editor is looked up anew on each call, so nothing is cached here, and without an active
// editor the methods answer false.
ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)

AcRxDynamicLinker* acrxDynamicLinkerPtr() {
    AcRxDictionary* registry = acrxSysRegistry();
    static AcRxDynamicLinker linker;
    if (registry->at("DynamicLinker") != &linker)
        registry->atPut("DynamicLinker", &linker);
    return &linker;
}

bool AcRxDynamicLinker::loadModule(const char* fileName, bool) {
    cad::ed::Editor* editor = cad::ed::Editor::active();
    // The checks run left to right, so the linker sees neither a missing editor nor a null name.
    // Every status but Ok becomes false, which hides the reason from the caller.
    return editor && fileName && editor->linker().load(fileName) == cad::ed::LoadStatus::Ok;
}

bool AcRxDynamicLinker::unloadModule(const char* fileName, bool) {
    cad::ed::Editor* editor = cad::ed::Editor::active();
    return editor && fileName && editor->linker().unload(fileName) == cad::ed::UnloadStatus::Ok;
}

bool AcRxDynamicLinker::unlockApplication(void* appId) const {
    cad::ed::Editor* editor = cad::ed::Editor::active();
    return editor && editor->linker().unlockApplication(appId);
}

bool AcRxDynamicLinker::lockApplication(void* appId) const {
    cad::ed::Editor* editor = cad::ed::Editor::active();
    return editor && editor->linker().lockApplication(appId);
}

bool AcRxDynamicLinker::isApplicationLocked(const char* name) const {
    cad::ed::Editor* editor = cad::ed::Editor::active();
    // False can also mean that there is no active editor or no name, not just that the application
    // is unlocked.
    return editor && name && editor->linker().isApplicationLocked(name);
}
