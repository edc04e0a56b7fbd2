// Constructors of user actions.
#include "platform/ui/Action.h"

#include <utility>

namespace ui {

// Fields that a kind does not use keep the defaults of Action, so here index, row and column stay
// -1.
Action Action::setText(int id, std::string text) {
    Action a;
    a.kind = ActionKind::SetText;
    a.id = id;
    a.text = std::move(text);
    return a;
}

Action Action::check(int id, bool on) {
    Action a;
    a.kind = ActionKind::Check;
    a.id = id;
    a.on = on;
    return a;
}

Action Action::click(int id) {
    Action a;
    a.kind = ActionKind::Click;
    a.id = id;
    return a;
}

// Builds on click, so the kind stays Click; only row and column, which a plain click leaves at -1,
// tell a cell click from a button press.
Action Action::clickCell(int id, int row, int column) {
    Action a = click(id);
    a.row = row;
    a.column = column;
    return a;
}

Action Action::clickHeader(int id, int column) {
    Action a;
    a.kind = ActionKind::ClickHeader;
    a.id = id;
    a.column = column;
    return a;
}

// The point travels in mouse.position although the kind is ClickAt, not Mouse; the rest of the
// mouse event keeps its defaults.
Action Action::clickAt(int id, Point point) {
    Action a;
    a.kind = ActionKind::ClickAt;
    a.id = id;
    a.mouse.position = point;
    return a;
}

Action Action::select(int id, int index) {
    Action a;
    a.kind = ActionKind::Select;
    a.id = id;
    a.index = index;
    return a;
}

// Shares the kind Select with select(). byText marks that text, not index, names the entry; index
// stays -1.
Action Action::selectText(int id, std::string text) {
    Action a;
    a.kind = ActionKind::Select;
    a.id = id;
    a.text = std::move(text);
    a.byText = true;
    return a;
}

Action Action::doubleClick(int id, int index) {
    Action a;
    a.kind = ActionKind::DoubleClick;
    a.id = id;
    a.index = index;
    return a;
}

Action Action::keyPress(int id, KeyEvent key) {
    Action a;
    a.kind = ActionKind::Key;
    a.id = id;
    a.key = std::move(key);
    return a;
}

// Wraps the key in an event whose other fields keep their defaults, then hands it to the overload
// above.
Action Action::keyPress(int id, Key key, Modifiers modifiers) {
    KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    return keyPress(id, std::move(e));
}

Action Action::mouseEvent(int id, MouseEvent mouse) {
    Action a;
    a.kind = ActionKind::Mouse;
    a.id = id;
    a.mouse = mouse;
    return a;
}

Action Action::focus(int id) {
    Action a;
    a.kind = ActionKind::Focus;
    a.id = id;
    return a;
}

// The range is half-open: 2 and 5 cover positions 2, 3 and 4. Neither order nor bounds are checked
// here.
Action Action::setSelection(int id, int start, int end) {
    Action a;
    a.kind = ActionKind::SetSelection;
    a.id = id;
    a.start = start;
    a.end = end;
    return a;
}

Action Action::close() {
    Action a;
    a.kind = ActionKind::Close;
    return a;
}

// The result goes into answer; id stays 0, since no control is addressed.
Action Action::answerWith(int resultId) {
    Action a;
    a.kind = ActionKind::Answer;
    a.answer = resultId;
    return a;
}

Action Action::file(std::string path) {
    Action a;
    a.kind = ActionKind::File;
    a.text = std::move(path);
    return a;
}

} // namespace ui
