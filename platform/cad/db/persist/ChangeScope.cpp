// Recording first changes and putting them back, all or nothing.
#include "platform/cad/db/persist/ChangeScope.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/persist/UndoManager.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace cad {

namespace {

std::vector<ChangeScope*>& activeList() {
    // Never destroyed: scopes of objects that outlive the statics (the
    // transaction manager at exit) still remove themselves.
    static auto* s_active = new std::vector<ChangeScope*>();
    return *s_active;
}

bool isOpen(const AcDbObject& obj) {
    return obj.isReadEnabled() || obj.isWriteEnabled();
}

Acad::ErrorStatus openStatus(const AcDbObject& obj) {
    if (obj.isWriteEnabled())
        return Acad::eWasOpenedForWrite;
    if (obj.isNotifyEnabled())
        return Acad::eWasOpenedForNotify;
    return Acad::eWasOpenedForRead;
}

/// Erased in its own right (not merely taken out by an undone append).
bool erasedState(const AcDbObject& obj) {
    return obj.isErased() && !DbInternals::isUnappended(obj);
}

Acad::ErrorStatus readState(AcDbObject& obj, const FiledState& state) {
    MemoryDwgFiler filer(obj.database(), AcDb::kUndoFiler);
    filer.setBuffer(*state);
    return obj.dwgInFields(&filer);
}

AppendAction inverseOf(AppendAction action) {
    switch (action) {
    case AppendAction::kUnappend:
        return AppendAction::kReappend;
    case AppendAction::kReappend:
        return AppendAction::kUnappend;
    case AppendAction::kKeep:
        break;
    }
    return AppendAction::kKeep;
}

} // namespace

FiledState fileObjectState(const AcDbObject& obj) {
    // Filed into one buffer kept for the next filing, then copied at its
    // size: a command that changes thousands of objects grew a fresh buffer
    // step by step for each. A filing started by a filing gets its own.
    static thread_local std::vector<std::uint8_t> t_room;
    static thread_local bool t_inUse = false;
    const bool reuse = !t_inUse;
    MemoryDwgFiler filer(obj.database(), AcDb::kUndoFiler);
    if (reuse) {
        t_inUse = true;
        t_room.clear();
        filer.setBuffer(std::move(t_room));
    }
    const Acad::ErrorStatus es = obj.dwgOutFields(&filer);
    std::vector<std::uint8_t> bytes = filer.takeBuffer();
    FiledState state;
    if (es == Acad::eOk)
        state = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    if (reuse) {
        t_room = std::move(bytes);
        t_inUse = false;
    }
    return state;
}

