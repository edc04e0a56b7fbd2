// Dialog or command line, from CMDACTIVE and CMDDIA.
#include "stamp/commands/FlowChoice.h"

#include "stamp/model/SysVarText.h"

namespace vistag {

namespace {
constexpr long kTransparentBit = 2;
constexpr long kScriptBit = 4;
} // namespace

Flow chooseFlow() {
    if (std::optional<long> active = integerVar("CMDACTIVE"))
        if ((*active & (kTransparentBit | kScriptBit)) != 0)
            return Flow::CommandLine;
    if (std::optional<long> dia = integerVar("CMDDIA"))
        if (*dia == 0)
            return Flow::CommandLine;
    return Flow::Dialog;
}

} // namespace vistag
