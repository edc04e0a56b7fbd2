// Modal dialogs: building controls from the template, dispatching
// notifications to handlers, the keyboard interface, and user actions.
#include "platform/ui/Dialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Resources.h"
#include "platform/ui/StaticText.h"

#include <algorithm>
#include <cxxabi.h>

namespace ui {

namespace {

// Carries the window-related flags over one by one; a dialog style that is not listed here has no
// effect on the window.
WindowStyles windowStyles(DialogStyles s) {
    WindowStyles w;
    w.set(WindowStyle::Popup, s.has(DialogStyle::Popup));
    w.set(WindowStyle::Caption, s.has(DialogStyle::Caption));
    w.set(WindowStyle::SysMenu, s.has(DialogStyle::SysMenu));
    w.set(WindowStyle::ModalFrame, s.has(DialogStyle::ModalFrame));
    w.set(WindowStyle::DialogFrame, s.has(DialogStyle::DialogFrame));
    w.set(WindowStyle::ToolWindow, s.has(DialogStyle::ToolWindow));
    w.set(WindowStyle::ClientEdge, s.has(DialogStyle::ClientEdge));
    return w;
}

std::unique_ptr<Control> makeControl(const ControlTemplate& t) {
    switch (t.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return std::make_unique<Button>(t);
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return std::make_unique<CheckBox>(t);
    case ControlKind::GroupBox:
        return std::make_unique<GroupBox>(t);
    case ControlKind::StaticText:
        return std::make_unique<StaticText>(t);
    case ControlKind::Edit:
        return std::make_unique<Edit>(t);
    case ControlKind::ComboDropDown:
    case ControlKind::ComboDropDownList:
        return std::make_unique<ComboBox>(t);
    case ControlKind::ListBox:
        return std::make_unique<ListBox>(t);
    case ControlKind::ListView:
        return std::make_unique<ListView>(t);
    case ControlKind::Picture:
        return std::make_unique<Picture>(t);
    case ControlKind::Custom:
        return std::make_unique<CustomControl>(t);
    }
    // Reached only by a value outside the enum's listed kinds, which still yields a plain Control,
    // so m_controls never holds a null pointer.
    return std::make_unique<Control>(t);
}

std::string demangle(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free after being
    // copied; free accepts the null returned on failure, in which case the raw name is used.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : name;
    std::free(readable);
    return out;
}

/// The Clicked notification of a button the dialog does not have: Enter
/// and Escape still give the OK and Cancel commands.
Notification commandNotification(int id) {
    // There is no control behind this notification, so control is left at its default; a handler
    // bound to the OK or Cancel id must not count on a control being there.
    Notification n;
    n.id = id;
    n.event = Event::Clicked;
    return n;
}

std::string controlName(const Control& c) {
    return "control " + std::to_string(c.id()) + " (" + std::string(kindName(c.kind())) + ")";
}

} // namespace

Dialog::Dialog(std::string_view module, int templateId) : Window({}, {}, {}) {
    Resources::DialogLookup found = Resources::global().findDialog(module, templateId);
    if (!found.dialog) {
        // Module and id are kept even on failure, because later log messages name the dialog by
        // them. build() is skipped, so the dialog has no controls, and doModal refuses to show it
        // and quotes m_loadError.
        m_definition.module = std::string(module);
        m_definition.id = templateId;
        m_loadError = found.error;
        logError("dialog " + std::to_string(templateId) + " cannot be built: " + found.error);
        return;
    }
    m_definition = *found.dialog;
    build();
}

Dialog::Dialog(DialogTemplate definition)
    : Window({}, {}, {}), m_definition(std::move(definition)) {
    build();
}

Dialog::~Dialog() {
    // Controls go before the window base, which may still tell the backend
    // to close the view; the backend must not see half-destroyed controls.
    if (peer() && backend())
        backend()->destroyWindow(*this);
    // Cleared before the controls are freed, so that nothing running during their destruction
    // finds a focus pointer to a control that is gone.
    m_focus = nullptr;
    m_controls.clear();
}

// Runs inside the constructors, before a peer is attached, so the reports that the setters send
// through controlChanged go nowhere. The dialog units must be derived from the font first, as the
// client size and each control's place are converted with them.
void Dialog::build() {
    m_valid = true;
    setCaption(m_definition.caption);
    setStyles(windowStyles(m_definition.styles));
    FontMetrics metrics = fontMetrics(m_definition.font);
    m_units = DialogUnits::fromMetrics(metrics);
    setClientSize(m_units.toPixels(m_definition.width, m_definition.height));
    // Creates and attaches the controls in template order. That order matters later: Tab follows
    // it in focusNext, and radioGroup takes its groups from neighbours.
    for (const ControlTemplate& t : m_definition.controls) {
        m_controls.push_back(makeControl(t));
        Control& c = *m_controls.back();
        c.attach(this, nullptr);
    }
    for (auto& c : m_controls) {
        // Place after all exist, so that configure sees a complete dialog.
        Control& control = *c;
        const ControlTemplate& t = control.definition();
        control.m_font = m_definition.font;
        Rect r = m_units.toPixels(t.place);
        // A combo's template height is that of its open list; the closed
        // field is as high as a line of its font and its frame.
        if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
            // The template's full height is saved before the bottom edge is pulled up. With a
            // place 100 pixels high and a font line of 13, the open height is 100 and the closed
            // field 13 + 8 = 21.
            combo->setDropDownHeight(r.height());
            combo->setItemHeight(metrics.height);
            r.bottom = r.top + metrics.height + 8;
        }
        if (auto* list = dynamic_cast<ListView*>(&control))
            list->setRowHeight(metrics.height + 3);
        control.m_rect = r;
    }
}

