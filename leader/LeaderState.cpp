// The leader plug-in's one state.
#include "leader/LeaderState.h"

namespace brqldr {

LeaderState& leaderState() {
    static LeaderState state;
    return state;
}

} // namespace brqldr
