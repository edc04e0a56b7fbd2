// The placeholders of a note, filled from the drawing and the size tables.
#pragma once

#include "leader/LeaderState.h"

#include "host/acdb.h"

#include <string>

namespace brqldr {

/// Expands the placeholders of `note` for the entity and the hole context;
/// true when every placeholder was resolved.
bool GetBRQData(std::string& note, AcDbObjectId entityId, const std::string& prog,
                const std::string& diameterText, const std::string& units,
                const std::string& size);

/// GetBRQData without a hole context.
bool ExpandNote(std::string& note, AcDbObjectId entityId);

} // namespace brqldr
