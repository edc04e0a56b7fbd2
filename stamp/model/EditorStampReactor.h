// The update engine's editor reactor: saves, plots, the ends of editing
// commands, start-up LISP, inserts and deep clones (copy, explode, xref
// bind, symbol-table merge, insert, wblock) keep the named values, the
// stamp registry and the stamp texts current.
#pragma once

#include "host/aced.h"

class EditorStampReactor : public AcEditorReactor {
public:
    EditorStampReactor();
    ~EditorStampReactor() override;

    /// NEW suspends tracking until it ends; INSERT and EXPLODE arm the
    /// uneven-scale check; PLOT stores the plotter and the time (the old
    /// ones are kept) and rewrites the plot stamps before the plot runs.
    void commandWillStart(const char* cmdStr) override;
    /// Drawing-name stamps after SAVEAS, INSERT, OPEN, SAVE and QSAVE;
    /// masters flagged again after the commands that move things and after
    /// INSERT; a WBLOCK of a changed drawing counts as a modification; a
    /// PLOT whose dialog was cancelled (DIASTAT 0) puts the plot values
    /// back. Then the block references of changed stamps are redrawn.
    void commandEnded(const char* cmdStr) override;
    /// A cancelled PLOT puts the plot values back.
    void commandCancelled(const char* cmdStr) override;
    /// With "Ignore Modifications At Startup" on, the start-up expressions
    /// suspend tracking while they run.
    void lispWillStart(const char* firstLine) override;
    void lispEnded() override;
    void beginInsert(AcDbDatabase* pTo, const char* pBlockName, AcDbDatabase* pFrom) override;
    void beginInsert(AcDbDatabase* pTo, const AcGeMatrix3d& xform, AcDbDatabase* pFrom) override;
    /// Carries the stamp registry along with cloned stamp texts, by the
    /// clone's context.
    void beginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat) override;
    /// Registers copies (unattached) and marks the entries a merge brought.
    void endDeepClone(AcDbIdMapping& idMap) override;
};
