// Proxies brought back to life: when a module registers the class a proxy
// stands for (a drawing opened before its plug-in was loaded), the proxy is
// replaced by an object of the class, read from the data the proxy kept.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <cstddef>
#include <vector>

class AcDbDatabase;

namespace cad {

/// Replaces every proxy of `db` whose class is registered now by an object
/// of that class read from the proxy's data; the id, owner, reactors,
/// extension dictionary and xdata stay. A proxy that is open, or whose data
/// its class refuses, stays a proxy. Answers how many were replaced.
std::size_t reviveProxies(AcDbDatabase& db);

/// The same for the objects `candidates` only (those of them that are
/// proxies), for a reader that knows which proxies it made.
std::size_t reviveProxies(AcDbDatabase& db, const std::vector<AcDbObjectId>& candidates);

/// The same for every drawing in memory; run whenever classes have been
/// registered (acrxBuildClassHierarchy).
std::size_t reviveProxies();

} // namespace cad
