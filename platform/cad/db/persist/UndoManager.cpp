// Undo groups, marks, undo and redo over change scopes; installed as the
// undo recorder of every database made once the library is loaded.
#include "platform/cad/db/persist/UndoManager.h"

#include "platform/cad/db/AcDbBlockTable.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"

#include <algorithm>
#include <cstring>

namespace cad {

namespace {

std::unique_ptr<UndoRecorder> makeUndoManager(AcDbDatabase& db) {
    return std::make_unique<UndoManager>(db);
}

const bool kFactoryInstalled = (setUndoRecorderFactory(&makeUndoManager), true);

} // namespace

UndoManager::UndoManager(AcDbDatabase& db) : m_db(db) {
    (void)kFactoryInstalled;
}

UndoManager::~UndoManager() {
    for (ChangeScope* scope : ChangeScope::activeScopes())
        scope->forgetDatabase(&m_db);
}

// Header variables are recorded inside groups only: outside a command they
// are set by whoever builds the drawing (a file reader sets them after the
// objects), which is no change to undo.
void UndoManager::headerWillChange(const char* name) {
    if (name == nullptr || m_depth == 0 || isUndoing() || !m_db.undoRecording() || beingRead() ||
        std::strcmp(name, "HANDSEED") == 0)
        return;
    Group& group = currentGroup();
    for (const HeaderValue& h : group.header) {
        if (h.name == name)
            return;
    }
    resbuf* value = getHeaderVariable(m_db, name);
    if (value != nullptr)
        group.header.push_back({name, std::unique_ptr<resbuf, ReleaseRb>(value)});
}

UndoManager* UndoManager::of(const AcDbDatabase* db) {
    return db != nullptr ? dynamic_cast<UndoManager*>(db->undoRecorder()) : nullptr;
}

UndoManager::Group& UndoManager::currentGroup() {
    if (!m_hasCurrent) {
        m_current = Group{};
        m_hasCurrent = true;
    }
    // Any new change makes what was undone unreachable.
    m_redo.clear();
    return m_current;
}

ChangeScope& UndoManager::current() {
    return currentGroup().scope;
}

Acad::ErrorStatus UndoManager::rollbackGroup(Group& group, Group& inverse) {
    m_ownRollback = &group.scope;
    Acad::ErrorStatus es = group.scope.rollback(RestoreMode::kNotify, &inverse.scope);
    m_ownRollback = nullptr;
    if (es != Acad::eOk)
        return es;
    Restoring restoring(this);
    for (auto it = group.header.rbegin(); it != group.header.rend(); ++it) {
        resbuf* now = getHeaderVariable(m_db, it->name.c_str());
        if (now == nullptr)
            continue;
        inverse.header.push_back({it->name, std::unique_ptr<resbuf, ReleaseRb>(now)});
        setHeaderVariable(m_db, it->name.c_str(), *it->value);
    }
    return Acad::eOk;
}

void UndoManager::commitCurrent() {
    if (!m_hasCurrent)
        return;
    if (!m_current.empty())
        m_undo.push_back(std::move(m_current));
    m_current = Group{};
    m_hasCurrent = false;
}

bool UndoManager::beingRead() const {
    return DbInternals::rootIds(m_db).blockTable.isNull();
}

void UndoManager::objectWillBeModified(AcDbObject& obj) {
    if (beingRead())
        return;
    ChangeScope::noteState(obj, &current());
}

void UndoManager::blockWillAppend(AcDbObject& block) {
    if (beingRead())
        return;
    auto* record = AcDbBlockTableRecord::cast(&block);
    if (record == nullptr) {
        ChangeScope::noteState(block, &current());
        return;
    }
    ChangeScope::noteListLength(*record, &current());
}

void UndoManager::textStringWillChange(AcDbObject& text, const std::string& old) {
    if (beingRead())
        return;
    // A transaction or clone operation hearing the change shares one filing
    // with the group; the old string alone is kept only where nobody else
    // listens.
    if (!ChangeScope::activeScopes().empty()) {
        ChangeScope::noteState(text, &current());
        return;
    }
    current().addTextString(text, old);
}

void UndoManager::objectAppended(AcDbObject& obj) {
    if (beingRead())
        return;
    current().addAppended(obj);
    for (ChangeScope* scope : ChangeScope::activeScopes())
        scope->addAppended(obj);
}

void UndoManager::objectWillBeErased(AcDbObject& obj, bool) {
    // The erase follows the object's first write, which filed it already;
    // this covers an erase within the open that added the object.
    if (beingRead())
        return;
    ChangeScope::noteState(obj, &current());
}

void UndoManager::beginGroup(const char* name) {
    if (m_depth++ > 0)
        return;
    commitCurrent();
    m_current = Group{name != nullptr ? name : "", {}, {}};
    m_hasCurrent = true;
}

Acad::ErrorStatus UndoManager::endGroup() {
    if (m_depth == 0)
        return Acad::eUndoNoGroupBegin;
    if (--m_depth == 0)
        commitCurrent();
    return Acad::eOk;
}

void UndoManager::mark() {
    if (m_depth == 0)
        commitCurrent();
    m_marks.push_back(m_undo.size());
}

std::string UndoManager::nextUndoName() const {
    return m_undo.empty() ? std::string() : m_undo.back().name;
}

void UndoManager::clear() {
    m_undo.clear();
    m_redo.clear();
    m_marks.clear();
    if (m_hasCurrent) {
        m_current.scope = ChangeScope();
        m_current.header.clear();
    }
}

void UndoManager::forgetObject(AcDbObjectId id, const ChangeScope* except,
                               const FiledState& onlyWith, std::size_t onlyListLength) {
    if (m_hasCurrent && &m_current.scope != except)
        m_current.scope.forget(id, onlyWith, onlyListLength);
    // The groups under the one being undone or redone came before it: they
    // never knew an object it added, nor shared a filing with it (a filing is
    // shared only with the scopes active at that change). Not searching them
    // keeps an undo linear in what it undoes, however long the stack is.
    if (except != nullptr && except == m_ownRollback)
        return;
    for (Group& g : m_undo) {
        if (&g.scope != except)
            g.scope.forget(id, onlyWith, onlyListLength);
    }
}

Acad::ErrorStatus UndoManager::undoGroups(int count, RedoStep& step) {
    if (m_restoring > 0 || (m_depth > 0 && m_hasCurrent && !m_current.empty()))
        return Acad::eUndoOperationNotAllowed;
    if (m_depth == 0)
        commitCurrent();
    if (m_undo.empty())
        return Acad::eNothingToUndo;
    for (int i = 0; i < count && !m_undo.empty(); ++i) {
        Group top = std::move(m_undo.back());
        m_undo.pop_back();
        Group redoGroup{top.name, {}, {}};
        Acad::ErrorStatus es = rollbackGroup(top, redoGroup);
        if (es != Acad::eOk) {
            m_undo.push_back(std::move(top));
            return es;
        }
        // Marks after the undone group are passed.
        while (!m_marks.empty() && m_marks.back() > m_undo.size())
            m_marks.pop_back();
        step.push_back(std::move(redoGroup));
    }
    return Acad::eOk;
}

Acad::ErrorStatus UndoManager::undo(int count, std::vector<std::string>* undoneNames) {
    RedoStep step;
    Acad::ErrorStatus es = undoGroups(count, step);
    if (undoneNames != nullptr) {
        for (const Group& g : step)
            undoneNames->push_back(g.name);
    }
    if (!step.empty())
        m_redo.push_back(std::move(step));
    return es;
}

Acad::ErrorStatus UndoManager::undoBack(int& undone) {
    undone = 0;
    if (m_depth == 0)
        commitCurrent();
    const std::size_t target = m_marks.empty() ? 0 : m_marks.back();
    RedoStep step;
    Acad::ErrorStatus es = Acad::eOk;
    if (m_undo.size() > target)
        es = undoGroups(static_cast<int>(m_undo.size() - target), step);
    undone = static_cast<int>(step.size());
    if (es == Acad::eOk && !m_marks.empty() && m_marks.back() == m_undo.size())
        m_marks.pop_back();
    if (!step.empty())
        m_redo.push_back(std::move(step));
    return es == Acad::eNothingToUndo ? Acad::eOk : es;
}

Acad::ErrorStatus UndoManager::redo() {
    if (m_restoring > 0 || (m_depth > 0 && m_hasCurrent && !m_current.empty()))
        return Acad::eUndoOperationNotAllowed;
    if (m_redo.empty())
        return Acad::eNothingToUndo;
    RedoStep step = std::move(m_redo.back());
    m_redo.pop_back();
    // Redo the groups in the order they were first done: the last undone
    // first.
    while (!step.empty()) {
        Group g = std::move(step.back());
        step.pop_back();
        Group again{g.name, {}, {}};
        Acad::ErrorStatus es = rollbackGroup(g, again);
        if (es != Acad::eOk) {
            step.push_back(std::move(g));
            m_redo.push_back(std::move(step));
            return es;
        }
        m_undo.push_back(std::move(again));
    }
    return Acad::eOk;
}

} // namespace cad
