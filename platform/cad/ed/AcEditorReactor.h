// Editor reactors: objects of plug-ins that hear what the editor does
// (commands, AutoLISP, drawing files, inserts and deep clones), and the
// editor ("AcEditor" in the system registry) with which they are added.
// The order in which the notifications come for each command is in
// docs/host.md.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"

#include <vector>

class AcDbDatabase;
class AcDbIdMapping;
class AcGeMatrix3d;
class AcGePoint3d;

class AcEditorReactor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEditorReactor);

public:
    ~AcEditorReactor() override;

    // Commands: cmdStr is the global name. commandEnded comes after a
    // normal end, commandCancelled after a cancel, commandFailed after a
    // failure; exactly one of them follows each commandWillStart.
    virtual void commandWillStart(const char* cmdStr);
    virtual void commandEnded(const char* cmdStr);
    virtual void commandCancelled(const char* cmdStr);
    virtual void commandFailed(const char* cmdStr);
    /// A name typed at the command prompt that no command, AutoLISP
    /// function or system variable answers to.
    virtual void unknownCommand(const char* cmdStr, AcDbVoidPtrArray* al);

    // AutoLISP: firstLine is the first line of the top-level expression.
    virtual void lispWillStart(const char* firstLine);
    virtual void lispEnded();
    virtual void lispCancelled();

    // Drawing files.
    virtual void beginDwgOpen(char* filename);
    virtual void endDwgOpen(const char* filename);
    /// The current drawing is about to be destroyed (NEW, OPEN, QUIT).
    virtual void beginClose();
    virtual void beginSave(AcDbDatabase* pDwg, const char* pIntendedName);
    virtual void saveComplete(AcDbDatabase* pDwg, const char* pActualName);
    virtual void abortSave(AcDbDatabase* pDwg);
    virtual void beginDxfIn(AcDbDatabase* pDwg);
    virtual void abortDxfIn(AcDbDatabase* pDwg);
    virtual void dxfInComplete(AcDbDatabase* pDwg);
    virtual void beginDxfOut(AcDbDatabase* pDwg);
    virtual void abortDxfOut(AcDbDatabase* pDwg);
    virtual void dxfOutComplete(AcDbDatabase* pDwg);

    // Inserts (INSERT of a drawing, XREF bind) and wblocks.
    virtual void beginInsert(AcDbDatabase* pTo, const char* pBlockName, AcDbDatabase* pFrom);
    virtual void beginInsert(AcDbDatabase* pTo, const AcGeMatrix3d& xform, AcDbDatabase* pFrom);
    virtual void otherInsert(AcDbDatabase* pTo, AcDbIdMapping& idMap, AcDbDatabase* pFrom);
    virtual void abortInsert(AcDbDatabase* pTo);
    virtual void endInsert(AcDbDatabase* pTo);
    virtual void beginWblock(AcDbDatabase* pTo, AcDbDatabase* pFrom);
    virtual void abortWblock(AcDbDatabase* pTo);
    virtual void endWblock(AcDbDatabase* pTo);

    // Deep clones (COPY, INSERT, EXPLODE, WBLOCK, XREF bind...).
    virtual void beginDeepClone(AcDbDatabase* pTo, AcDbIdMapping& idMap);
    /// Before references are translated; a status other than eOk put into
    /// *pRetStat aborts the clone.
    virtual void beginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat);
    virtual void abortDeepClone(AcDbIdMapping& idMap);
    virtual void endDeepClone(AcDbIdMapping& idMap);

    // System variables (by the editor's setvar, not by database setters).
    virtual void sysVarWillChange(const char* varName);
    virtual void sysVarChanged(const char* varName, Adesk::Boolean success);

protected:
    AcEditorReactor() = default;
};

class AcEditor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEditor);

public:
    AcEditor();
    ~AcEditor() override;

    /// Not owned; adding one twice adds it once. Remove before deleting.
    void addReactor(AcEditorReactor* newObj);
    void removeReactor(AcEditorReactor* delObj);
    bool hasReactor(const AcEditorReactor* obj) const;

    /// Calls f for every reactor in the order they were added. A reactor
    /// removed during the round is not called afterwards; one added during
    /// the round is first called in the next round.
    template <typename F>
    void forEachReactor(F&& f) {
        std::vector<AcEditorReactor*> round = m_reactors;
        ++m_rounds;
        for (AcEditorReactor* reactor : round)
            if (hasReactor(reactor))
                f(reactor);
        --m_rounds;
    }

private:
    std::vector<AcEditorReactor*> m_reactors;
    int m_rounds = 0;
};

/// The process's editor ("AcEditor" in the system registry). Never null.
AcEditor* acedEditorPtr();
#define acedEditor (acedEditorPtr())
