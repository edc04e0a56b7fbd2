// The interface a backend implements to show the model: modal dialogs,
// modeless windows, message boxes, the file dialog, help and the wait cursor,
// plus the metrics controls are laid out with. One backend is installed per
// process; see README.md for how a backend plugs in.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Font.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace ui {

class Dialog;
class Window;

enum class SystemMetric {
    VScrollWidth,      ///< width of a vertical scroll bar
    HScrollHeight,     ///< height of a horizontal scroll bar
    HScrollThumbWidth, ///< width of the thumb of a horizontal scroll bar
    EdgeWidth,         ///< a 3-D edge, horizontally
    EdgeHeight,
    BorderWidth, ///< a one-pixel border
    BorderHeight,
    DialogFrameWidth, ///< the frame of a dialog-framed window
    DialogFrameHeight,
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;

    /// Metrics of a font. The default is the fixed model of fixedFontMetrics.
    virtual FontMetrics fontMetrics(const Font& font);
    /// Width of one line of text. The default counts characters times the
    /// fixed model's average width.
    virtual int textWidth(const Font& font, std::string_view text);
    /// The default gives the classic values: scroll bars and thumbs 16,
    /// edges 2, borders 1, dialog frames 3.
    virtual int systemMetric(SystemMetric metric);
    /// The default gives the classic grey theme.
    virtual Color systemColor(SystemColor color);

    /// Runs a modal dialog: calls dialog.beginModal(peer, owner), shows the
    /// dialog unless it already ended, processes input (delivering user
    /// actions through dialog.perform, firing timers through fireTimer,
    /// painting owner-drawn controls through Control::paint and calling
    /// dialog.painted() on each paint) until dialog.isEnded(), then calls
    /// dialog.finishModal() and returns dialog.result().
    virtual int runModal(Dialog& dialog, Window* owner) = 0;
    /// Shows a modeless window (attachPeer), paints it, and returns at once.
    virtual bool showWindow(Window& window, Window* owner) = 0;
    /// Closes a modeless window (detachPeer).
    virtual void destroyWindow(Window& window) = 0;

    /// Shows a message box and returns the chosen button's id.
    virtual int messageBox(Window* owner, const MessageBoxRequest& request) = 0;
    /// Asks for a file; every name chosen goes through resolveFileChoice,
    /// and a refused one is reported and asked for again.
    virtual FileDialogResult openFile(Window* owner, const FileDialogRequest& request) = 0;
    /// Shows an existing help file.
    virtual HelpResult showHelp(Window* owner, const std::filesystem::path& file,
                                HelpCommand command) = 0;
    /// The wait cursor goes on (first WaitCursor) or off (last one gone).
    virtual void setWaitCursor(bool shown) = 0;
};

/// The installed backend, or null.
Backend* backend();
/// Installs a backend (null: none) and returns the previous one.
std::unique_ptr<Backend> setBackend(std::unique_ptr<Backend> backend);

/// Installs a backend for a scope and puts the previous one back after.
class [[nodiscard]] ScopedBackend {
public:
    explicit ScopedBackend(std::unique_ptr<Backend> backend)
        : m_previous(setBackend(std::move(backend))) {}
    ~ScopedBackend() { setBackend(std::move(m_previous)); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    std::unique_ptr<Backend> m_previous;
};

/// Through the installed backend, or the defaults without one.
FontMetrics fontMetrics(const Font& font);
int textWidth(const Font& font, std::string_view text);
int systemMetric(SystemMetric metric);
Color systemColor(SystemColor color);

/// The fixed metric model for a display at 96 dpi: line height
/// round(points * 96 / 72 * 1.22), average width round(height * 6 / 13),
/// ascent 4/5 of the height. 8 points give 13 and 6 pixels, so a dialog
/// unit of an 8-point dialog is 1.5 by 1.625 pixels.
FontMetrics fixedFontMetrics(const Font& font);
/// Width of one line in the fixed model: characters times the average width.
int fixedTextWidth(const Font& font, std::string_view text);

} // namespace ui
