// The undo engine of one database: groups of changes (the editor records one
// per command), marks for UNDO Mark/Back, undo and redo. Each group keeps, per
// object, the state filed at its first write-open in the group, so undo is the
// objects' own dwgInFields, not a copy of their fields.
//
// UNDO OF A GROUP (redo is the same with the states filed at undo time):
//   1. Nothing happens unless every object of the group can be restored: an
//      object open anywhere fails the undo with the status of that open
//      (80/81/82) and the group stays on the stack.
//   2. Restored objects are opened for write and read their filed state
//      (isUndoing() is true, nothing is recorded). If one fails, all are put
//      back as they were, closed without notifications, and the undo fails
//      with that status; drawing and stacks are unchanged.
//   3. Then, last touched first, each object in turn:
//        - added in the group: unappended (unappended, then objectUnAppended);
//          on redo reappended (reappended, then objectReAppended);
//        - otherwise: its erase state set back (erase/unerase), modifyUndone
//          to its reactors, then its close sends the write notifications in
//          the core's order (modified, modifiedGraphics, erased(obj, false)
//          for an unerase, objectModified, objectErased(db, obj, false)).
//   4. Header variables the group changed get the values they had before
//      its first change of each (headerSysVarWillChange / Changed go out).
//      Header variables are recorded inside groups (commands) only.
#pragma once

#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/UndoRecorder.h"
#include "platform/cad/db/persist/ChangeScope.h"
#include "platform/cad/rx/adsdef.h"

#include <memory>
#include <string>
#include <vector>

class AcDbDatabase;

namespace cad {

class UndoManager final : public UndoRecorder {
public:
    explicit UndoManager(AcDbDatabase& db);
    ~UndoManager() override;

    /// The undo manager of a database; null when it has none (or another
    /// engine's recorder).
    static UndoManager* of(const AcDbDatabase* db);

    // --- what the core reports (UndoRecorder) --------------------------------
    // Nothing is recorded while the drawing has no root objects yet (a file
    // reader building it).
    void objectWillBeModified(AcDbObject& obj) override;
    void blockWillAppend(AcDbObject& block) override;
    void textStringWillChange(AcDbObject& text, const std::string& old) override;
    void objectAppended(AcDbObject& obj) override;
    void objectWillBeErased(AcDbObject& obj, bool erasing) override;
    /// Header variables are recorded inside groups only.
    void headerWillChange(const char* name) override;
    bool isUndoing() const override { return m_restoring > 0; }

    // --- groups ----------------------------------------------------------------
    /// Starts a group; groups nest, and only the outermost one counts. An
    /// empty group leaves nothing on the stack. Changes made outside any group
    /// gather in one unnamed group that ends at the next beginGroup, mark,
    /// undo or redo.
    void beginGroup(const char* name);
    /// Ends the innermost group. eUndoNoGroupBegin when none is open.
    Acad::ErrorStatus endGroup();
    int groupDepth() const { return m_depth; }
    /// A mark after the groups recorded so far (UNDO Mark).
    void mark();
    int numMarks() const { return static_cast<int>(m_marks.size()); }

    // --- undo and redo -----------------------------------------------------------
    /// Undoes the last count groups, passing marks (which are dropped).
    /// eNothingToUndo when there is none; eUndoOperationNotAllowed while an
    /// open group holds changes or from a reactor during an undo or redo;
    /// the failure of a group's undo otherwise (that group and those before
    /// it stay). The groups undone form one redo step, so a redo brings back
    /// all of them; undoneNames, when given, receives their names in the
    /// order they were undone.
    Acad::ErrorStatus undo(int count = 1, std::vector<std::string>* undoneNames = nullptr);
    /// Undoes back to the last mark and removes it (UNDO Back); without a
    /// mark everything is undone. undone: the number of groups undone.
    Acad::ErrorStatus undoBack(int& undone);
    /// Redoes what the last undo or undoBack undid. eNothingToUndo when the
    /// redo stack is empty (it is emptied by any new change).
    Acad::ErrorStatus redo();
    int numUndoGroups() const { return static_cast<int>(m_undo.size()); }
    int numRedoSteps() const { return static_cast<int>(m_redo.size()); }
    /// The name of the group undo() would undo next ("" when none).
    std::string nextUndoName() const;
    /// Forgets all groups, marks and redo steps.
    void clear();

    /// Drops what every group but except knows of the object (it was taken
    /// out by the rollback of a transaction or clone operation); with a
    /// state, only entries holding that filing, with a list length only list
    /// entries of that length (ChangeScope::forget).
    void forgetObject(AcDbObjectId id, const ChangeScope* except = nullptr,
                      const FiledState& onlyWith = nullptr,
                      std::size_t onlyListLength = ChangeScope::kWholeState);

    /// Marks the database as being restored while alive (isUndoing()).
    class Restoring {
    public:
        explicit Restoring(UndoManager* manager) : m_manager(manager) {
            if (m_manager != nullptr)
                ++m_manager->m_restoring;
        }
        ~Restoring() {
            if (m_manager != nullptr)
                --m_manager->m_restoring;
        }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;

    private:
        UndoManager* m_manager;
    };

private:
    struct ReleaseRb {
        void operator()(resbuf* rb) const { acutRelRb(rb); }
    };
    /// A header variable's value before the group first changed it.
    struct HeaderValue {
        std::string name;
        std::unique_ptr<resbuf, ReleaseRb> value;
    };
    struct Group {
        std::string name;
        ChangeScope scope;
        std::vector<HeaderValue> header;
        bool empty() const { return scope.empty() && header.empty(); }
    };
    /// One undo or undoBack: the groups it undid, first undone first, each
    /// holding the scope that redoes it.
    using RedoStep = std::vector<Group>;

    /// A drawing without root objects is being built by a file reader, whose
    /// filing in is no change to undo.
    bool beingRead() const;
    /// The group changes go to now (the open group, or the loose one).
    ChangeScope& current();
    Group& currentGroup();
    /// Undoes a group: objects, then header variables. inverse receives what
    /// redoes it.
    Acad::ErrorStatus rollbackGroup(Group& group, Group& inverse);
    void commitCurrent();
    Acad::ErrorStatus undoGroups(int count, RedoStep& step);

    AcDbDatabase& m_db;
    std::vector<Group> m_undo;
    std::vector<RedoStep> m_redo;
    Group m_current;
    bool m_hasCurrent = false;
    int m_depth = 0;
    /// Group counts of m_undo at each mark.
    std::vector<std::size_t> m_marks;
    int m_restoring = 0;
    /// The scope of the group rollbackGroup is putting back, while it does.
    const ChangeScope* m_ownRollback = nullptr;
};

} // namespace cad
