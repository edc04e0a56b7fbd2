// The backend that runs without a display. It prints what a dialog shows
// and takes the user's actions as "DLG ..." lines (ActionParser.h) from a
// line source; every action runs the handlers a real click or key would.
//
// The modal loop, for a dialog, message box or file dialog:
//   1. fire the timers of every open window, one-shot and repeating alike,
//      once each, in the order they were set (intervals are not waited for);
//   2. paint what was invalidated (owner-drawn controls, custom-painted
//      windows) into recording painters;
//   3. read the next line and act on it.
// A dialog paints once when it opens (after onInitDialog, then onPaint)
// and then prints its state. At the end of input a dialog gets its Cancel
// handling (and is ended with Cancel if that does not end it), a message
// box is answered with its Cancel button (else No, else OK), a file dialog
// is cancelled; each says so.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/RecordingPainter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Dialog;
class Window;
} // namespace ui

namespace ui::text {

/// What was painted in one paint of a window or an owner-drawn control.
struct PaintRecord {
    std::string window; ///< the window's caption
    int dialogId = 0;   ///< template id of a dialog; 0 for other windows
    int controlId = 0;  ///< the control painted; 0 for the window's own client area
    std::vector<PaintOp> ops;
};

struct MessageBoxRecord {
    MessageBoxRequest request;
    int answer = 0;
};

enum class Echo { Off, On };

class TextBackend : public Backend {
public:
    using Output = std::function<void(std::string_view text)>;

    /// Reads actions from `input` (which must outlive the backend) and
    /// writes what it shows to `output` (whole lines, each ending in "\n";
    /// standard output when empty).
    explicit TextBackend(LineSource& input, Output output = {});
    ~TextBackend() override;

    std::string_view name() const override { return "text"; }
    int runModal(Dialog& dialog, Window* owner) override;
    bool showWindow(Window& window, Window* owner) override;
    void destroyWindow(Window& window) override;
    int messageBox(Window* owner, const MessageBoxRequest& request) override;
    FileDialogResult openFile(Window* owner, const FileDialogRequest& request) override;
    HelpResult showHelp(Window* owner, const std::filesystem::path& file,
                        HelpCommand command) override;
    void setWaitCursor(bool shown) override;

    /// For the host: a line it read while no dialog is open. A DLG line is
    /// reported ("no dialog is open") and true returned, so the caller skips
    /// it; any other line returns false.
    bool handleLineWithoutDialog(std::string_view line);
    /// For the host, before it reads a command: fires the timers of open
    /// modeless windows and paints what they invalidated.
    void idle();
    /// With Echo::On every line read while a dialog is up is printed first,
    /// prefixed by "> ".
    void setEcho(Echo echo) { m_echo = echo; }

    // Automation.
    /// The innermost open modal dialog, or null.
    Dialog* topDialog() const;
    /// Whether a message box or file dialog is the innermost modal thing.
    bool boxIsOpen() const { return m_boxDepth > 0; }
    const std::vector<PaintRecord>& paints() const { return m_paints; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return m_messageBoxes; }
    /// Help shown, file dialogs, wait cursor changes, windows opened and
    /// closed, in order: "help /path (contents)", "wait cursor on", ...
    const std::vector<std::string>& events() const { return m_events; }
    void clearRecords();

private:
    class Peer;
    void print(const std::string& text);
    void paintPending();
    void paintPeer(Peer& peer);
    void fireTimers();
    std::optional<std::string> nextLine();
    Peer* peerOf(const Window& window) const;

    LineSource& m_input;
    Output m_output;
    Echo m_echo = Echo::Off;
    std::vector<std::unique_ptr<Peer>> m_peers; ///< every open window, in opening order
    std::vector<Dialog*> m_modal;
    int m_boxDepth = 0;
    std::vector<PaintRecord> m_paints;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::vector<std::string> m_events;
};

/// The installed backend when it is a text backend, else null: how a host
/// reaches handleLineWithoutDialog and idle.
TextBackend* installedTextBackend();

} // namespace ui::text
