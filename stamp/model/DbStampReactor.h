// The update engine's database reactor: every object added, changed or
// erased in the drawing may count as a modification, and an erased stamp
// text leaves the registry (and takes the stamp dictionary with it when it
// was the last).
#pragma once

#include "host/acdb.h"

class DbStampReactor : public AcDbDatabaseReactor {
public:
    DbStampReactor();
    ~DbStampReactor() override;

    /// A modification, at most once per second of the local clock and never
    /// during SAVE, QSAVE, SAVEAS and OPEN (nor for block records during
    /// WBLOCK): "ModBy" and "ModTime" are updated and their stamps
    /// rewritten, unless the object is one of the stamp classes or the
    /// plug-in itself is busy. A block reference added by INSERT is also
    /// checked for an uneven scale when it holds stamps.
    void objectAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj) override;
    /// As objectAppended.
    void objectModified(const AcDbDatabase* dwg, const AcDbObject* dbObj) override;
    /// As objectAppended; for a stamp text also erases (or unerases) its
    /// registry entries, repairs the attachment links around it and drops
    /// the stamp dictionary when no stamp is left.
    void objectErased(const AcDbDatabase* dwg, const AcDbObject* dbObj,
                      Adesk::Boolean pErased = true) override;
    /// The drawing goes: the registry entries remembered for undoing its
    /// erasures are forgotten with it.
    void goodbye(const AcDbDatabase* dwg) override;
};
