// The runtime class system for plug-ins: AcRxClass and its macros (a custom
// class is declared with two lines), the system registry looked up by name,
// result-buffer chains and the host's abort.
#pragma once

#include "platform/cad/rx/rx.h"
