// The base of every control: identity from its template, text, enabled,
// visible and focus state, pixel geometry, children placed over it, and the
// virtual hooks through which a control class of a program paints itself and
// handles keys and the mouse.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Input.h"
#include "platform/ui/Template.h"
#include "platform/ui/WindowPeer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Dialog;
class Painter;

class Control {
public:
    /// A control as its template describes it. Its pixel place is set by the
    /// dialog that creates it (or by setRect for controls made in code).
    explicit Control(ControlTemplate definition);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int id() const { return m_definition.id; }
    ControlKind kind() const { return m_definition.kind; }
    const ControlTemplate& definition() const { return m_definition; }
    bool has(ControlStyle style) const { return m_definition.styles.has(style); }
    void setStyle(ControlStyle style, bool on);

    /// Whether this class can stand for a template control of `kind`
    /// (Dialog::subclass checks it). Each control class accepts its kinds.
    virtual bool accepts(ControlKind kind) const;

    const std::string& text() const { return m_text; }
    /// Sets the text as the program does. An edit then reports TextChanged
    /// (an edit reports every change of its text, whoever made it); other
    /// controls report nothing. Length limits apply only to what the user
    /// types. A drop-down list selects the entry equal to the text without
    /// regard to case, and keeps its text when there is none.
    void setText(std::string_view text);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    /// Visible and enabled, and so is every control it lies on: what a user
    /// can reach.
    bool isUsable() const;

    bool hasFocus() const;
    /// Gives this control the focus (the previous one reports FocusLost).
    /// Does nothing when the control is not in a dialog.
    void setFocus();
    /// Whether Tab stops here: buttons, check boxes, radios, edits, combos
    /// and lists do unless NoTabStop; others only with TabStop.
    bool isTabStop() const;

    /// Place in pixels in the client area of the dialog, or of the control a
    /// child lies on. For combos the height is that of the closed field.
    Rect rect() const { return m_rect; }
    void setRect(const Rect& rect);
    /// Width of the frame inside rect(): the 3-D edge of edits, lists and
    /// list views (SystemMetric::EdgeWidth), one pixel for Border, else 0.
    int borderWidth() const;
    /// The area inside the frame, at (0, 0).
    Rect clientRect() const;
    /// rect() in the dialog's client area, through every parent.
    Rect rectInDialog() const;

    const Font& font() const { return m_font; }
    void setFont(const Font& font);

    Dialog* dialog() const { return m_dialog; }
    Control* parent() const { return m_parent; }

    /// Places a child control (an in-place editor) on this one; its rect is
    /// in this control's client area. Returns the child, owned by this
    /// control until removeChild or destruction.
    template <class T>
    T& addChild(std::unique_ptr<T> child) {
        T& ref = *child;
        adoptChild(std::move(child));
        return ref;
    }
    /// Destroys a child; the focus moves to this control if the child had it.
    void removeChild(Control& child);
    const std::vector<std::unique_ptr<Control>>& children() const { return m_children; }
    /// This control or a descendant with the id, or null.
    Control* findById(int id);

    /// Whether the control is painted through paint() rather than by the
    /// backend's own widget: OwnerDrawn style, Custom and Picture kinds.
    virtual bool isOwnerDrawn() const;
    /// Paints the client area. Called by backends for owner-drawn controls.
    virtual void paint(Painter& painter);
    /// Asks for paint() soon (text backend: before the next action).
    void invalidate();
    /// Paints now whatever is invalid.
    void update();

    /// A key pressed while this control has the focus. The default is the
    /// control's own handling (an edit edits, a list moves its selection);
    /// it returns Default for keys the dialog's keyboard interface handles
    /// (Tab, Enter, Escape, F1). Overrides call the base for the default.
    virtual KeyResult onKey(const KeyEvent& key);
    /// When true Enter, Escape and Tab reach onKey instead of moving the
    /// focus or pressing the default or Cancel button.
    virtual bool wantsAllKeys() const { return false; }
    /// A mouse event in the client area. The default is the control's own
    /// handling (a button clicks on release, a list view selects the row).
    virtual void onMouse(const MouseEvent& mouse);
    /// A notification of a child, before the dialog's handlers see it.
    virtual void onChildNotification(const Notification& n) {}
    /// The dialog is closing (its window is destroyed); the control stays
    /// readable afterwards.
    virtual void onDestroy() {}

protected:
    /// Sends a notification to the dialog's handlers (and to the parent's
    /// onChildNotification first).
    void notify(Event event, int row = -1, int column = -1, Point point = {});
    /// Tells the backend that an aspect changed.
    void changed(Change change);
    /// Called by setText after the text was stored.
    virtual void textSet() {}
    /// Stores the text without any notification (for derived classes).
    void storeText(std::string_view text);

private:
    friend class Dialog;
    void adoptChild(std::unique_ptr<Control> child);
    void attach(Dialog* dialog, Control* parent);

    ControlTemplate m_definition;
    std::string m_text;
    bool m_enabled = true;
    bool m_visible = true;
    Rect m_rect;
    Font m_font;
    Dialog* m_dialog = nullptr;
    Control* m_parent = nullptr;
    std::vector<std::unique_ptr<Control>> m_children;
};

} // namespace ui