// The pointers are borrowed: the dialog still owns the controls, and a pointer is lost when
// replaceControl puts another object in that place.
std::vector<Control*> Dialog::controls() const {
    std::vector<Control*> out;
    out.reserve(m_controls.size());
    for (const auto& c : m_controls)
        out.push_back(c.get());
    return out;
}

// Searches each top-level control together with its children before going on to the next, so a
// child's id can hide the same id on a later top-level control.
Control* Dialog::find(int id) {
    for (auto& c : m_controls)
        if (Control* found = c->findById(id))
            return found;
    return nullptr;
}

// Answers from the dialog's own definition. Each control holds a copy, so a later
// Control::setStyle does not show here.
const ControlTemplate* Dialog::templateFor(int id) const {
    return m_definition.find(id);
}

// Swaps one top-level control for another object at the same position, which keeps Tab order and
// radio groups as they were. The id must belong to a top-level control, as children are not
// searched, and the call must come before the dialog is shown.
void Dialog::replaceControl(int id, std::unique_ptr<Control> control) {
    assert(!isOpen() && "Dialog::subclass must run before doModal");
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [id](const auto& c) { return c->id() == id; });
    assert(it != m_controls.end());
    const Control& old = **it;
    if (!control->accepts(old.kind())) {
        std::string message = "dialog " + std::to_string(m_definition.id) + ": " +
                              demangle(typeid(*control).name()) + " cannot stand for " +
                              controlName(old);
        logError(message);
        assert(false && "Dialog::subclass with a class that does not accept the control's kind");
    }
    // Place and font were set by build(), not by the control's constructor, so they are copied
    // from the old object. Its text, enabled state and children are not carried over.
    control->m_rect = old.m_rect;
    control->m_font = old.m_font;
    // The open height and item height also come from build(); without this copy a replaced combo
    // would keep 0 for both.
    if (auto* combo = dynamic_cast<ComboBox*>(control.get())) {
        if (auto* was = dynamic_cast<const ComboBox*>(&old)) {
            combo->setDropDownHeight(was->dropDownHeight());
            combo->setItemHeight(was->itemHeight());
        }
    }
    if (auto* list = dynamic_cast<ListView*>(control.get()))
        if (auto* was = dynamic_cast<const ListView*>(&old))
            list->setRowHeight(was->rowHeight());
    control->attach(this, nullptr);
    // Has to happen before the assignment that follows, which destroys the old control and would
    // leave m_focus, like the reference old, pointing at freed memory.
    if (m_focus == it->get())
        m_focus = control.get();
    *it = std::move(control);
}

