// The hook through which AcDbObject::deepClone and wblockClone reach the
// clone engine (platform/cad/db/persist/), and the observers the editor uses
// to send its deep-clone and insert notifications.
#pragma once

#include "platform/cad/db/ErrorStatus.h"

class AcDbDatabase;
class AcDbIdMapping;
class AcDbObject;
class AcGeMatrix3d;
class AcRxObject;

namespace cad {

/// The default cloning of one object (the work of AcDbObject::deepClone /
/// wblockClone when a class does not override them).
class CloneEngine {
public:
    virtual ~CloneEngine() = default;
    virtual Acad::ErrorStatus deepClone(const AcDbObject& source, AcDbObject* pOwner,
                                        AcDbObject*& pClone, AcDbIdMapping& idMap,
                                        bool isPrimary) = 0;
    virtual Acad::ErrorStatus wblockClone(const AcDbObject& source, AcRxObject* pOwner,
                                          AcDbObject*& pClone, AcDbIdMapping& idMap,
                                          bool isPrimary) = 0;
};

/// Installed once by the clone engine when its library is loaded; not owned.
void setCloneEngine(CloneEngine* engine);
CloneEngine* cloneEngine();

/// Hears the stages of clone operations (the editor turns them into its
/// editor-reactor calls). The clone engine calls notifyXxx below.
class CloneObserver {
public:
    virtual ~CloneObserver() = default;
    virtual void beginDeepClone(AcDbDatabase* pTo, AcDbIdMapping& idMap) {}
    /// Before references are translated; a failure status put into *pRetStat
    /// aborts the clone.
    virtual void beginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat) {}
    virtual void abortDeepClone(AcDbIdMapping& idMap) {}
    virtual void endDeepClone(AcDbIdMapping& idMap) {}
    virtual void beginWblock(AcDbDatabase* pTo, AcDbDatabase* pFrom) {}
    virtual void endWblock(AcDbDatabase* pTo) {}
    virtual void beginInsert(AcDbDatabase* pTo, const char* pBlockName, AcDbDatabase* pFrom) {}
    virtual void beginInsert(AcDbDatabase* pTo, const AcGeMatrix3d& xform, AcDbDatabase* pFrom) {}
    virtual void endInsert(AcDbDatabase* pTo) {}
    virtual void abortInsert(AcDbDatabase* pTo) {}
};

/// Not owned; adding twice adds once. Remove before deleting.
void addCloneObserver(CloneObserver* observer);
void removeCloneObserver(CloneObserver* observer);

void notifyBeginDeepClone(AcDbDatabase* pTo, AcDbIdMapping& idMap);
/// Stops at the first observer that puts a failure into *pRetStat.
void notifyBeginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat);
void notifyAbortDeepClone(AcDbIdMapping& idMap);
void notifyEndDeepClone(AcDbIdMapping& idMap);
void notifyBeginWblock(AcDbDatabase* pTo, AcDbDatabase* pFrom);
void notifyEndWblock(AcDbDatabase* pTo);
void notifyBeginInsert(AcDbDatabase* pTo, const char* pBlockName, AcDbDatabase* pFrom);
void notifyBeginInsert(AcDbDatabase* pTo, const AcGeMatrix3d& xform, AcDbDatabase* pFrom);
void notifyEndInsert(AcDbDatabase* pTo);
void notifyAbortInsert(AcDbDatabase* pTo);

} // namespace cad
