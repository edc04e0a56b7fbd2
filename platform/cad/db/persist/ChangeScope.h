// What a stretch of work changed in the drawing, kept as each object's state
// at its first change (its dwgOutFields through an undo filer), and how to put
// it all back. Undo groups, transactions and clone operations are scopes;
// rolling one back is undo, transaction abort and clone abort alike.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/db/persist/IdIndex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AcDbBlockTableRecord;
class AcDbDatabase;
class AcDbObject;

namespace cad {

/// A filed object state: the bytes of an undo filer.
using FiledState = std::shared_ptr<const std::vector<std::uint8_t>>;

/// Files obj (open for read or write) through an undo filer; null when its
/// dwgOutFields failed.
FiledState fileObjectState(const AcDbObject& obj);

/// What a rollback does about an object's membership in the database.
enum class AppendAction : std::uint8_t {
    kKeep,     ///< the object was there before and stays
    kUnappend, ///< added in the scope: taken out again
    kReappend, ///< taken out by an undo: brought back (redo)
};

/// How a rollback tells the world.
enum class RestoreMode : std::uint8_t {
    /// As a host's undo: restored objects get modifyUndone and the close
    /// notifications of a write (modified, erased with the restored state,
    /// objectModified, objectErased with false for an unerase).
    kNotify,
    /// Transaction abort: restored objects are closed without notifications
    /// (nobody was told of the changes). Unappends are still announced.
    kQuiet,
};

class ChangeScope {
public:
    /// listLength of an entry that restores a whole filed state.
    static constexpr std::size_t kWholeState = static_cast<std::size_t>(-1);

    /// What the scope knows of one object; a forgotten entry keeps its place
    /// with a null id.
    struct Entry {
        Entry() = default;
        Entry(AcDbObjectId id, FiledState state, bool erased, AppendAction append)
            : id(id), state(std::move(state)), erased(erased), append(append) {}

        AcDbObjectId id;
        /// The state to restore; null for an object added in the scope (and
        /// for one whose filing failed, which rollback leaves as it is).
        FiledState state;
        /// Erased before the scope touched it.
        bool erased = false;
        AppendAction append = AppendAction::kKeep;
        /// For a block whose only change was new entities at the end of its
        /// list: the list is cut back to this length and listTail appended
        /// (empty for an undo, the entities an undo took off for its redo).
        /// kWholeState otherwise.
        std::size_t listLength = kWholeState;
        std::vector<AcDbObjectId> listTail;
        /// For a text whose only change was its string: the string to put
        /// back (none otherwise). Held in the entry, not shared: a PLOT makes
        /// thousands and each allocation counted.
        std::optional<std::string> text;
    };

    ChangeScope() = default;
    ChangeScope(ChangeScope&&) noexcept = default;
    ChangeScope& operator=(ChangeScope&&) noexcept = default;
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    ~ChangeScope();

    /// Records a first change: obj is open for write and still in its old
    /// state. Objects already recorded are left alone. state is filed by the
    /// caller (shared between the scopes hearing the same change).
    void addState(const AcDbObject& obj, const FiledState& state);
    /// obj was just added to its database.
    void addAppended(const AcDbObject& obj);
    /// A block (open for write, still as before) is about to take entities
    /// at the end of its list; rollback cuts the list back to its present
    /// length. A block already recorded is left alone.
    void addListLength(AcDbBlockTableRecord& block);
    /// A text (open for write, still as before) is about to get a new
    /// string; rollback puts `old` back. A text already recorded is left
    /// alone.
    void addTextString(const AcDbObject& text, const std::string& old);
    bool has(AcDbObjectId id) const { return m_index.contains(id); }
    bool empty() const { return m_index.empty(); }
    /// Drops what the scope knows of the object (it was taken out by the
    /// rollback of a scope nested in this one). With a state, only an entry
    /// holding that very filing (recorded at the same first change) goes;
    /// with a list length, only a list entry of that length (made at the
    /// same first append).
    void forget(AcDbObjectId id, const FiledState& onlyWith = nullptr,
                std::size_t onlyListLength = kWholeState);
    /// Drops every entry of that database (it is being deleted).
    void forgetDatabase(const AcDbDatabase* db);

    /// Objects the caller holds open for write: restored in place, left open.
    using HeldTest = std::function<bool(const AcDbObject&)>;

    /// Puts every object back as it was when the scope first touched it,
    /// last touched first. All or nothing: when an object is open elsewhere
    /// (eWasOpenedForWrite / eWasOpenedForRead / eWasOpenedForNotify) or a
    /// restore fails (the class's dwgInFields status), every object is left
    /// as it was and the status is returned. When inverse is given it
    /// receives the scope that rolls the rollback back (redo). Objects taken
    /// out are dropped from every other scope that knows them.
    Acad::ErrorStatus rollback(RestoreMode mode, ChangeScope* inverse = nullptr,
                               const HeldTest& held = nullptr);

    // --- scopes that hear every database's changes --------------------------
    /// While active, the scope hears the first changes, additions and erases
    /// the undo managers are told of (transactions and clone operations).
    /// Scopes are active in a stack; deactivate the innermost first.
    static void activate(ChangeScope* scope);
    static void deactivate(ChangeScope* scope);
    static const std::vector<ChangeScope*>& activeScopes();
    /// A first change of obj (open for write, old state) for every active
    /// scope and the extra one given: filed once, shared by all that have
    /// not seen the object yet.
    /// A block entry that knows only the list's length is filed in full
    /// here instead, as it was before its appends.
    static void noteState(const AcDbObject& obj, ChangeScope* extra = nullptr);
    /// An append to a block, for every active scope and the extra one: see
    /// addListLength.
    static void noteListLength(AcDbBlockTableRecord& block, ChangeScope* extra = nullptr);

private:
    /// After a rollback: the other scopes forget the object when it was
    /// taken out, or when they first heard of it inside this scope (they
    /// share its filing), so a rolled-back operation leaves no trace.
    void forgetEverywhere(AcDbObjectId id, const FiledState& onlyWith,
                          std::size_t onlyListLength = kWholeState) const;
    /// Turns a list-length entry of the object into a whole filing of its
    /// state before the appends, and a text-string entry into a whole
    /// filing of the text with its old string; other entries are left as
    /// they are.
    void fileListEntryInFull(const AcDbObject& obj);

    std::vector<Entry> m_entries;
    IdIndex m_index;
};

} // namespace cad