// The message is logged under either policy; the policy decides only whether an assertion follows.
void Dialog::lookupFailed(int id, const char* className) const {
    std::string message = "dialog " + std::to_string(m_definition.id) + " has no control " +
                          std::to_string(id) + " of class " + demangle(className);
    logError(message);
    if (lookupFailurePolicy() == LookupFailure::Assert)
        assert(false && "a dialog was asked for a control it does not have");
}

void Dialog::bind(int id, Event event, Handler handler) {
    // Wraps a handler without parameters in one that ignores the notification, so the binding list
    // stores a single handler type.
    bind(id, event, NotifyHandler([h = std::move(handler)](const Notification&) { h(); }));
}

void Dialog::bind(int id, Event event, NotifyHandler handler) {
    // There is one handler for each pair of id and event: binding the pair again replaces the
    // earlier handler. A handler may bind while dispatch runs it, since dispatch holds a copy and
    // leaves the list as soon as the handler returns.
    for (Binding& b : m_bindings)
        if (b.id == id && b.event == event) {
            b.handler = std::move(handler);
            return;
        }
    m_bindings.push_back({id, event, std::move(handler)});
}

// Each refusal is logged and returns kDialogFailed without touching the dialog's state, so an open
// dialog is not disturbed by a second call. Otherwise the backend runs the dialog, and its return
// value is the result.
int Dialog::doModal(Window* owner) {
    if (!m_valid) {
        logError("dialog " + std::to_string(m_definition.id) + " not shown: " + m_loadError);
        return kDialogFailed;
    }
    Backend* b = backend();
    if (!b) {
        logError("dialog " + std::to_string(m_definition.id) +
                 " not shown: no user interface backend");
        return kDialogFailed;
    }
    if (isOpen()) {
        logError("dialog " + std::to_string(m_definition.id) + " is already open");
        return kDialogFailed;
    }
    return b->runModal(*this, owner);
}

int Dialog::doModal() {
    return doModal(mainWindow());
}

// Records the result and tells the window side; it neither destroys nor detaches anything, so the
// calling handler can go on using the dialog's controls. A second call overwrites the first
// result.
void Dialog::endDialog(int result) {
    m_result = result;
    m_ended = true;
    windowChanged(WindowChange::Ended);
}

void Dialog::beginModal(WindowPeer* peer, Window* owner) {
    // Everything left from an earlier run is reset, so one dialog object can be shown again. The
    // result stays kDialogFailed until endDialog sets another.
    m_ended = false;
    m_result = kDialogFailed;
    m_focus = nullptr;
    attachPeer(peer, owner);
    m_running = true;
    // The peer is attached by now, so changes made in onInitDialog reach the backend. When it
    // returns true, focus goes to the first tab stop, as m_focus is still null; an override that
    // sets the focus itself must return false, or focusNext moves on from there. Ending the dialog
    // inside it also skips this step.
    if (onInitDialog() && !m_ended)
        focusNext();
}

void Dialog::finishModal() {
    // A std::function, because the lambda calls itself by name for the children; each child hears
    // onDestroy before its parent.
    std::function<void(Control&)> destroy = [&](Control& c) {
        for (auto& child : c.children())
            destroy(*child);
        c.onDestroy();
    };
    for (auto& c : m_controls)
        destroy(*c);
    // The dialog's own hook follows those of its controls and precedes detachPeer, so both kinds
    // of hook still run with the peer attached and the controls readable.
    onDestroy();
    m_retired.clear();
    m_running = false;
    m_focus = nullptr;
    detachPeer();
}

