// The drawing view the window shows in its middle.
#pragma once

#include "platform/cad/app/window/ViewPlaceholder.h"
