// The drawing view the window shows in its middle.
#pragma once

#include "platform/cad/view/DrawingView.h"
