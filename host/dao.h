// The database layer for plug-ins: DAO-style databases, table definitions,
// recordsets and variants over SQLite (CDaoDatabase, CDaoRecordset, ...),
// with CDaoException carrying the engine's description. Values always go in
// as bound parameters.
#pragma once

#include "platform/jet/afxdao.h"
