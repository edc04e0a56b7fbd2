// The "DLG ..." lines with which a script or a user at a terminal acts on an
// open dialog, message box or file dialog under the text backend:
//
//   DLG SHOW                         print the visible state again
//   DLG SET <id> <text>              type text into an edit or typeable
//                                    drop-down (the rest of the line; in a
//                                    multi-line edit "\n" is a line break)
//   DLG CHECK <id> ON|OFF            set a check box or radio (clicks it when
//                                    its state differs)
//   DLG CLICK <id> [<row> [<col>]]   press a button; click a list view cell;
//                                    click a custom control at pixel x y
//   DLG CLICK <id> HEADER <col>      click a list view's column heading
//   DLG CLICKAT <id> <x> <y>         click a list view or owner-drawn control
//                                    at pixel x y of its client area
//   DLG SELECT <id> <index>|"text"   choose in a drop-down, list box or list
//                                    view (-1: the list view's empty area)
//   DLG DBLCLICK <id> <index>        double-click a list entry
//   DLG KEY <id> <key>               TAB, SHIFT+TAB, ENTER, ESC, F1, UP, DOWN,
//                                    LEFT, RIGHT, HOME, END, DELETE, BACKSPACE,
//                                    SPACE, F4, with SHIFT+ CTRL+ ALT+ in front
//   DLG CARET <id> <start> [<end>]   place the caret or select in an edit
//   DLG FOCUS <id>                   give a control the focus
//   DLG CLOSE                        the window's close box
//   DLG YES|NO|OK|CANCEL|RETRY       answer a message box (CANCEL also ends
//                                    a file dialog)
//   DLG FILE <path>                  answer a file dialog
//
// Keywords are not case-sensitive.
#pragma once

#include "platform/ui/Action.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui::text {

/// Whether the line is a dialog action line: "DLG" as its first word.
bool isDialogLine(std::string_view line);

struct ParsedAction {
    std::optional<Action> action; ///< none when the line is malformed
    std::string error;            ///< why, for a malformed line
};

/// Parses a dialog action line (which must satisfy isDialogLine).
ParsedAction parseDialogAction(std::string_view line);

} // namespace ui::text
