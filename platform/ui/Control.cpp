// The common state and behaviour of controls.
#include "platform/ui/Control.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Dialog.h"

#include <algorithm>

namespace ui {

// m_text and the two flags read m_definition, not the moved-from parameter, and rely on
// m_definition being declared first in the class, since members are initialised in declaration
// order.
Control::Control(ControlTemplate definition)
    : m_definition(std::move(definition)), m_text(m_definition.text),
      m_enabled(!m_definition.has(ControlStyle::Disabled)),
      m_visible(!m_definition.has(ControlStyle::Hidden)) {}

Control::~Control() = default;

void Control::setStyle(ControlStyle style, bool on) {
    if (m_definition.styles.has(style) == on)
        return;
    m_definition.styles.set(style, on);
    changed(Change::Style);
}

bool Control::accepts(ControlKind kind) const {
    return kind == m_definition.kind;
}

// The hook runs last, when the text is stored and the backend told, so an override may still
// replace the text, as ComboBox::textSet does, and must then report the change again.
void Control::setText(std::string_view text) {
    storeText(text);
    changed(Change::Text);
    textSet();
}

void Control::storeText(std::string_view text) {
    m_text.assign(text);
}

void Control::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    changed(Change::Enabled);
}

void Control::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed(Change::Visible);
}

// Walks from this control up through its parents, so an enabled editor lying on a hidden list is
// not usable. A dialog is not a parent here and its own state is not consulted.
bool Control::isUsable() const {
    for (const Control* c = this; c; c = c->m_parent)
        if (!c->m_enabled || !c->m_visible)
            return false;
    return true;
}

bool Control::hasFocus() const {
    return m_dialog && m_dialog->focused() == this;
}

void Control::setFocus() {
    if (m_dialog)
        m_dialog->moveFocus(this);
}

bool Control::isTabStop() const {
    // NoTabStop is tested first and wins when both styles are set; TabStop then wins over the
    // default for the kind.
    if (has(ControlStyle::NoTabStop))
        return false;
    if (has(ControlStyle::TabStop))
        return true;
    switch (kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Edit:
    case ControlKind::ComboDropDown:
    case ControlKind::ComboDropDownList:
    case ControlKind::ListBox:
    case ControlKind::ListView:
        return true;
    case ControlKind::GroupBox:
    case ControlKind::StaticText:
    case ControlKind::Picture:
    case ControlKind::Custom:
        return false;
    }
    return false;
}

void Control::setRect(const Rect& rect) {
    if (m_rect == rect)
        return;
    m_rect = rect;
    changed(Change::Geometry);
}

int Control::borderWidth() const {
    switch (kind()) {
    case ControlKind::Edit:
    case ControlKind::ListBox:
    case ControlKind::ListView:
        // Border replaces the 3-D edge instead of adding to it: an edit with Border has a frame of
        // 1 pixel, whatever the edge metric is.
        return has(ControlStyle::Border) ? 1 : systemMetric(SystemMetric::EdgeWidth);
    default:
        return has(ControlStyle::Border) ? 1 : 0;
    }
}

// The frame is taken off both sides and the result held at zero: a control 3 pixels wide with a
// 2-pixel frame would give -1, which becomes 0.
Rect Control::clientRect() const {
    int b = borderWidth();
    return {0, 0, std::max(0, m_rect.width() - 2 * b), std::max(0, m_rect.height() - 2 * b)};
}

Rect Control::rectInDialog() const {
    Rect r = m_rect;
    // A child's rect starts inside its parent's frame, so each level adds the parent's corner and
    // its border: a child at (5, 5) on a top-level list at (10, 20) with a 2-pixel frame ends at
    // (17, 27).
    for (const Control* p = m_parent; p; p = p->m_parent) {
        int b = p->borderWidth();
        r = r.translated(p->m_rect.left + b, p->m_rect.top + b);
    }
    return r;
}

void Control::setFont(const Font& font) {
    if (m_font == font)
        return;
    m_font = font;
    changed(Change::Font);
}

void Control::adoptChild(std::unique_ptr<Control> child) {
    Control& c = *child;
    m_children.push_back(std::move(child));
    // Attached before the dialog is told, so that the backend finds the child with its dialog and
    // parent set. The reference outlives the move because only the owning pointer changes place.
    c.attach(m_dialog, this);
    if (m_dialog)
        m_dialog->controlAdded(c);
}

void Control::attach(Dialog* dialog, Control* parent) {
    m_dialog = dialog;
    m_parent = parent;
    // Children may have been added before this control joined a dialog, so the whole subtree is
    // updated; the same walk with null detaches it.
    for (auto& child : m_children)
        child->attach(dialog, this);
}

void Control::removeChild(Control& child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const auto& c) { return c.get() == &child; });
    if (it == m_children.end())
        return;
    if (m_dialog) {
        // The focus may sit deeper than the child itself, so the search climbs from the focused
        // control. Focus moves while the child is still attached, which lets its FocusLost reach
        // the dialog's handlers.
        for (Control* f = m_dialog->focused(); f; f = f->m_parent)
            if (f == &child) {
                m_dialog->moveFocus(this);
                break;
            }
        m_dialog->controlRemoved(child);
    }
    std::unique_ptr<Control> gone = std::move(*it);
    m_children.erase(it);
    // Detached, whatever the removed control still does reaches no one.
    gone->attach(nullptr, nullptr);
    // An in-place editor often closes itself from its own key handler; the
    // dialog keeps it alive until the action that closed it is over.
    if (m_dialog)
        m_dialog->retire(std::move(gone));
}

// Searches depth first and starts with this control, so when ids repeat the first one in that
// order is found.
Control* Control::findById(int id) {
    if (m_definition.id == id)
        return this;
    for (auto& child : m_children)
        if (Control* found = child->findById(id))
            return found;
    return nullptr;
}

bool Control::isOwnerDrawn() const {
    return has(ControlStyle::OwnerDrawn) || kind() == ControlKind::Custom ||
           kind() == ControlKind::Picture;
}

void Control::paint(Painter&) {}

void Control::invalidate() {
    changed(Change::Repaint);
}

void Control::update() {
    if (m_dialog && m_dialog->peer())
        m_dialog->peer()->updateNow();
}

KeyResult Control::onKey(const KeyEvent&) {
    return KeyResult::Default;
}

void Control::onMouse(const MouseEvent&) {}

void Control::notify(Event event, int row, int column, Point point) {
    Notification n;
    n.id = id();
    n.event = event;
    n.control = this;
    n.row = row;
    n.column = column;
    n.point = point;
    if (m_parent)
        m_parent->onChildNotification(n);
    // m_dialog is read only after the parent has had its turn: if the parent removed this control
    // in onChildNotification, it is now null and the dialog's handlers are not called.
    if (m_dialog)
        m_dialog->dispatch(n);
}

// Without a dialog this does nothing, so constructors and code that has not placed the control yet
// can call the setters freely.
void Control::changed(Change change) {
    if (m_dialog)
        m_dialog->controlChanged(*this, change);
}

} // namespace ui
