// Class registration of the transaction interfaces; the engine that
// implements them lives in persist/.
#include "platform/cad/db/AcTransactionManager.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcTransaction, AcRxObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcTransactionManager, AcRxObject)

AcTransaction::~AcTransaction() = default;
AcTransactionManager::~AcTransactionManager() = default;
