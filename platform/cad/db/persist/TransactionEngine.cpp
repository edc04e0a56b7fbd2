// Transactions over the open protocol and change scopes.
#include "platform/cad/db/persist/TransactionEngine.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/rx/AcRxDictionary.h"

namespace cad {

namespace {

// Keeps a stack of active transactions, each pairing the objects it holds open with a change scope
// used to put changes back. A request first searches the holds of the whole stack and opens the
// object only when none has it; write requests also file the object's state before the pointer is
// handed out. Ending the innermost transaction passes its holds to its parent, or closes them when
// it was the last. Aborting closes them and rolls its scope back. One process-wide manager owns
// the stack and is entered in the system registry during static initialisation.
const bool kRegistered =
    (acrxSysRegistry()->atPut(AC_TRANS_MANAGER_OBJ, &TransactionManagerImpl::instance()), true);

/// Files the state of an object given for write, so an abort restores it
/// even when the drawing records no undo, and changes made through a pointer
/// an outer transaction got first count for the inner one. Through the undo
/// manager when it records: its group then shares the filing, and forgets it
/// when the transaction is aborted.
void noteWrite(AcDbObject& obj) {
    AcDbDatabase* db = obj.database();
    UndoManager* undo = UndoManager::of(db);
    // A null db gives a null undo manager, so the first test also guards the use of db.
    if (undo != nullptr && db->undoRecording() && !undo->isUndoing())
        undo->objectWillBeModified(obj);
    else
        ChangeScope::noteState(obj);
}

} // namespace

void TransactionImpl::hold(AcDbObject* obj, bool write) {
    // The size before the push is the slot the object is about to take: with two held, it is
    // indexed at 2. The index must go in first.
    m_index.emplace(obj, m_held.size());
    m_held.push_back({obj, write});
}

Acad::ErrorStatus TransactionImpl::getObject(AcDbObject*& pObj, AcDbObjectId id,
                                             AcDb::OpenMode mode, Adesk::Boolean openErased) {
    // The hold goes to this transaction even when a nested one is on top of the stack.
    return TransactionManagerImpl::instance().getObjectIn(*this, pObj, id, mode, openErased);
}

Acad::ErrorStatus TransactionImpl::getAllObjects(AcArray<AcDbObject*>& objs) {
    objs.removeAll();
    for (const Held& h : m_held)
        objs.append(h.obj);
    return Acad::eOk;
}

TransactionManagerImpl& TransactionManagerImpl::instance() {
    (void)kRegistered;
    static TransactionManagerImpl s_manager;
    return s_manager;
}

AcTransaction* TransactionManagerImpl::startTransaction() {
    // The scope is activated by address, so each transaction lives on the heap, where growth of
    // the stack cannot move it.
    m_stack.push_back(std::make_unique<TransactionImpl>());
    ChangeScope::activate(&m_stack.back()->m_scope);
    return m_stack.back().get();
}

AcTransaction* TransactionManagerImpl::topTransaction() {
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

TransactionImpl::Held* TransactionManagerImpl::findHeld(const AcDbObject& obj) {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        auto found = (*it)->m_index.find(&obj);
        if (found != (*it)->m_index.end())
            return &(*it)->m_held[found->second];
    }
    return nullptr;
}

Acad::ErrorStatus TransactionManagerImpl::getObjectIn(TransactionImpl& tr, AcDbObject*& pObj,
                                                      AcDbObjectId id, AcDb::OpenMode mode,
                                                      bool openErased) {
    pObj = nullptr;
    if (id.isNull())
        return Acad::eNullObjectId;
    const bool write = mode == AcDb::kForWrite;
    if (AcDbObject* known = DbInternals::peek(id)) {
        if (TransactionImpl::Held* held = findHeld(*known)) {
            if (known->isErased() && !openErased)
                return Acad::eWasErased;
            // A failed upgrade leaves the hold marked as read, so a later write request tries
            // again.
            if (write && !held->write) {
                Acad::ErrorStatus es = known->upgradeOpen();
                if (es != Acad::eOk)
                    return es;
                held->write = true;
            }
            // Runs even when the hold was already for write: an inner transaction reusing an outer
            // one's object needs its own record of the state to abort to.
            if (write)
                noteWrite(*known);
            pObj = known;
            return Acad::eOk;
        }
    }
    AcDbObject* obj = nullptr;
    // Any mode other than kForWrite is opened for read.
    Acad::ErrorStatus es =
        acdbOpenAcDbObject(obj, id, write ? AcDb::kForWrite : AcDb::kForRead, openErased);
    if (es != Acad::eOk)
        return es;
    if (write)
        noteWrite(*obj);
    tr.hold(obj, write);
    pObj = obj;
    return Acad::eOk;
}

Acad::ErrorStatus TransactionManagerImpl::getObject(AcDbObject*& pObj, AcDbObjectId id,
                                                    AcDb::OpenMode mode,
                                                    Adesk::Boolean openErased) {
    pObj = nullptr;
    if (m_stack.empty())
        return Acad::eNoActiveTransactions;
    return getObjectIn(*m_stack.back(), pObj, id, mode, openErased);
}

Acad::ErrorStatus TransactionManagerImpl::addNewlyCreatedDBRObject(AcDbObject* pObj,
                                                                   Adesk::Boolean add) {
    if (m_stack.empty())
        return Acad::eNoActiveTransactions;
    if (pObj == nullptr)
        return Acad::eNullObjectPointer;
    if (pObj->objectId().isNull())
        return Acad::eNotInDatabase;
    TransactionImpl& tr = *m_stack.back();
    if (add) {
        // A second hold would make the outermost end close the object twice.
        if (findHeld(*pObj) == nullptr)
            tr.hold(pObj, true);
        // Outer scopes learn of the object too, since their abort must also take it out.
        for (ChangeScope* scope : ChangeScope::activeScopes())
            scope->addAppended(*pObj);
        return Acad::eOk;
    }
    // Only the innermost transaction lets go of the object, and it is not closed here; one held
    // further out stays held, still with eOk.
    auto it = tr.m_index.find(pObj);
    if (it == tr.m_index.end())
        return Acad::eOk;
    tr.m_held.erase(tr.m_held.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts later entries down, so stored positions go stale: removing slot 1 of three
    // moves slot 2 to 1.
    tr.m_index.clear();
    for (std::size_t i = 0; i < tr.m_held.size(); ++i)
        tr.m_index.emplace(tr.m_held[i].obj, i);
    return Acad::eOk;
}

Acad::ErrorStatus TransactionManagerImpl::endTransaction() {
    if (m_stack.empty())
        return Acad::eNoActiveTransactions;
    std::unique_ptr<TransactionImpl> tr = std::move(m_stack.back());
    m_stack.pop_back();
    ChangeScope::deactivate(&tr->m_scope);
    if (!m_stack.empty()) {
        TransactionImpl& parent = *m_stack.back();
        // The write flag travels along, so the parent does not upgrade the object again.
        for (const TransactionImpl::Held& h : tr->m_held)
            parent.hold(h.obj, h.write);
        return Acad::eOk;
    }
    for (const TransactionImpl::Held& h : tr->m_held)
        h.obj->close();
    return Acad::eOk;
}

Acad::ErrorStatus TransactionManagerImpl::abortTransaction() {
    if (m_stack.empty())
        return Acad::eNoActiveTransactions;
    std::unique_ptr<TransactionImpl> tr = std::move(m_stack.back());
    // Popped before the rollback so that findHeld there sees outer transactions only; a hit means
    // the object must stay open.
    m_stack.pop_back();
    ChangeScope::deactivate(&tr->m_scope);
    for (const TransactionImpl::Held& h : tr->m_held) {
        // Asks the object for its present open state instead of relying on the flag in the hold.
        if (h.obj->isWriteEnabled())
            DbInternals::closeQuietly(*h.obj);
        else
            h.obj->close();
    }
    return tr->m_scope.rollback(RestoreMode::kQuiet, nullptr,
                                [this](const AcDbObject& obj) { return findHeld(obj) != nullptr; });
}

Acad::ErrorStatus TransactionManagerImpl::queueForGraphicsFlush() {
    ++m_queued;
    return Acad::eOk;
}

Acad::ErrorStatus TransactionManagerImpl::flushGraphics() {
    // While disabled, queued requests stay counted: three remain three until an enabled flush
    // resets them and counts as one.
    if (!m_flushEnabled)
        return Acad::eOk;
    ++m_flushes;
    // Reset before the handler runs, so requests it queues itself are kept for the next flush.
    m_queued = 0;
    if (m_flushHandler)
        m_flushHandler();
    return Acad::eOk;
}

Adesk::Boolean TransactionManagerImpl::enableGraphicsFlush(Adesk::Boolean doEnable) {
    // Returned so a caller can put the earlier setting back.
    const bool previous = m_flushEnabled;
    m_flushEnabled = doEnable;
    return previous;
}

} // namespace cad
