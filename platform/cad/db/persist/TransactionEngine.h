// The transaction manager registered as "AcTransactionManager": objects got
// through a transaction stay open until the outermost transaction ends;
// aborting the innermost one puts back what changed since it started (the
// same undo filing as undo) and closes what it opened.
//
// Nesting: an object already held by any active transaction is given again
// (the same pointer; upgraded to write when asked), and it stays held by the
// transaction that first got it. Ending an inner transaction hands its
// objects to the one around it; ending the outermost closes every object,
// which sends the usual close notifications.
//
// Abort of the innermost transaction: its objects (and the new objects it was
// given) are closed without notifications, then every object changed since
// it started - through it, or opened and closed meanwhile - is put back and
// closed without notifications; objects added meanwhile are unappended
// (unappended, objectUnAppended). Objects held by outer transactions are
// restored in place and stay open.
#pragma once

#include "platform/cad/db/AcTransactionManager.h"
#include "platform/cad/db/persist/ChangeScope.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cad {

class TransactionImpl final : public AcTransaction {
public:
    Acad::ErrorStatus getObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                Adesk::Boolean openErased = false) override;
    Acad::ErrorStatus getAllObjects(AcArray<AcDbObject*>& objs) override;

private:
    friend class TransactionManagerImpl;
    struct Held {
        AcDbObject* obj;
        bool write;
    };
    bool holds(const AcDbObject& obj) const { return m_index.count(&obj) != 0; }
    void hold(AcDbObject* obj, bool write);

    std::vector<Held> m_held;
    std::unordered_map<const AcDbObject*, std::size_t> m_index;
    ChangeScope m_scope;
};

class TransactionManagerImpl final : public AcTransactionManager {
public:
    /// The process's manager (the one in acrxSysRegistry()).
    static TransactionManagerImpl& instance();

    AcTransaction* startTransaction() override;
    Acad::ErrorStatus endTransaction() override;
    Acad::ErrorStatus abortTransaction() override;
    int numActiveTransactions() override { return static_cast<int>(m_stack.size()); }
    AcTransaction* topTransaction() override;
    Acad::ErrorStatus getObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                Adesk::Boolean openErased = false) override;
    Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* pObj,
                                               Adesk::Boolean add = true) override;
    Acad::ErrorStatus queueForGraphicsFlush() override;
    Acad::ErrorStatus flushGraphics() override;
    Adesk::Boolean enableGraphicsFlush(Adesk::Boolean doEnable) override;

    /// Graphics flushes done so far (flushGraphics while enabled), and the
    /// queue requests they took; for the plot and the tests.
    int graphicsFlushCount() const { return m_flushes; }
    int pendingFlushRequests() const { return m_queued; }
    /// Called on every flush (the plot redraws); empty for none.
    void setFlushHandler(std::function<void()> handler) { m_flushHandler = std::move(handler); }

private:
    friend class TransactionImpl;
    /// The hold of obj by any active transaction, innermost first.
    TransactionImpl::Held* findHeld(const AcDbObject& obj);
    Acad::ErrorStatus getObjectIn(TransactionImpl& tr, AcDbObject*& pObj, AcDbObjectId id,
                                  AcDb::OpenMode mode, bool openErased);

    std::vector<std::unique_ptr<TransactionImpl>> m_stack;
    int m_queued = 0;
    int m_flushes = 0;
    bool m_flushEnabled = true;
    std::function<void()> m_flushHandler;
};

} // namespace cad
