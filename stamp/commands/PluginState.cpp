// The plug-in's state lives in a function-local object, made at first use
// during application initialisation and gone with the module.
#include "stamp/commands/PluginState.h"

namespace vistag {

PluginState& pluginState() {
    static PluginState state;
    return state;
}

} // namespace vistag
