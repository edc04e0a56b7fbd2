// What a backend attaches to a shown window to hear about changes of the
// model, so it can bring its views up to date. The model never waits for a
// peer; a window without a peer (not shown) just keeps its state.
#pragma once

namespace ui {

class Control;

/// The aspect of a control that changed; the backend re-reads it.
enum class Change {
    Text,
    Check,
    Enabled,
    Visible,
    Focus,
    Items,         ///< list or combo entries added, removed or cleared
    Selection,     ///< list, combo or list view selection
    EditSelection, ///< edit selection or caret
    ScrollCaret,   ///< edit asked to scroll its caret into view
    Geometry,      ///< place or size (combo: also the drop-down height)
    Columns,       ///< list view columns or their widths
    Rows,          ///< list view rows or cell texts
    DropDown,      ///< combo list opened or closed
    Font,
    Style,
    Repaint, ///< owner-drawn content must be painted again
};

enum class WindowChange {
    Caption,
    Geometry,
    Timers,  ///< a timer was set or killed; see Window::timers()
    Repaint, ///< the window's custom-painted content must be painted again
    Ended,   ///< the modal dialog was ended: leave its loop
};

class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void windowChanged(WindowChange change) = 0;
    virtual void controlChanged(Control& control, Change change) = 0;
    /// A control was created at run time (an in-place editor over a cell).
    virtual void controlAdded(Control& control) = 0;
    /// A control is about to be destroyed; it is still valid during the call.
    virtual void controlRemoved(Control& control) = 0;
    /// Paint whatever is invalid now, before returning (Window::update).
    virtual void updateNow() = 0;
};

} // namespace ui
