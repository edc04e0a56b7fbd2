// A user's action on an open dialog, message box or file dialog. Every
// backend turns what the user did into Actions (the text backend from "DLG"
// lines, the Qt backend from widget events), and Dialog::perform runs the same
// handlers for each, so both backends behave alike.
#pragma once

#include "platform/ui/Input.h"

#include <string>

namespace ui {

enum class ActionKind {
    Show,         ///< print or refresh the visible state (no effect on the model)
    SetText,      ///< type `text` into edit or combo `id`, replacing its text
    Check,        ///< set check box or radio `id` to `on`
    Click,        ///< press button `id`; on a list view click cell (row, column)
    Select,       ///< choose entry `index` (or the entry equal to `text` when byText)
    DoubleClick,  ///< double-click entry `index` of a list box or list view
    Key,          ///< key `key` with the focus on control `id`
    Mouse,        ///< mouse event `mouse` on control `id`
    ClickHeader,  ///< click the heading of list view `id`'s column `column`
    ClickAt,      ///< left click (down and up) at `mouse.position` in control `id`
    Focus,        ///< give control `id` the focus
    SetSelection, ///< set the selection of edit `id` to [start, end)
    Close,        ///< the window's close box
    Answer,       ///< answer a message box with result id `answer` (kIdYes...)
    File,         ///< answer a file dialog with path `text`
};

struct Action {
    ActionKind kind = ActionKind::Show;
    int id = 0;
    std::string text;
    int index = -1;
    bool byText = false;
    bool on = false;
    int row = -1;
    int column = -1;
    int start = 0;
    int end = 0;
    int answer = 0;
    KeyEvent key;
    MouseEvent mouse;

    static Action setText(int id, std::string text);
    static Action check(int id, bool on);
    static Action click(int id);
    static Action clickCell(int id, int row, int column);
    static Action select(int id, int index);
    static Action selectText(int id, std::string text);
    static Action doubleClick(int id, int index);
    static Action keyPress(int id, KeyEvent key);
    static Action keyPress(int id, Key key, Modifiers modifiers = {});
    static Action mouseEvent(int id, MouseEvent mouse);
    static Action clickHeader(int id, int column);
    static Action clickAt(int id, Point point);
    static Action focus(int id);
    static Action setSelection(int id, int start, int end);
    static Action close();
    static Action answerWith(int resultId);
    static Action file(std::string path);
};

/// Outcome of performing an action. A refused action changed nothing and
/// carries the reason ("control 1004 is disabled").
struct ActionResult {
    bool done = true;
    std::string message;
    static ActionResult ok() { return {}; }
    static ActionResult refused(std::string why) { return {false, std::move(why)}; }
};

} // namespace ui
