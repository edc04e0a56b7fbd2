// Base of every object of a drawing: identity (id, handle, owner), the open
// protocol (read, write, notify), erase, extension dictionary, reactors,
// extended data, filing and cloning.
//
// Open protocol. Any number of readers, or one writer, never both. While the
// host notifies reactors about an object (after a write, on append, erase)
// the object is open for notify: readers may still open it, opening it for
// write fails with eWasOpenedForNotify (82), and the notified code may lift
// it to write with upgradeFromNotify. The exact notification order is
// written at the top of AcDbObject.cpp and in README.md.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"
#include "platform/cad/rx/adsdef.h"

#include <memory>

class AcDbDatabase;
class AcDbDwgFiler;
class AcDbDxfFiler;
class AcDbIdMapping;
class AcDbObjectReactor;
namespace cad {
struct ObjectExtras;
struct DbInternals;
} // namespace cad

class AcDbObject : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbObject);

public:
    /// A new object is not in a database and is open for write, so it can be
    /// filled before it is added; its creator deletes it if adding fails.
    AcDbObject();
    /// Deleting an object that belongs to a database is a programming error
    /// (asserted); the database deletes its objects itself.
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    // --- identity -------------------------------------------------------
    /// Null until the object is added to a database.
    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return m_ownerId; }
    /// Sets the owner; for the owning containers and for filers. Requires
    /// write (or a new object).
    virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
    void getAcDbHandle(AcDbHandle& handle) const;
    /// The database the object belongs to; null before it is added.
    AcDbDatabase* database() const;

    // --- open protocol --------------------------------------------------
    /// Ends one open. Closing after a write sends the notifications (see
    /// AcDbObject.cpp). Closing an object that is not open, or one that is
    /// not in a database, is a programming error: asserted in debug builds,
    /// eNotOpenForRead / eNotInDatabase in release builds.
    Acad::ErrorStatus close();
    /// Read to write. eHadMultipleReaders when others read it too,
    /// eWasOpenedForNotify while it is being notified, eNotOpenForRead when
    /// it is not open for read.
    [[nodiscard]] Acad::ErrorStatus upgradeOpen();
    /// Write to read; sends the close-after-write notifications first.
    [[nodiscard]] Acad::ErrorStatus downgradeOpen();
    /// While being notified: lifts the object to write. wasWritable tells
    /// whether it already was; pass it back to downgradeToNotify. Changes
    /// made meanwhile are notified in a further round when the current round
    /// ends. eNotOpenForNotify when the object is not being notified.
    [[nodiscard]] Acad::ErrorStatus upgradeFromNotify(Adesk::Boolean& wasWritable);
    [[nodiscard]] Acad::ErrorStatus downgradeToNotify(Adesk::Boolean wasWritable);
    /// Open for read, write or notify.
    Adesk::Boolean isReadEnabled() const;
    Adesk::Boolean isWriteEnabled() const;
    Adesk::Boolean isNotifyEnabled() const;
    /// The host is sending notifications about this object right now.
    Adesk::Boolean isNotifying() const;
    /// The current write open changed the object / its xdata / its graphics.
    Adesk::Boolean isModified() const;
    Adesk::Boolean isModifiedXData() const;
    Adesk::Boolean isModifiedGraphics() const;
    /// True while the undo engine restores this object's database.
    Adesk::Boolean isUndoing() const;

    /// Programming-error checks for accessors: in debug builds a violation
    /// stops the process with a message; in release builds it answers
    /// eNotOpenForRead / eNotOpenForWrite / eNotOpenForNotify and the
    /// accessor returns that status or does nothing.
    Acad::ErrorStatus assertReadEnabled() const;
    /// Also, on the first call of a write open: lets the undo engine file
    /// the object's state (autoUndo) and sends openedForModify; marks the
    /// object modified (recordModified), and for entities their graphics.
    Acad::ErrorStatus assertWriteEnabled(Adesk::Boolean autoUndo = true,
                                         Adesk::Boolean recordModified = true);
    Acad::ErrorStatus assertNotifyEnabled() const;

    // --- erase ----------------------------------------------------------
    /// Erases (or unerases) the object; requires write. The object stays in
    /// memory and in its owner (iterators skip it) so undo can bring it
    /// back. Erasing does not cascade to the extension dictionary or other
    /// owned objects. Erasing an erased object (or unerasing a live one)
    /// changes nothing and answers eOk. The erased and objectErased
    /// notifications go out when the object is closed.
    [[nodiscard]] Acad::ErrorStatus erase(Adesk::Boolean erasing = true);
    Adesk::Boolean isErased() const;

    // --- extension dictionary -------------------------------------------
    /// Creates the object's extension dictionary (owned by this object);
    /// requires write and a database. eAlreadyInDb when there is one.
    [[nodiscard]] Acad::ErrorStatus createExtensionDictionary();
    /// Null when the object has none.
    AcDbObjectId extensionDictionary() const;
    /// Erases an empty extension dictionary and forgets it; eNotApplicable
    /// when it has entries.
    [[nodiscard]] Acad::ErrorStatus releaseExtensionDictionary();

    // --- reactors ---------------------------------------------------------
    /// Transient reactors: not owned, not filed. Adding one twice adds it
    /// once. A reactor must be removed before it is destroyed.
    void addReactor(AcDbObjectReactor* reactor) const;
    void removeReactor(AcDbObjectReactor* reactor) const;
    /// Persistent reactors: ids of database objects whose notification
    /// methods (below) are called; filed with the object. Requires write.
    /// Adding an id twice adds it once.
    virtual void addPersistentReactor(AcDbObjectId objId);
    virtual Acad::ErrorStatus removePersistentReactor(AcDbObjectId objId);
    bool hasPersistentReactor(AcDbObjectId objId) const;
    /// The persistent reactor ids in the order they were added.
    AcDbObjectIdArray persistentReactorIds() const;
    /// All reactors: transient reactor pointers, and persistent ones encoded
    /// (test with acdbIsPersistentReactor). Valid until the next call or
    /// change of the reactors; null when there are none.
    const AcDbVoidPtrArray* reactors() const;

    // --- extended data ----------------------------------------------------
    /// A new chain (release with acutRelRb): for one application its 1001
    /// name followed by its items, for a null name every application's
    /// section in the order they were set. Null when there is none.
    virtual resbuf* xData(const char* regappName = nullptr) const;
    /// Replaces the xdata of each application the chain names: a chain of
    /// sections, each a 1001 application name and its items (1000-1071);
    /// a section with no items removes that application's xdata.
    /// Requires write. Every name must be registered in the regapp table of
    /// the object's database (or of the working database for a new object):
    /// eRegappIdNotFound otherwise, and nothing is changed. A chain that
    /// does not start with 1001 or holds codes outside the xdata range
    /// gives eInvalidResBuf.
    [[nodiscard]] virtual Acad::ErrorStatus setXData(const resbuf* xdata);

    // --- filing -----------------------------------------------------------
    /// DWG filing of this class's fields; derived classes call their base
    /// first. The base files: owner (soft pointer), persistent reactors
    /// (Int32 count, soft pointers), extension dictionary (hard owner),
    /// xdata (Int32 count of items, then per item Int16 group code and the
    /// value). The handle is filed by the file format's record, not here.
    [[nodiscard]] virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
    [[nodiscard]] virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
    /// DXF filing. The base writes 5 handle, 102 {ACAD_REACTORS / 330 ids /
    /// 102 } when there are persistent reactors, 102 {ACAD_XDICTIONARY / 360
    /// / 102 } when there is an extension dictionary, and 330 owner. Input
    /// reads those (and skips other 102 {...} groups) up to the first 100
    /// subclass marker or the end of the object, which it leaves unread.
    [[nodiscard]] virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    [[nodiscard]] virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
    /// Whole-object DXF filing for the DXF reader and writer: the fields,
    /// then the xdata (1001 sections) at the end of the object.
    [[nodiscard]] Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
    [[nodiscard]] Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);

    // --- cloning ----------------------------------------------------------
    /// Deep clone (copy within or across databases) and wblock clone,
    /// recorded in idMap. The default work is the clone engine's
    /// (cad::CloneEngine); eNotImplementedYet when none is installed.
    [[nodiscard]] virtual Acad::ErrorStatus deepClone(AcDbObject* pOwnerObject, AcDbObject*& pClonedObject,
                                        AcDbIdMapping& idMap,
                                        Adesk::Boolean isPrimary = true) const;
    [[nodiscard]] virtual Acad::ErrorStatus wblockClone(AcRxObject* pOwnerObject, AcDbObject*& pClonedObject,
                                          AcDbIdMapping& idMap,
                                          Adesk::Boolean isPrimary = true) const;
    /// A new object (not in a database) with this object's fields, made
    /// through a copy filer; null when the class has no factory.
    AcRxObject* clone() const override;

    // --- notifications to this object as a persistent reactor ------------
    // Called with the notifier open for notify. Defaults do nothing.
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
    /// Derived classes may refuse an erase (return a failure) or react to
    /// it; called by erase() before the state changes.
    virtual Acad::ErrorStatus subErase(Adesk::Boolean erasing);
    /// Whether a write marks the graphics modified (entities).
    virtual bool hasGraphics() const { return false; }

private:
    friend struct cad::DbInternals;

    /// The close-after-write notification rounds (AcDbObject.cpp).
    void finishWrite();
    void notifyRound(Adesk::UInt16 changes);

    cad::ObjectStub* m_stub = nullptr;
    AcDbObjectId m_ownerId;
    /// Reactors, extension dictionary and xdata: rare, so kept out of line.
    std::unique_ptr<cad::ObjectExtras> m_extras;
    Adesk::UInt16 m_readers = 0;
    Adesk::UInt8 m_notifyOpens = 0;
    Adesk::UInt8 m_notifyDepth = 0;
    Adesk::UInt16 m_flags = 0;
};

/// For entries of AcDbObject::reactors(): persistent reactors are encoded
/// ids, transient ones AcDbObjectReactor pointers.
bool acdbIsPersistentReactor(void* reactor);
AcDbObjectId acdbPersistentReactorObjectId(void* reactor);