void Dialog::painted() {
    onPaint();
}

// An id without a control is handed to lookupFailed and the focus stays where it was.
void Dialog::setFocus(int id) {
    if (Control* c = find(id))
        moveFocus(c);
    else
        lookupFailed(id, typeid(Control).name());
}

void Dialog::moveFocus(Control* control) {
    if (control == m_focus)
        return;
    Control* old = m_focus;
    // Changed before any notification goes out, so a FocusLost handler that asks hasFocus already
    // sees the new state. A null control is allowed and just takes the focus away.
    m_focus = control;
    if (old) {
        controlChanged(*old, Change::Focus);
        old->notify(Event::FocusLost);
    }
    // A handler of FocusLost may have moved the focus elsewhere already.
    if (control && m_focus == control) {
        controlChanged(*control, Change::Focus);
        control->notify(Event::FocusGained);
    }
}

// Collects the usable top-level tab stops in template order and steps through them as a ring: with
// stops A, B and C, Tab from C goes to A and Shift+Tab from A goes to C. With no stops nothing
// happens.
void Dialog::focusNext(bool backwards) {
    std::vector<Control*> stops;
    for (auto& c : m_controls)
        if (c->isTabStop() && c->isUsable())
            stops.push_back(c.get());
    if (stops.empty())
        return;
    // The focus may sit on a child (an in-place editor); Tab moves on from
    // the top-level control it lies on.
    Control* from = m_focus;
    while (from && from->parent())
        from = from->parent();
    auto it = std::find(stops.begin(), stops.end(), from);
    Control* target;
    // The starting control may be missing from the list, because nothing has the focus yet or
    // because it is no tab stop or not usable; then Tab takes the first stop and Shift+Tab the
    // last.
    if (it == stops.end())
        target = backwards ? stops.back() : stops.front();
    else if (backwards)
        target = it == stops.begin() ? stops.back() : *(it - 1);
    else
        target = (it + 1) == stops.end() ? stops.front() : *(it + 1);
    moveFocus(target);
    // Tabbing into an edit selects its whole text.
    if (auto* edit = dynamic_cast<Edit*>(target))
        edit->setSelection(0, -1);
}

// Disabled and hidden default buttons are passed over, so the result may be null even in a dialog
// that has one.
Button* Dialog::defaultButton() const {
    for (const auto& c : m_controls)
        if (c->kind() == ControlKind::DefPushButton && c->isUsable())
            return dynamic_cast<Button*>(c.get());
    return nullptr;
}

// A group is a run of neighbouring radios that starts at one with the Group style or after another
// kind of control. For radios 1 (Group), 2, 3 (Group) and 4, asking for 2 walks back to 1 and
// stops forward at 3, giving just 1. The radio itself is left out, and a radio that is not
// top-level gets an empty list.
std::vector<CheckBox*> Dialog::radioGroup(const CheckBox& radio) const {
    std::vector<CheckBox*> group;
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [&](const auto& c) { return c.get() == &radio; });
    if (it == m_controls.end())
        return group;
    auto isRadio = [](const Control& c) { return c.kind() == ControlKind::RadioButton; };
    auto first = it;
    while (first != m_controls.begin() && !(*first)->has(ControlStyle::Group) &&
           isRadio(**(first - 1)))
        --first;
    // Starts after the radio itself, so its own Group style, which marks the beginning of its
    // group, does not end the forward search.
    auto last = it + 1;
    while (last != m_controls.end() && isRadio(**last) && !(*last)->has(ControlStyle::Group))
        ++last;
    for (auto p = first; p != last; ++p)
        if (p->get() != &radio)
            if (auto* box = dynamic_cast<CheckBox*>(p->get()))
                group.push_back(box);
    return group;
}

