// Notifications that controls send to their dialog, where handlers bound by
// control id and event run.
#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

class Control;

enum class Event {
    Clicked,            ///< button, check box or radio pressed (also by keyboard)
    DoubleClicked,      ///< list box or list view entry double-clicked
    SelectionChanged,   ///< list box, combo box or list view selection changed by the user
    TextChanged,        ///< edit text or combo text changed, by the user or by setText
    SelectionEndOk,     ///< combo: a choice was confirmed
    SelectionEndCancel, ///< combo: the list closed without a confirmed choice
    DropDown,           ///< combo: the list opened
    CloseUp,            ///< combo: the list closed
    ListClick,          ///< list view: left mouse click (after the default selection)
    HeaderClick,        ///< list view: a column heading was clicked
    FocusGained,
    FocusLost,
};

struct Notification {
    int id = 0;
    Event event = Event::Clicked;
    Control* control = nullptr; ///< the sender
    int row = -1;               ///< list entry or list view row concerned, -1 for none
    int column = -1;            ///< list view column concerned, -1 for none
    Point point;                ///< mouse position in the sender's client area, if any
};

} // namespace ui
