// Default (empty) notifications of the transient reactor bases.
#include "platform/cad/db/AcDbReactors.h"

// Gives the notifications of both reactor bases empty bodies, so a derived reactor overrides just
// those it wants and ignores the rest. An override must repeat the exact signature, const
// included, or it becomes a separate overload and the empty body runs instead.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbObjectReactor, AcRxObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabaseReactor, AcRxObject)

AcDbObjectReactor::~AcDbObjectReactor() = default;
void AcDbObjectReactor::cancelled(const AcDbObject*) {}
void AcDbObjectReactor::copied(const AcDbObject*, const AcDbObject*) {}
// The default of true in the header is bound by the static type at the call, so a different
// default in an override is not used through a base pointer.
void AcDbObjectReactor::erased(const AcDbObject*, Adesk::Boolean) {}
void AcDbObjectReactor::goodbye(const AcDbObject*) {}
void AcDbObjectReactor::openedForModify(const AcDbObject*) {}
void AcDbObjectReactor::modified(const AcDbObject*) {}
void AcDbObjectReactor::subObjModified(const AcDbObject*, const AcDbObject*) {}
void AcDbObjectReactor::modifyUndone(const AcDbObject*) {}
void AcDbObjectReactor::modifiedXData(const AcDbObject*) {}
void AcDbObjectReactor::unappended(const AcDbObject*) {}
void AcDbObjectReactor::reappended(const AcDbObject*) {}
// Takes an id, not a pointer: a reactor that wants the object has to open it again.
void AcDbObjectReactor::objectClosed(const AcDbObjectId) {}
void AcDbObjectReactor::modifiedGraphics(const AcDbObject*) {}

AcDbDatabaseReactor::~AcDbDatabaseReactor() = default;
void AcDbDatabaseReactor::objectAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectUnAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectReAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectOpenedForModify(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectModified(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectErased(const AcDbDatabase*, const AcDbObject*, Adesk::Boolean) {}
// The variable comes by name, so a reactor interested in just one has to compare strings.
void AcDbDatabaseReactor::headerSysVarWillChange(const AcDbDatabase*, const char*) {}
void AcDbDatabaseReactor::headerSysVarChanged(const AcDbDatabase*, const char*, Adesk::Boolean) {}
void AcDbDatabaseReactor::goodbye(const AcDbDatabase*) {}
