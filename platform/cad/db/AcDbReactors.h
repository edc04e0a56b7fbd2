// Transient reactors: objects of the host or a plug-in (not of the drawing)
// that hear about one object (AcDbObjectReactor) or everything that happens
// in one database (AcDbDatabaseReactor). Not owned by what they watch; remove
// them before deleting them. The order of the calls is documented at the
// top of AcDbObject.cpp.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"

class AcDbDatabase;
class AcDbObject;

class AcDbObjectReactor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbObjectReactor);

public:
    ~AcDbObjectReactor() override;

    virtual void cancelled(const AcDbObject* dbObj);
    virtual void copied(const AcDbObject* dbObj, const AcDbObject* newObj);
    virtual void erased(const AcDbObject* dbObj, Adesk::Boolean pErasing = true);
    virtual void goodbye(const AcDbObject* dbObj);
    virtual void openedForModify(const AcDbObject* dbObj);
    virtual void modified(const AcDbObject* dbObj);
    virtual void subObjModified(const AcDbObject* dbObj, const AcDbObject* subObj);
    virtual void modifyUndone(const AcDbObject* dbObj);
    virtual void modifiedXData(const AcDbObject* dbObj);
    virtual void unappended(const AcDbObject* dbObj);
    virtual void reappended(const AcDbObject* dbObj);
    virtual void objectClosed(const AcDbObjectId objId);
    virtual void modifiedGraphics(const AcDbObject* dbObj);

protected:
    AcDbObjectReactor() = default;
};

class AcDbDatabaseReactor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbDatabaseReactor);

public:
    ~AcDbDatabaseReactor() override;

    /// An object was added: sent at the first close after the add.
    virtual void objectAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj);
    /// Undo took an appended object out again / redo put it back.
    virtual void objectUnAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj);
    virtual void objectReAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj);
    /// The first assertWriteEnabled of a write open, before the change.
    virtual void objectOpenedForModify(const AcDbDatabase* dwg, const AcDbObject* dbObj);
    /// Sent at close after a write that changed the object.
    virtual void objectModified(const AcDbDatabase* dwg, const AcDbObject* dbObj);
    /// Sent at close after erase (pErased true) or unerase (false, also
    /// when undo brings an erased object back).
    virtual void objectErased(const AcDbDatabase* dwg, const AcDbObject* dbObj,
                              Adesk::Boolean pErased = true);
    /// Around a change of a header variable (by its name, "DIMSCALE").
    virtual void headerSysVarWillChange(const AcDbDatabase* dwg, const char* name);
    virtual void headerSysVarChanged(const AcDbDatabase* dwg, const char* name,
                                     Adesk::Boolean bSuccess);
    /// The database is being destroyed; the reactor is removed afterwards.
    virtual void goodbye(const AcDbDatabase* dwg);

protected:
    AcDbDatabaseReactor() = default;
};
