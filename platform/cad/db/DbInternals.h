// Internal access to the database core for the engines built beside it
// (file formats, undo, clone, transactions, DXF). Not for plug-ins: these
// calls bypass the open protocol and the notifications on purpose.
#pragma once

#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"

#include "platform/cad/db/AcDbConstants.h"

#include <cstddef>
#include <functional>
#include <vector>

class AcDbBlockReference;
class AcDbBlockTableRecord;
class AcDbDatabase;
class AcDbObject;
class AcDbSymbolTable;

namespace cad {

struct ObjectExtras;
struct DatabaseImpl;
class PackedXData;

struct DbInternals {
    /// The object behind an id without opening it; null for a null id or
    /// an id without an object. For reading names and ids while filing;
    /// never change the object through it.
    static AcDbObject* peek(AcDbObjectId id);

    /// Adds a new object under a given handle (file and DXF readers): binds
    /// it to the id getAcDbObjectId(create) made for that handle, or a new
    /// one. The handle seed moves past it. The object stays open for write;
    /// end that with closeQuietly (no objectAppended, nothing recorded for
    /// undo). eHandleInUse when another object has the handle, eNullHandle.
    static Acad::ErrorStatus addObjectWithHandle(AcDbDatabase& db, AcDbObject* obj,
                                                 AcDbHandle handle, AcDbObjectId& id);
    /// Makes room for `count` objects in all (a reader that knows roughly
    /// how many a file holds), so adding them does not grow the handle
    /// index again and again. Only a hint: more objects still fit.
    static void reserveObjects(AcDbDatabase& db, std::size_t count);
    /// Puts `fresh` (not in a database) behind `id` in place of its object,
    /// which is deleted: a reader that found it cannot read an object as its
    /// class (a proxy takes its place), or a class registered for proxies
    /// (the live object takes the proxy's). The old object must not be open,
    /// or open for write only by its reader's initial open. `fresh` keeps
    /// the owner, reactors, extension dictionary and xdata, and stays open for write: end that with
    /// closeQuietly.
    static Acad::ErrorStatus replaceObject(AcDbObjectId id, AcDbObject* fresh);
    /// Ends a write open (or a new object's initial open) without
    /// notifications.
    static void closeQuietly(AcDbObject& obj);
    /// Makes `xdata` the xdata of an object open for write that has none,
    /// as setXData ends (XDataBuilder, after its checks).
    static void adoptXData(AcDbObject& obj, PackedXData&& xdata);
    /// Marks (or clears) the graphics-changed flag of an object open for
    /// write (AcDbEntity::recordGraphicsModified).
    static void setGraphicsModified(AcDbObject& obj, bool modified);
    /// For readers that add objects with their own handles: puts the id at
    /// the end of the table's records / the block's entities (no checks,
    /// no notification), and sets an owner without opening the object.
    static void appendRecord(AcDbSymbolTable& table, AcDbObjectId recordId);
    static void appendEntity(AcDbBlockTableRecord& block, AcDbObjectId entityId);
    /// The block's entity list itself, for the undo engine, which cuts it
    /// back and extends it again without filing the whole block.
    static std::vector<AcDbObjectId>& entityList(AcDbBlockTableRecord& block);
    /// assertWriteEnabled for a block (open for write) about to take a new
    /// entity: on the first change of this open the recorder hears
    /// blockWillAppend instead of objectWillBeModified, and a later change
    /// of the same open still gets the block filed.
    static void assertWriteForAppend(AcDbObject& block);
    /// assertWriteEnabled for a text (open for write) whose string is about
    /// to change from `old`: on the first change of this open the recorder
    /// hears textStringWillChange instead of objectWillBeModified, and a
    /// later change of the same open still gets the text filed.
    static void assertWriteForTextString(AcDbObject& text, const std::string& old);
    /// The string of a text, for the undo engine, which puts an old string
    /// back without filing the whole text; null for any other object.
    static std::string* textString(AcDbObject& obj);
    static void setOwnerQuietly(AcDbObject& obj, AcDbObjectId ownerId);
    /// Gives a reference open for write the attributes whose owner it
    /// already is (a file reader; the attributes are in the database). What
    /// filing the ids in through dwgInFields does, without the filer.
    static Acad::ErrorStatus setAttributeIds(AcDbBlockReference& ref,
                                             const std::vector<AcDbObjectId>& ids);
    /// Sets the erased state directly: no open, notification or undo.
    static void setErasedQuietly(AcDbObject& obj, bool erased);

    /// Undo of an append: the object (not open) is taken out: it counts as
    /// erased from then on and is flagged unappended. Sends, with the object
    /// open for notify: unappended to its reactors (transient, then
    /// persistent), then objectUnAppended to the database reactors.
    /// eInvalidOpenState when the object is open.
    static Acad::ErrorStatus unappend(AcDbObject& obj);
    /// Redo of an append: reverses unappend; sends reappended, then
    /// objectReAppended.
    static Acad::ErrorStatus reappend(AcDbObject& obj);
    static bool isUnappended(const AcDbObject& obj);

    /// Sends copied(source, clone) to the source's reactors (clone engine).
    static void notifyCopied(const AcDbObject& source, const AcDbObject& clone);
    /// Sends modifyUndone to the object's reactors (undo engine, after it
    /// restored the object and before closing it).
    static void notifyModifyUndone(const AcDbObject& obj);

    /// The root objects of a database; a reader that built a database from
    /// a file sets them.
    struct RootIds {
        AcDbObjectId blockTable;
        AcDbObjectId layerTable;
        AcDbObjectId textStyleTable;
        AcDbObjectId regAppTable;
        AcDbObjectId namedObjects;
    };
    static RootIds rootIds(const AcDbDatabase& db);
    static void setRootIds(AcDbDatabase& db, const RootIds& roots);

    /// Calls fn for every id of the database that has an object (erased ones
    /// included), in the order the ids were made.
    static void forEachObject(const AcDbDatabase& db, const std::function<void(AcDbObjectId)>& fn);
    /// The databases in memory, in the order they were made.
    static std::vector<AcDbDatabase*> liveDatabases();
    /// The highest handle in use (0 when none).
    static AcDbHandle maxHandle(const AcDbDatabase& db);
    /// Gives the objects of `ids` the handles from `first` up, in order (a
    /// reader that added objects under provisional handles until it knew
    /// every handle of the file). Ids stay valid, so every reference follows.
    /// The highest handle is counted again and the seed put above it.
    /// eHandleInUse (nothing changed) when a new handle is taken.
    static Acad::ErrorStatus renumber(AcDbDatabase& db, const std::vector<AcDbObjectId>& ids,
                                      std::uint64_t first);

    // --- for the core's own files -------------------------------------------
    /// The open of acdbOpenAcDbObject.
    static Acad::ErrorStatus open(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                  bool openErased);
    /// Ends an open made with kForNotify by the core itself.
    static void closeNotify(AcDbObject& obj);
    static DatabaseImpl& impl(const AcDbDatabase& db);
    /// The object's out-of-line data, made when missing.
    static ObjectExtras& extras(const AcDbObject& obj);
    /// The same, or null when the object has none (nothing is made).
    static ObjectExtras* extrasIfAny(const AcDbObject& obj);
    /// Binds a new object to a stub and marks it appended (not yet notified).
    static void attach(AcDbObject& obj, ObjectStub* stub, bool notifyAppend);
    /// attach for a file reader that fills the object through dwgInFields
    /// and ends with closeQuietly: the fill is not a modification (no
    /// openedForModify, nothing for undo).
    static void attachForReading(AcDbObject& obj, ObjectStub* stub);
};

} // namespace cad
