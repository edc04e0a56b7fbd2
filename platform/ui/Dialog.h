// Modal dialogs built from a template: the dialog creates and owns one
// control object per template control, binds handlers to control ids and
// events, and runs modally through the backend until endDialog.
#pragma once

#include "platform/ui/Action.h"
#include "platform/ui/Control.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Event.h"
#include "platform/ui/Log.h"
#include "platform/ui/Template.h"
#include "platform/ui/Window.h"

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ui {

class Button;
class CheckBox;

class Dialog : public Window {
public:
    using Handler = std::function<void()>;
    using NotifyHandler = std::function<void(const Notification&)>;

    /// A dialog on template `templateId` of resource module `module`, found
    /// through Resources::global(). A missing or broken template is logged;
    /// such a dialog has no controls and doModal returns kDialogFailed.
    Dialog(std::string_view module, int templateId);
    /// A dialog on a template built in code or parsed by a test.
    explicit Dialog(DialogTemplate definition);
    ~Dialog() override;

    bool isValid() const { return m_valid; }
    const std::string& loadError() const { return m_loadError; }
    const DialogTemplate& definition() const { return m_definition; }
    int templateId() const { return m_definition.id; }
    /// Converts this dialog's units to pixels (from its font's metrics).
    const DialogUnits& units() const { return m_units; }
    Rect mapDialogRect(const DialogRect& place) const { return m_units.toPixels(place); }

    /// Runs the dialog modally over `owner` (Application.h: mainWindow() is
    /// the usual owner) and returns the id it was ended with, or
    /// kDialogFailed. onInitDialog runs first; the controls keep their state
    /// after the dialog closes.
    int doModal(Window* owner);
    /// Runs the dialog modally over the program's main window.
    int doModal();
    /// Ends the modal run with `result` once the current handler returns.
    void endDialog(int result);
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }

    /// The control with the id, searching in-place children too; null when
    /// none.
    Control* find(int id);
    template <class T>
    T* find(int id) {
        return dynamic_cast<T*>(find(id));
    }
    /// The control with the id, as its class T. A missing id or another
    /// class is a programming error: an assert in debug builds; otherwise
    /// (LookupFailure::Log) it is logged and a detached stand-in control
    /// absorbs the calls.
    template <class T = Control>
    T& control(int id) {
        if (T* found = find<T>(id))
            return *found;
        lookupFailed(id, typeid(T).name());
        return standIn<T>();
    }
    /// The top-level controls in template order.
    std::vector<Control*> controls() const;

    /// Replaces the control `id` by an object of the program's class T
    /// (constructed from the template and `args`), which must accept the
    /// control's kind. Call before doModal. Returns the new control.
    template <class T, class... Args>
    T& subclass(int id, Args&&... args) {
        const ControlTemplate* t = templateFor(id);
        if (!t) {
            lookupFailed(id, typeid(T).name());
            return standIn<T>(std::forward<Args>(args)...);
        }
        auto made = std::make_unique<T>(*t, std::forward<Args>(args)...);
        T& ref = *made;
        replaceControl(id, std::move(made));
        return ref;
    }

    /// Binds a handler to a control's event; a later bind of the same id
    /// and event replaces it. Handlers run after the control's own change.
    void bind(int id, Event event, Handler handler);
    void bind(int id, Event event, NotifyHandler handler);

    Control* focused() const { return m_focus; }
    /// Gives the focus to control id (it must be usable).
    void setFocus(int id);
    /// Moves the focus to the next (or previous) usable tab stop, wrapping.
    void focusNext(bool backwards = false);
    /// The first usable DefPushButton, or null.
    Button* defaultButton() const;

    /// Whether Enter, Escape, F1 and the close box are currently handled by
    /// the dialog (between onInitDialog and the end of the modal run).
    bool isRunning() const { return m_running; }

    // Handlers a dialog class overrides.
    /// Runs when the dialog opens, before it is first shown. Returning true
    /// gives the focus to the first tab stop; false keeps what the handler
    /// chose.
    virtual bool onInitDialog() { return true; }
    /// Button 1 (unless bound), the default button and Enter: endDialog(kIdOk).
    virtual void onOK() { endDialog(kIdOk); }
    /// Button 2 (unless bound) and Escape: endDialog(kIdCancel).
    virtual void onCancel() { endDialog(kIdCancel); }
    /// The close box: onCancel().
    virtual void onClose() { onCancel(); }
    /// F1 anywhere in the dialog.
    virtual void onHelp() {}
    /// Every time the dialog is painted, the first time just after it is
    /// shown.
    virtual void onPaint() {}
    /// The dialog's window is being destroyed (after it ended).
    virtual void onDestroy() {}

    bool isCustomPainted() const override { return false; }

    // Backend side.
    /// Attaches the peer and runs onInitDialog; a backend's runModal calls
    /// it first, then shows the dialog unless it already ended.
    void beginModal(WindowPeer* peer, Window* owner);
    /// Runs onDestroy of the controls and the dialog and detaches the peer.
    void finishModal();
    /// Performs a user's action: the same code a real click or key runs.
    /// Refuses (changing nothing) actions on missing, hidden or disabled
    /// controls and actions that do not fit the control's kind.
    ActionResult perform(const Action& action);
    /// A paint of the dialog happened (runs onPaint).
    void painted();
    /// Delivers a key to a control the way the focus would: the control's
    /// onKey, then the dialog's keyboard interface (Tab, Enter, Escape, F1).
    void deliverKey(Control& control, const KeyEvent& key);
    /// Runs the handlers bound to the notification, or the built-in ones
    /// (Clicked of 1 and 2: onOK and onCancel).
    void dispatch(const Notification& notification);
    /// Tells the backend (Control::changed goes through here).
    void controlChanged(Control& control, Change change);
    void controlAdded(Control& control);
    void controlRemoved(Control& control);
    /// The focus moved to control (null: none), reporting FocusLost and
    /// FocusGained.
    void moveFocus(Control* control);
    /// Keeps a removed control alive until the current action is over (or,
    /// when none runs, until the next one is, or the dialog closes), so that
    /// a control may remove itself from its own handler or notification.
    void retire(std::unique_ptr<Control> control);
    /// The other radio buttons of the radio's group (consecutive radios in
    /// template order, a Group style starting a new group).
    std::vector<CheckBox*> radioGroup(const CheckBox& radio) const;

private:
    void build();
    const ControlTemplate* templateFor(int id) const;
    void replaceControl(int id, std::unique_ptr<Control> control);
    void lookupFailed(int id, const char* className) const;
    template <class T, class... Args>
    T& standIn(Args&&... args) {
        ControlTemplate t;
        t.id = kStaticId;
        auto made = std::make_unique<T>(t, std::forward<Args>(args)...);
        T& ref = *made;
        m_standIns.push_back(std::move(made));
        return ref;
    }
    ActionResult performAction(const Action& action);
    ActionResult performOn(Control& control, const Action& action);

    struct Binding {
        int id;
        Event event;
        NotifyHandler handler;
    };

    DialogTemplate m_definition;
    DialogUnits m_units{6, 13};
    bool m_valid = false;
    std::string m_loadError;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::vector<std::unique_ptr<Control>> m_standIns;
    std::vector<std::unique_ptr<Control>> m_retired;
    int m_performing = 0;
    std::vector<Binding> m_bindings;
    Control* m_focus = nullptr;
    bool m_ended = false;
    bool m_running = false;
    int m_result = kDialogFailed;
};

} // namespace ui