ChangeScope::~ChangeScope() {
    // A scope destroyed while active (an exception unwinding a transaction)
    // must not stay reachable.
    auto& list = activeList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ChangeScope::addState(const AcDbObject& obj, const FiledState& state) {
    const AcDbObjectId id = obj.objectId();
    if (!m_index.insert(id))
        return;
    m_entries.push_back({id, state, erasedState(obj), AppendAction::kKeep});
}

void ChangeScope::addAppended(const AcDbObject& obj) {
    const AcDbObjectId id = obj.objectId();
    if (!m_index.insert(id))
        return;
    m_entries.push_back({id, nullptr, false, AppendAction::kUnappend});
}

void ChangeScope::addListLength(AcDbBlockTableRecord& block) {
    const AcDbObjectId id = block.objectId();
    if (!m_index.insert(id))
        return;
    Entry e{id, nullptr, erasedState(block), AppendAction::kKeep};
    e.listLength = DbInternals::entityList(block).size();
    m_entries.push_back(std::move(e));
}

void ChangeScope::addTextString(const AcDbObject& text, const std::string& old) {
    const AcDbObjectId id = text.objectId();
    if (!m_index.insert(id))
        return;
    Entry e{id, nullptr, erasedState(text), AppendAction::kKeep};
    e.text.emplace(old);
    m_entries.push_back(std::move(e));
}

void ChangeScope::fileListEntryInFull(const AcDbObject& obj) {
    const std::size_t position = m_index.find(obj.objectId());
    if (position == IdIndex::kNone)
        return;
    Entry& e = m_entries[position];
    if (e.text.has_value()) {
        // Since the entry was made only the string changed (any other
        // change comes through here first): the state then is the state now
        // with the old string, filed with it put back for a moment.
        std::string* shown = DbInternals::textString(const_cast<AcDbObject&>(obj));
        if (shown == nullptr)
            return;
        std::string now = std::exchange(*shown, *e.text);
        e.state = fileObjectState(obj);
        *shown = std::move(now);
        e.text.reset();
        return;
    }
    if (e.listLength == kWholeState)
        return;
    auto* block = const_cast<AcDbBlockTableRecord*>(AcDbBlockTableRecord::cast(&obj));
    assert(block != nullptr && "only blocks have list-length entries");
    // Since the entry was made the block changed only by appends (any other
    // change comes through here first), so its state then is its state now
    // with the list cut back: filed with the list cut for a moment.
    std::vector<AcDbObjectId>& list = DbInternals::entityList(*block);
    const std::size_t kept = std::min(e.listLength, list.size());
    std::vector<AcDbObjectId> appended(list.begin() + static_cast<std::ptrdiff_t>(kept),
                                       list.end());
    list.resize(kept);
    e.state = fileObjectState(*block);
    list.insert(list.end(), appended.begin(), appended.end());
    e.listLength = kWholeState;
}

void ChangeScope::forget(AcDbObjectId id, const FiledState& onlyWith, std::size_t onlyListLength) {
    const std::size_t position = m_index.find(id);
    if (position == IdIndex::kNone)
        return;
    Entry& e = m_entries[position];
    if (onlyWith != nullptr && e.state != onlyWith)
        return;
    if (onlyListLength != kWholeState && (e.state != nullptr || e.listLength != onlyListLength))
        return;
    // Left in place with a null id (rollback skips it): forgetting many
    // objects stays linear.
    e = Entry{};
    m_index.erase(id);
}

void ChangeScope::forgetDatabase(const AcDbDatabase* db) {
    for (Entry& e : m_entries) {
        if (!e.id.isNull() && e.id.database() == db) {
            m_index.erase(e.id);
            e = Entry{};
        }
    }
}

void ChangeScope::forgetEverywhere(AcDbObjectId id, const FiledState& onlyWith,
                                   std::size_t onlyListLength) const {
    for (ChangeScope* scope : activeList()) {
        if (scope != this)
            scope->forget(id, onlyWith, onlyListLength);
    }
    if (UndoManager* undo = UndoManager::of(id.database()))
        undo->forgetObject(id, this, onlyWith, onlyListLength);
}

void ChangeScope::activate(ChangeScope* scope) {
    auto& list = activeList();
    if (scope != nullptr && std::find(list.begin(), list.end(), scope) == list.end())
        list.push_back(scope);
}

void ChangeScope::deactivate(ChangeScope* scope) {
    auto& list = activeList();
    list.erase(std::remove(list.begin(), list.end(), scope), list.end());
}

const std::vector<ChangeScope*>& ChangeScope::activeScopes() {
    return activeList();
}

void ChangeScope::noteState(const AcDbObject& obj, ChangeScope* extra) {
    const AcDbObjectId id = obj.objectId();
    FiledState state;
    auto note = [&](ChangeScope& scope) {
        if (scope.has(id)) {
            scope.fileListEntryInFull(obj);
            return;
        }
        if (state == nullptr)
            state = fileObjectState(obj);
        scope.addState(obj, state);
    };
    if (extra != nullptr)
        note(*extra);
    for (ChangeScope* scope : activeList())
        note(*scope);
}

void ChangeScope::noteListLength(AcDbBlockTableRecord& block, ChangeScope* extra) {
    if (extra != nullptr)
        extra->addListLength(block);
    for (ChangeScope* scope : activeList())
        scope->addListLength(block);
}

Acad::ErrorStatus ChangeScope::rollback(RestoreMode mode, ChangeScope* inverse,
                                        const HeldTest& held) {
    struct Work {
        const Entry* entry;
        AcDbObject* obj;
        bool inPlace;    // held open for write by the caller
        bool needsWrite; // state to read or erase state to change
        bool opened = false;
        FiledState now;
        bool erasedNow = false;
        // A list entry applied: the length cut to and what the cut took off.
        bool listApplied = false;
        std::size_t listKept = 0;
        std::vector<AcDbObjectId> listRemoved;
    };
    std::vector<Work> work;
    work.reserve(m_entries.size());

    // A list entry: the block's list cut back and its tail appended; what
    // the cut took off is what the inverse appends again.
    auto applyListEntry = [](Work& w) {
        auto* block = AcDbBlockTableRecord::cast(w.obj);
        if (block == nullptr)
            return Acad::eWrongObjectType;
        std::vector<AcDbObjectId>& list = DbInternals::entityList(*block);
        w.listKept = std::min(w.entry->listLength, list.size());
        w.listRemoved.assign(list.begin() + static_cast<std::ptrdiff_t>(w.listKept), list.end());
        list.resize(w.listKept);
        list.insert(list.end(), w.entry->listTail.begin(), w.entry->listTail.end());
        w.listApplied = true;
        // A change of the block, notified at its close as a restored filing.
        w.obj->assertWriteEnabled(false, true);
        return Acad::eOk;
    };
    auto revertListEntry = [](Work& w) {
        std::vector<AcDbObjectId>& list =
            DbInternals::entityList(*AcDbBlockTableRecord::cast(w.obj));
        list.resize(w.listKept);
        list.insert(list.end(), w.listRemoved.begin(), w.listRemoved.end());
        w.listApplied = false;
    };

    // A text-string entry: the old string back, a change of the text
    // notified at its close as a restored filing.
    auto applyTextEntry = [](Work& w) {
        std::string* shown = DbInternals::textString(*w.obj);
        if (shown == nullptr)
            return Acad::eWrongObjectType;
        *shown = *w.entry->text;
        w.obj->assertWriteEnabled(false, true);
        return Acad::eOk;
    };

    // 1. Every object must be free to restore.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        AcDbObject* obj = DbInternals::peek(it->id);
        if (obj == nullptr)
            continue;
        const bool inPlace = held && obj->isWriteEnabled() && held(*obj);
        if (!inPlace && isOpen(*obj))
            return openStatus(*obj);
        if (inPlace && it->append != AppendAction::kKeep)
            return Acad::eWasOpenedForWrite;
        Work w{&*it, obj, inPlace, false, false, nullptr, false, false, 0, {}};
        w.erasedNow = erasedState(*obj);
        if (it->append == AppendAction::kKeep)
            w.needsWrite = it->state != nullptr || it->listLength != kWholeState ||
                           it->text.has_value() || w.erasedNow != it->erased;
        work.push_back(w);
    }

    // 2. The present state of each object to restore: what a failed restore
    //    goes back to, and what redo restores.
    for (Work& w : work) {
        if (w.entry->append != AppendAction::kKeep || w.entry->listLength != kWholeState)
            continue;
        if (w.inPlace) {
            w.now = fileObjectState(*w.obj);
        } else {
            AcDbObject* obj = nullptr;
            Acad::ErrorStatus es = DbInternals::open(obj, w.entry->id, AcDb::kForRead, true);
            if (es != Acad::eOk)
                return es;
            w.now = fileObjectState(*obj);
            obj->close();
        }
        if (w.now == nullptr)
            return Acad::eFilerError;
    }

    // The databases involved are restoring: nothing they do now is recorded.
    std::vector<std::unique_ptr<UndoManager::Restoring>> restoring;
    {
        std::vector<const AcDbDatabase*> dbs;
        for (const Work& w : work) {
            const AcDbDatabase* db = w.obj->database();
            if (std::find(dbs.begin(), dbs.end(), db) == dbs.end()) {
                dbs.push_back(db);
                restoring.push_back(std::make_unique<UndoManager::Restoring>(UndoManager::of(db)));
            }
        }
    }

    // 3. Restore the filed states, keeping the objects open; undo it all on
    //    the first failure.
    for (std::size_t i = 0; i < work.size(); ++i) {
        Work& w = work[i];
        if (!w.needsWrite)
            continue;
        Acad::ErrorStatus es = Acad::eOk;
        if (!w.inPlace) {
            AcDbObject* obj = nullptr;
            es = DbInternals::open(obj, w.entry->id, AcDb::kForWrite, true);
            w.opened = es == Acad::eOk;
        }
        if (es == Acad::eOk && w.entry->state != nullptr)
            es = readState(*w.obj, w.entry->state);
        else if (es == Acad::eOk && w.entry->listLength != kWholeState)
            es = applyListEntry(w);
        else if (es == Acad::eOk && w.entry->text.has_value())
            es = applyTextEntry(w);
        if (es == Acad::eOk)
            continue;
        for (std::size_t j = 0; j <= i; ++j) {
            Work& done = work[j];
            if (!done.needsWrite || (!done.inPlace && !done.opened))
                continue;
            if (done.entry->state != nullptr || done.entry->text.has_value())
                readState(*done.obj, done.now);
            else if (done.listApplied)
                revertListEntry(done);
            if (done.opened)
                DbInternals::closeQuietly(*done.obj);
        }
        return es;
    }

    // 4. Membership, erase state and notifications, last touched first.
    for (Work& w : work) {
        const Entry& e = *w.entry;
        switch (e.append) {
        case AppendAction::kUnappend:
            if (!DbInternals::isUnappended(*w.obj)) {
                DbInternals::unappend(*w.obj);
                forgetEverywhere(e.id, nullptr);
            }
            break;
        case AppendAction::kReappend:
            if (DbInternals::isUnappended(*w.obj))
                DbInternals::reappend(*w.obj);
            break;
        case AppendAction::kKeep:
            // Only a filing shared with another scope (heard by both at one
            // first change) is known elsewhere: one this entry alone holds
            // needs no search through every undo group, which would make the
            // undo of a large change grow with the length of the undo stack.
            if (e.state != nullptr && e.state.use_count() > 1)
                forgetEverywhere(e.id, e.state);
            else if (e.listLength != kWholeState && e.listTail.empty())
                forgetEverywhere(e.id, nullptr, e.listLength);
            if (!w.needsWrite)
                break;
            if (w.erasedNow != e.erased) {
                // A class that refuses the erase (a proxy of a class that
                // forbids it) still gets its state back.
                if (mode != RestoreMode::kNotify || w.obj->erase(e.erased) != Acad::eOk)
                    DbInternals::setErasedQuietly(*w.obj, e.erased);
            }
            if (mode == RestoreMode::kNotify) {
                if (e.state != nullptr || e.listLength != kWholeState || e.text.has_value())
                    DbInternals::notifyModifyUndone(*w.obj);
                if (w.opened)
                    w.obj->close();
            } else if (w.opened) {
                DbInternals::closeQuietly(*w.obj);
            }
            break;
        }
        if (inverse != nullptr) {
            inverse->m_index.insert(e.id);
            Entry back{e.id, w.now, w.erasedNow, inverseOf(e.append)};
            if (w.listApplied) {
                back.listLength = w.listKept;
                back.listTail = std::move(w.listRemoved);
            }
            inverse->m_entries.push_back(std::move(back));
        }
    }
    return Acad::eOk;
}

} // namespace cad
