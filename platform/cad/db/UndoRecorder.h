// The hook through which the undo engine (platform/cad/db/persist/) records
// what happens to a database's objects, and how an engine gets installed.
// The core calls the recorder; the recorder decides what it keeps (one
// filing of an object per undo group, through its dwgOutFields).
#pragma once

#include <memory>
#include <string>

class AcDbDatabase;
class AcDbObject;

namespace cad {

class UndoRecorder {
public:
    virtual ~UndoRecorder() = default;

    /// The first assertWriteEnabled(autoUndo) of a write open, before the
    /// change and before openedForModify is sent: obj is open for write and
    /// still holds its old state. Called once per write open; the recorder
    /// skips objects it already filed in the current group.
    virtual void objectWillBeModified(AcDbObject& obj) = 0;
    /// block (open for write, its first change in this open) is about to
    /// take a new entity at the end of its list. Its undo is cutting the
    /// list back to its present length, so an append costs the same in any
    /// drawing; the block is filed in full only when it changes otherwise
    /// (objectWillBeModified follows then, before that change). A recorder
    /// without that distinction files it now.
    virtual void blockWillAppend(AcDbObject& block) { objectWillBeModified(block); }
    /// text (open for write, its first change in this open) is about to
    /// get a new string in place of `old`. Its undo is putting `old` back;
    /// the text is filed in full only when it changes otherwise
    /// (objectWillBeModified follows then, before that change). A recorder
    /// without that distinction files it now.
    virtual void textStringWillChange(AcDbObject& text, const std::string& old) {
        (void)old;
        objectWillBeModified(text);
    }
    /// The header variable `name` (its name without the "$") is about to
    /// change; the database's reactors hear headerSysVarWillChange after
    /// this. The recorder is called directly rather than as a database
    /// reactor, so that a drawing nobody else listens to has no reactors
    /// (every notification of every object looks at that list first).
    virtual void headerWillChange(const char* name) { (void)name; }
    /// obj was just added to the database (open for write, new state).
    virtual void objectAppended(AcDbObject& obj) = 0;
    /// obj's erase state is about to change to erasing (open for write).
    virtual void objectWillBeErased(AcDbObject& obj, bool erasing) = 0;
    /// True while the engine itself is restoring objects; the core then
    /// records nothing and AcDbObject::isUndoing() is true.
    virtual bool isUndoing() const = 0;
};

/// Makes the recorder of a new database; installed once by the undo engine
/// when its library is loaded. Databases made before keep none.
using UndoRecorderFactory = std::unique_ptr<UndoRecorder> (*)(AcDbDatabase& db);
void setUndoRecorderFactory(UndoRecorderFactory factory);
UndoRecorderFactory undoRecorderFactory();

} // namespace cad
