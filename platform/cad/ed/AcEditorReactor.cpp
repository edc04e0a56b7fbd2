// Editor reactors and the editor they are added to. Every notification of
// the base class does nothing.
#include "platform/cad/ed/AcEditorReactor.h"

#include "platform/cad/rx/AcRxDictionary.h"

#include <algorithm>

// Keeps the list of reactors that hear of editor events, and supplies empty defaults for the
// notifications. The editor stores plain pointers it does not own, so the two classes undo their
// links on destruction: a reactor takes itself off the list, and an editor takes itself out of the
// system registry. Reactors find the editor through that registry entry, which acedEditorPtr()
// creates on first use.
ACRX_NO_CONS_DEFINE_MEMBERS(AcEditorReactor, AcRxObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcEditor, AcRxObject)

AcEditorReactor::~AcEditorReactor() {
    // A reactor deleted while still added must not be called afterwards.
    if (AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at("AcEditor")))
        editor->removeReactor(this);
}

void AcEditorReactor::commandWillStart(const char*) {}
void AcEditorReactor::commandEnded(const char*) {}
void AcEditorReactor::commandCancelled(const char*) {}
void AcEditorReactor::commandFailed(const char*) {}
void AcEditorReactor::unknownCommand(const char*, AcDbVoidPtrArray*) {}
void AcEditorReactor::lispWillStart(const char*) {}
void AcEditorReactor::lispEnded() {}
void AcEditorReactor::lispCancelled() {}
void AcEditorReactor::beginDwgOpen(char*) {}
void AcEditorReactor::endDwgOpen(const char*) {}
void AcEditorReactor::beginClose() {}
void AcEditorReactor::beginSave(AcDbDatabase*, const char*) {}
void AcEditorReactor::saveComplete(AcDbDatabase*, const char*) {}
void AcEditorReactor::abortSave(AcDbDatabase*) {}
void AcEditorReactor::beginDxfIn(AcDbDatabase*) {}
void AcEditorReactor::abortDxfIn(AcDbDatabase*) {}
void AcEditorReactor::dxfInComplete(AcDbDatabase*) {}
void AcEditorReactor::beginDxfOut(AcDbDatabase*) {}
void AcEditorReactor::abortDxfOut(AcDbDatabase*) {}
void AcEditorReactor::dxfOutComplete(AcDbDatabase*) {}
void AcEditorReactor::beginInsert(AcDbDatabase*, const char*, AcDbDatabase*) {}
// Overloads the version above; a derived class that overrides just one of them hides the other
// from calls made through its own type.
void AcEditorReactor::beginInsert(AcDbDatabase*, const AcGeMatrix3d&, AcDbDatabase*) {}
void AcEditorReactor::otherInsert(AcDbDatabase*, AcDbIdMapping&, AcDbDatabase*) {}
void AcEditorReactor::abortInsert(AcDbDatabase*) {}
void AcEditorReactor::endInsert(AcDbDatabase*) {}
void AcEditorReactor::beginWblock(AcDbDatabase*, AcDbDatabase*) {}
void AcEditorReactor::abortWblock(AcDbDatabase*) {}
void AcEditorReactor::endWblock(AcDbDatabase*) {}
void AcEditorReactor::beginDeepClone(AcDbDatabase*, AcDbIdMapping&) {}
// Leaves the status untouched, so a reactor that does not override this never aborts a clone.
void AcEditorReactor::beginDeepCloneXlation(AcDbIdMapping&, Acad::ErrorStatus*) {}
void AcEditorReactor::abortDeepClone(AcDbIdMapping&) {}
void AcEditorReactor::endDeepClone(AcDbIdMapping&) {}
void AcEditorReactor::sysVarWillChange(const char*) {}
void AcEditorReactor::sysVarChanged(const char*, Adesk::Boolean) {}

AcEditor::AcEditor() = default;
AcEditor::~AcEditor() {
    AcRxDictionary* registry = acrxSysRegistry();
    // Reactors destroyed later look the editor up here, so a stale entry would lead them to a dead
    // object. The comparison keeps a second AcEditor from removing the registered one's entry.
    if (registry->at("AcEditor") == this)
        registry->remove("AcEditor");
}

void AcEditor::addReactor(AcEditorReactor* newObj) {
    // Appending keeps the order of adding, which is the order forEachReactor calls in.
    if (newObj && !hasReactor(newObj))
        m_reactors.push_back(newObj);
}

void AcEditor::removeReactor(AcEditorReactor* delObj) {
    // A reactor that was never added, or was already removed, leaves the list as it is.
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), delObj), m_reactors.end());
}

bool AcEditor::hasReactor(const AcEditorReactor* obj) const {
    // Compares addresses without touching the objects, so forEachReactor can ask about a reactor
    // that was deleted during the round.
    return std::find(m_reactors.begin(), m_reactors.end(), obj) != m_reactors.end();
}

AcEditor* acedEditorPtr() {
    // The registry is made first, so it outlives the editor at exit.
    AcRxDictionary* registry = acrxSysRegistry();
    static AcEditor editor;
    if (registry->at("AcEditor") != &editor)
        registry->atPut("AcEditor", &editor);
    return &editor;
}
