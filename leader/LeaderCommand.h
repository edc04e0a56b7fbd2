// BRQLDR: a leader from a picked item to its note.
#pragma once

namespace brqldr {

/// The handler of "C:BRQLDR"; ends with ads_retvoid.
int LeaderCommand();

} // namespace brqldr