// A bound handler replaces the built-in reaction: with a Clicked handler on the OK id, onOK is not
// called from here. Without a handler, Clicked from the OK and Cancel ids falls through to onOK
// and onCancel, and other notifications are dropped.
void Dialog::dispatch(const Notification& n) {
    for (const Binding& b : m_bindings)
        if (b.id == n.id && b.event == n.event) {
            // A copy, so that a handler that rebinds itself stays alive.
            NotifyHandler handler = b.handler;
            handler(n);
            return;
        }
    if (n.event != Event::Clicked)
        return;
    if (n.id == kIdOk)
        onOK();
    else if (n.id == kIdCancel)
        onCancel();
}

void Dialog::controlChanged(Control& control, Change change) {
    if (peer())
        peer()->controlChanged(control, change);
}

void Dialog::controlAdded(Control& control) {
    if (peer())
        peer()->controlAdded(control);
}

void Dialog::controlRemoved(Control& control) {
    if (peer())
        peer()->controlRemoved(control);
}

void Dialog::deliverKey(Control& control, const KeyEvent& key) {
    // Asked before onKey, since handling the key may end the control's work, as when an editor
    // closes itself. After onKey returns the control is not used again. A control that wants all
    // keys keeps even those it answered with Default, F1 included.
    bool wantsAll = control.wantsAllKeys();
    KeyResult result = control.onKey(key);
    if (result == KeyResult::Handled || wantsAll)
        return;
    switch (key.key) {
    case Key::Tab:
        focusNext(key.shift());
        break;
    case Key::Enter: {
        // Enter presses the focused push button, else the default button;
        // a dialog without one gets the OK command.
        Control* target = nullptr;
        if (m_focus && (m_focus->kind() == ControlKind::PushButton ||
                        m_focus->kind() == ControlKind::DefPushButton))
            target = m_focus;
        else if (Button* b = defaultButton())
            target = b;
        else
            target = find(kIdOk);
        // The command is sent directly only when no such control exists. If the OK button exists
        // but is disabled, find still returns it, and Button::click does nothing, so Enter cannot
        // get round a disabled button.
        if (!target) {
            dispatch(commandNotification(kIdOk));
        } else if (auto* button = dynamic_cast<Button*>(target)) {
            button->click();
        }
        break;
    }
    case Key::Escape: {
        Control* cancel = find(kIdCancel);
        // The same rule as for Enter: a disabled or hidden Cancel button swallows Escape, while a
        // dialog without one still gets the Cancel command.
        if (!cancel)
            dispatch(commandNotification(kIdCancel));
        else if (auto* button = dynamic_cast<Button*>(cancel))
            button->click();
        break;
    }
    case Key::F1:
        onHelp();
        break;
    default:
        break;
    }
}

// Takes over ownership of a removed control. It is freed when the outermost perform ends or,
// failing that, in finishModal.
void Dialog::retire(std::unique_ptr<Control> control) {
    // Outside an action too: a combo that closes its list from program code
    // notifies its parent, which may remove the combo while its code runs.
    m_retired.push_back(std::move(control));
}

ActionResult Dialog::perform(const Action& action) {
    // Counts nesting, because a handler run by one action may perform another. The inner call
    // brings the count from 2 back to 1 and frees nothing; the outer one reaches 0, when no action
    // started here can still be running a retired control's code.
    ++m_performing;
    ActionResult result = performAction(action);
    if (--m_performing == 0)
        m_retired.clear();
    return result;
}

