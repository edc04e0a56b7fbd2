// Transactions: objects got through a transaction stay open until it ends
// (closed then) or is aborted (their changes rolled back, then closed).
// Transactions nest. The manager is registered in acrxSysRegistry() under
// "AcTransactionManager" by the transaction engine (platform/cad/db/persist/).
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxDictionary.h"
#include "platform/cad/rx/AcRxObject.h"

class AcDbObject;

class AcTransaction : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcTransaction);

public:
    ~AcTransaction() override;
    /// Opens the object within this transaction; asking again for the same
    /// object gives the same pointer (upgraded to write when asked).
    [[nodiscard]] virtual Acad::ErrorStatus getObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                        Adesk::Boolean openErased = false) = 0;
    /// The objects this transaction holds open.
    virtual Acad::ErrorStatus getAllObjects(AcArray<AcDbObject*>& objs) = 0;

protected:
    AcTransaction() = default;
};

class AcTransactionManager : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcTransactionManager);

public:
    ~AcTransactionManager() override;

    /// A new innermost transaction (owned by the manager).
    virtual AcTransaction* startTransaction() = 0;
    /// Ends the innermost transaction: its objects are closed (notifying as
    /// a close does). eNoActiveTransactions when none.
    [[nodiscard]] virtual Acad::ErrorStatus endTransaction() = 0;
    /// Rolls back what the innermost transaction changed, then closes its
    /// objects; objects it added are removed. eNoActiveTransactions.
    virtual Acad::ErrorStatus abortTransaction() = 0;
    virtual int numActiveTransactions() = 0;
    virtual AcTransaction* topTransaction() = 0;
    /// getObject of the innermost transaction; eNoActiveTransactions.
    [[nodiscard]] virtual Acad::ErrorStatus getObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                        Adesk::Boolean openErased = false) = 0;
    /// A new object added to the database during the transaction: the
    /// transaction closes it at its end (add) or forgets it (not add).
    [[nodiscard]] virtual Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* pObj,
                                                       Adesk::Boolean add = true) = 0;
    /// Records that the objects changed in the transactions should be
    /// redrawn; flushGraphics redraws what was queued (counted, so the plot
    /// and tests can see it).
    virtual Acad::ErrorStatus queueForGraphicsFlush() = 0;
    virtual Acad::ErrorStatus flushGraphics() = 0;
    virtual Adesk::Boolean enableGraphicsFlush(Adesk::Boolean doEnable) = 0;

protected:
    AcTransactionManager() = default;
};

#define AC_TRANS_MANAGER_OBJ "AcTransactionManager"
/// The registered manager, or null when no transaction engine is loaded.
#define actrTransactionManager                                                                     \
    (AcTransactionManager::cast(acrxSysRegistry()->at(AC_TRANS_MANAGER_OBJ)))