// Settles the actions that need no control first. For the rest it finds the control and refuses if
// it, or a control it lies on, is hidden or disabled, so performOn starts with something a user
// could reach.
ActionResult Dialog::performAction(const Action& action) {
    switch (action.kind) {
    case ActionKind::Show:
        return ActionResult::ok();
    case ActionKind::Close:
        if (!m_running)
            return ActionResult::refused("the dialog is not open");
        onClose();
        return ActionResult::ok();
    case ActionKind::Answer:
        return ActionResult::refused("no message box is open");
    case ActionKind::File:
        return ActionResult::refused("no file dialog is open");
    default:
        break;
    }
    Control* control = find(action.id);
    if (!control)
        return ActionResult::refused("no control " + std::to_string(action.id) + " in dialog " +
                                     std::to_string(m_definition.id));
    // The message names the requested control even when a parent is the hidden or disabled one.
    // Going from the inside out, the first obstacle met is the one reported.
    for (Control* c = control; c; c = c->parent()) {
        if (!c->isVisible())
            return ActionResult::refused(controlName(*control) + " is hidden");
        if (!c->isEnabled())
            return ActionResult::refused(controlName(*control) + " is disabled");
    }
    return performOn(*control, action);
}

// Turns an action into what a user would do with this kind of control, and answers with a refusal,
// leaving the control alone, when the kind or the arguments do not fit. Handlers run during the
// action may remove the control; the retired list keeps the reference valid until perform is done.
ActionResult Dialog::performOn(Control& control, const Action& action) {
    std::string name = controlName(control);
    auto listViewClick = [&](ListView& list, Point p, MouseAction extra) {
        // Just the position is set, so the button and the press itself come from MouseEvent's
        // defaults. A double click is sent as four events: down, up, double click, up.
        MouseEvent down;
        down.position = p;
        list.onMouse(down);
        MouseEvent up = down;
        up.action = MouseAction::Up;
        list.onMouse(up);
        if (extra == MouseAction::DoubleClick) {
            MouseEvent dbl = down;
            dbl.action = MouseAction::DoubleClick;
            list.onMouse(dbl);
            list.onMouse(up);
        }
    };
    auto rowPoint = [](ListView& list, int row, int column) {
        // Scrolls the row into view before asking for the cell's rectangle, so the point belongs
        // to where the row is now. A negative column means the first one; a cell from 40 to 100
        // gives x = 40 + 60 / 2 = 70.
        list.ensureVisible(row);
        Rect cell = list.cellRect(row, column < 0 ? 0 : column);
        return Point{cell.left + cell.width() / 2, cell.top + cell.height() / 2};
    };
    // Compares the first column both as shown and as stored, since the two texts may differ, and
    // gives the first matching row or -1.
    auto findRow = [](ListView& list, const std::string& text) {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.shownText(r, 0) == text || list.cellText(r, 0) == text)
                return r;
        return -1;
    };

    switch (action.kind) {
    case ActionKind::SetText:
        if (auto* edit = dynamic_cast<Edit*>(&control)) {
            if (edit->isReadOnly())
                return ActionResult::refused(name + " is read-only");
            // The focus moves first, as it would for a user, so the control being left reports
            // FocusLost before any text changes.
            moveFocus(edit);
            edit->typeText(action.text);
            return ActionResult::ok();
        }
        if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
            if (combo->isDropDownList())
                return ActionResult::refused(name + " only takes a choice from its list");
            moveFocus(combo);
            combo->typeText(action.text);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " takes no typed text");
    case ActionKind::Check:
        if (auto* box = dynamic_cast<CheckBox*>(&control)) {
            // Clicking a radio can check it but not clear it, so the loop below could never reach
            // the unchecked state.
            if (box->isRadio() && !action.on)
                return ActionResult::refused(name + " is cleared by choosing another radio button");
            moveFocus(box);
            // An indeterminate box needs two clicks to become unchecked.
            for (int i = 0; i < 2 && box->isChecked() != action.on; ++i)
                box->click();
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " is not a check box");
    case ActionKind::Click:
        if (auto* button = dynamic_cast<Button*>(&control)) {
            moveFocus(button);
            button->click();
            return ActionResult::ok();
        }
        if (auto* box = dynamic_cast<CheckBox*>(&control)) {
            moveFocus(box);
            box->click();
            return ActionResult::ok();
        }
        if (auto* list = dynamic_cast<ListView*>(&control)) {
            // A row is required but the column may be left out, in which case rowPoint takes the
            // first one. Both missing gets its own message, which says what the action needs.
            if (action.row < 0 && action.column < 0)
                return ActionResult::refused(name +
                                             ": CLICK on a list view needs a row (and a column)");
            if (action.row < 0 || action.row >= list->rowCount())
                return ActionResult::refused(name + " has no row " + std::to_string(action.row));
            if (action.column >= list->columnCount())
                return ActionResult::refused(name + " has no column " +
                                             std::to_string(action.column));
            listViewClick(*list, rowPoint(*list, action.row, action.column), MouseAction::Down);
            return ActionResult::ok();
        }
        if (control.isOwnerDrawn() || control.kind() == ControlKind::StaticText) {
            MouseEvent down;
            // For these controls row and column are read as pixels: row 12 and column 5 mean x =
            // 12 and y = 5. If either is negative the click goes to the centre of the client area.
            down.position = action.row >= 0 && action.column >= 0 ? Point{action.row, action.column}
                                                                  : control.clientRect().centre();
            control.onMouse(down);
            MouseEvent up = down;
            up.action = MouseAction::Up;
            control.onMouse(up);
            // The Clicked of a static text is sent from here, after the release, and only when the
            // text has the Notify style.
            if (control.kind() == ControlKind::StaticText && control.has(ControlStyle::Notify))
                control.notify(Event::Clicked);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " cannot be clicked");
    case ActionKind::Select:
        if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
            // An entry with the same case is preferred, and case is ignored only if there is none:
            // with "ABC" before "abc", asking for "abc" picks the second.
            int index =
                action.byText ? combo->findExact(action.text, Match::CaseSensitive) : action.index;
            if (action.byText && index < 0)
                index = combo->findExact(action.text, Match::IgnoreCase);
            // Also catches a failed search, which leaves -1. The test is needed here because
            // choose ignores a bad index silently, and the caller would be told the action worked.
            if (index < 0 || index >= combo->count())
                return ActionResult::refused(
                    name + " has no entry " +
                    (action.byText ? "\"" + action.text + "\"" : std::to_string(action.index)));
            moveFocus(combo);
            combo->choose(index);
            return ActionResult::ok();
        }
        if (auto* box = dynamic_cast<ListBox*>(&control)) {
            // The same two-step search as for a combo: exact case first, then without regard to
            // case.
            int index =
                action.byText ? box->findExact(action.text, Match::CaseSensitive) : action.index;
            if (action.byText && index < 0)
                index = box->findExact(action.text, Match::IgnoreCase);
            if (index < 0 || index >= box->count())
                return ActionResult::refused(
                    name + " has no entry " +
                    (action.byText ? "\"" + action.text + "\"" : std::to_string(action.index)));
            moveFocus(box);
            box->choose(index);
            return ActionResult::ok();
        }
        if (auto* list = dynamic_cast<ListView*>(&control)) {
            int row = action.byText ? findRow(*list, action.text) : action.index;
            // A text that matches no row has to be refused before the next test, where -1 stands
            // for the empty area and is accepted when given as an index.
            if (action.byText && row < 0)
                return ActionResult::refused(name + " has no row \"" + action.text + "\"");
            if (row == -1) {
                // The empty area below the last row, where a click selects
                // nothing.
                int y = list->headerHeight() +
                        (list->rowCount() - list->topRow()) * list->rowHeight() +
                        list->rowHeight() / 2;
                // Refused when the rows from the top one down fill the view, or when the point
                // would fall below the client area, as there is then no blank space to hit.
                if (list->rowCount() - list->topRow() >= list->visibleRowCount() ||
                    y >= list->clientRect().bottom)
                    return ActionResult::refused(name + " has no empty area to click");
                listViewClick(*list, {1, y}, MouseAction::Down);
                return ActionResult::ok();
            }
            // Rows found by text are valid already, so this concerns an index past the end or
            // below -1.
            if (row < 0 || row >= list->rowCount())
                return ActionResult::refused(name + " has no row " + std::to_string(row));
            listViewClick(*list, rowPoint(*list, row, 0), MouseAction::Down);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " has no entries to choose from");
    case ActionKind::DoubleClick:
        if (auto* box = dynamic_cast<ListBox*>(&control)) {
            if (action.index < 0 || action.index >= box->count())
                return ActionResult::refused(name + " has no entry " +
                                             std::to_string(action.index));
            moveFocus(box);
            box->doubleClick(action.index);
            return ActionResult::ok();
        }
        if (auto* list = dynamic_cast<ListView*>(&control)) {
            if (action.index < 0 || action.index >= list->rowCount())
                return ActionResult::refused(name + " has no row " + std::to_string(action.index));
            // The first press and release go to the same point as the double click, so the list
            // view gets the whole sequence on one row.
            listViewClick(*list, rowPoint(*list, action.index, 0), MouseAction::DoubleClick);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " cannot be double-clicked");
    case ActionKind::Key:
        if (m_focus != &control)
            moveFocus(&control);
        // The key goes to the requested control even if a focus handler has moved the focus
        // elsewhere meanwhile; Enter, however, looks at m_focus to choose its button.
        deliverKey(control, action.key);
        return ActionResult::ok();
    case ActionKind::Mouse:
        // The event is passed on as given: neither the position nor the focus is checked or
        // changed, so the caller can build presses, moves and releases one at a time.
        control.onMouse(action.mouse);
        return ActionResult::ok();
    case ActionKind::ClickHeader:
        if (auto* list = dynamic_cast<ListView*>(&control)) {
            if (list->headerHeight() == 0)
                return ActionResult::refused(name + " has no column headings");
            if (action.column < 0 || action.column >= list->columnCount())
                return ActionResult::refused(name + " has no column " +
                                             std::to_string(action.column));
            Rect heading = list->headerRect(action.column);
            // A column of zero width has no pixel that belongs to it, so a click at its centre
            // could not be meant for it.
            if (heading.isEmpty())
                return ActionResult::refused(name + ": column " + std::to_string(action.column) +
                                             " has no width to click");
            listViewClick(*list, heading.centre(), MouseAction::Down);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " has no column headings");
    case ActionKind::ClickAt: {
        if (!control.isOwnerDrawn() && !dynamic_cast<ListView*>(&control))
            return ActionResult::refused(name + " takes clicks at a point only when it is a list "
                                                "view or drawn by its program");
        // The point is in client coordinates, which start inside the frame, so a pixel on the
        // border itself is refused.
        if (!control.clientRect().contains(action.mouse.position))
            return ActionResult::refused(name + " has no pixel " +
                                         std::to_string(action.mouse.position.x) + "," +
                                         std::to_string(action.mouse.position.y));
        MouseEvent down;
        down.position = action.mouse.position;
        control.onMouse(down);
        MouseEvent up = down;
        up.action = MouseAction::Up;
        control.onMouse(up);
        return ActionResult::ok();
    }
    case ActionKind::Focus:
        // Works for controls that Tab passes over as well, because isTabStop is not consulted.
        moveFocus(&control);
        return ActionResult::ok();
    case ActionKind::SetSelection:
        if (auto* edit = dynamic_cast<Edit*>(&control)) {
            // Focus comes first, so that selections made by focus handlers are overwritten by the
            // requested one and not the other way round.
            moveFocus(edit);
            edit->setSelection(action.start, action.end);
            return ActionResult::ok();
        }
        return ActionResult::refused(name + " has no text selection");
    // The kinds that performAction answers itself never get this far.
    default:
        break;
    }
    return ActionResult::refused("the action does not apply to " + name);
}

} // namespace ui
