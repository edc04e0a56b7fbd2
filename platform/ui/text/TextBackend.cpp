// The text backend.
#include "platform/ui/text/TextBackend.h"

#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Edit.h"
#include "platform/ui/text/ActionParser.h"
#include "platform/ui/text/StateWriter.h"

#include <algorithm>
#include <iostream>

namespace ui::text {

/// The text backend's view of an open window: what is invalid until the
/// next paint.
class TextBackend::Peer : public WindowPeer {
public:
    Peer(TextBackend& backend, Window& window) : m_backend(backend), m_window(window) {}

    Window& window() const { return m_window; }
    bool windowInvalid() const { return m_windowInvalid; }
    const std::vector<Control*>& invalidControls() const { return m_invalid; }
    // The first flag makes the window itself repaint, the second extends that to its visible
    // owner-drawn controls without listing them in m_invalid.
    void invalidateAll() {
        m_windowInvalid = true;
        m_all = true;
    }
    bool allInvalid() const { return m_all; }
    void validate() {
        m_windowInvalid = false;
        m_all = false;
        m_invalid.clear();
    }
    bool dirty() const { return m_windowInvalid || m_all || !m_invalid.empty(); }

    // Only a Repaint request leaves work for the next paint; other window changes are ignored
    // here.
    void windowChanged(WindowChange change) override {
        if (change == WindowChange::Repaint)
            m_windowInvalid = true;
    }
    // A control is entered once however often it changes between two paints, so it gets a single
    // record. Controls that are not owner-drawn may be entered too, but paintPeer filters them
    // out.
    void controlChanged(Control& control, Change change) override {
        // Every change of an owner-drawn control shows in its paint.
        if ((change == Change::Repaint || control.isOwnerDrawn()) &&
            std::find(m_invalid.begin(), m_invalid.end(), &control) == m_invalid.end())
            m_invalid.push_back(&control);
    }
    void controlAdded(Control& control) override { controlChanged(control, Change::Repaint); }
    // Drops the removed control and its descendants, found by walking up the parent links; a
    // pointer left behind would be used by the next paint. The links must still be intact when
    // this is called.
    void controlRemoved(Control& control) override {
        std::erase_if(m_invalid, [&](Control* c) {
            for (Control* p = c; p; p = p->parent())
                if (p == &control)
                    return true;
            return false;
        });
    }
    // Paints at once instead of waiting for the next idle().
    void updateNow() override { m_backend.paintPeer(*this); }

private:
    TextBackend& m_backend;
    Window& m_window;
    bool m_windowInvalid = false;
    bool m_all = false;
    std::vector<Control*> m_invalid;
};

namespace {

// Gives the number with the button's name for the closing line of a dialog. Other ids appear as a
// plain number, so 1027 gives "1027".
std::string resultName(int id) {
    switch (id) {
    case kIdOk:
        return "1 (OK)";
    case kIdCancel:
        return "2 (Cancel)";
    case kIdYes:
        return "6 (Yes)";
    case kIdNo:
        return "7 (No)";
    case kIdRetry:
        return "4 (Retry)";
    default:
        return std::to_string(id);
    }
}

std::string answerName(int id) {
    switch (id) {
    case kIdOk:
        return "OK";
    case kIdCancel:
        return "Cancel";
    case kIdYes:
        return "Yes";
    case kIdNo:
        return "No";
    case kIdRetry:
        return "Retry";
    default:
        return std::to_string(id);
    }
}

// The order here is the order in which the buttons are printed. The last return covers a value
// outside the enumeration, so a box has at least one answer.
std::vector<int> answersOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return {kIdOk};
    case MessageButtons::OkCancel:
        return {kIdOk, kIdCancel};
    case MessageButtons::YesNo:
        return {kIdYes, kIdNo};
    case MessageButtons::YesNoCancel:
        return {kIdYes, kIdNo, kIdCancel};
    case MessageButtons::RetryCancel:
        return {kIdRetry, kIdCancel};
    }
    return {kIdOk};
}

// The leading space belongs to the name, so that a box without an icon adds nothing to its header
// line.
const char* iconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return "";
    case MessageIcon::Information:
        return " (information)";
    case MessageIcon::Exclamation:
        return " (exclamation)";
    case MessageIcon::Error:
        return " (error)";
    case MessageIcon::Question:
        return " (question)";
    }
    return "";
}

// Indents every line by two spaces and ends with a line break: "a\r\nb" becomes "  a\n  b\n". The
// "\r" of a pair is skipped, and a lone one is kept.
std::string indentLines(const std::string& text) {
    std::string out = "  ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out + "\n";
}

/// In a multi-line edit the two characters "\n" of a SET line stand for a
/// line break, since a line of input cannot hold one.
std::string expandLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds test leaves a backslash at the very end of the text as it is. Other pairs,
        // such as a backslash before "t", are copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += Edit::kLineBreak;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

TextBackend::TextBackend(LineSource& input, Output output)
    : m_input(input), m_output(std::move(output)) {}

TextBackend::~TextBackend() {
    // Windows still open lose their view; they stay valid objects.
    for (auto& peer : m_peers)
        peer->window().detachPeer();
}

// Without an output function the text goes to std::cout and is flushed at once, so that it is
// visible before the backend waits for the next line.
void TextBackend::print(const std::string& text) {
    if (m_output)
        m_output(text);
    else
        std::cout << text << std::flush;
}

// Matches by address and returns null for a window that is not open in this backend; callers use
// that as the test for "still open".
TextBackend::Peer* TextBackend::peerOf(const Window& window) const {
    for (const auto& p : m_peers)
        if (&p->window() == &window)
            return p.get();
    return nullptr;
}

// The innermost modal dialog, or null when none runs. Windows opened through showWindow do not
// count.
Dialog* TextBackend::topDialog() const {
    return m_modal.empty() ? nullptr : m_modal.back();
}

// Empties only the records; open windows and their pending repaints are untouched.
void TextBackend::clearRecords() {
    m_paints.clear();
    m_messageBoxes.clear();
    m_events.clear();
}

// Paints what the peer has marked invalid and stores one record per painted window or control. The
// window comes first with control id 0, then its owner-drawn controls. A peer with nothing marked
// adds no record.
void TextBackend::paintPeer(Peer& peer) {
    if (!peer.dirty())
        return;
    Window& window = peer.window();
    auto* dialog = dynamic_cast<Dialog*>(&window);
    int dialogId = dialog ? dialog->templateId() : 0;
    bool all = peer.allInvalid();
    bool windowToo = peer.windowInvalid();
    // The marks are copied and cleared before any paint handler runs. A handler that invalidates
    // something again thus leaves a new mark for the next pass; clearing afterwards would lose it.
    std::vector<Control*> controls = peer.invalidControls();
    peer.validate();

    if (window.isCustomPainted() && (all || windowToo)) {
        RecordingPainter painter;
        window.paint(painter);
        m_paints.push_back({window.caption(), dialogId, 0, painter.take()});
    }
    if (dialog) {
        // Collecting first gives the records the order of the control tree, not the order in which
        // controls were invalidated. Hidden controls are skipped with their children, and since
        // their marks are already cleared, they need a new one to be painted after they are shown.
        std::vector<Control*> order;
        std::function<void(Control&)> collect = [&](Control& c) {
            if (!c.isVisible())
                return;
            bool wanted = all || std::find(controls.begin(), controls.end(), &c) != controls.end();
            if (c.isOwnerDrawn() && wanted)
                order.push_back(&c);
            for (auto& child : c.children())
                collect(*child);
        };
        for (Control* c : dialog->controls())
            collect(*c);
        for (Control* c : order) {
            // A fresh painter per control keeps the operations of different controls in separate
            // records.
            RecordingPainter painter;
            c->paint(painter);
            m_paints.push_back({window.caption(), dialogId, c->id(), painter.take()});
        }
        // The dialog is told only after a repaint of the whole window, not when single controls
        // were redrawn.
        if (all || windowToo)
            dialog->painted();
    }
}

void TextBackend::paintPending() {
    // Painting may open or close windows; walk a snapshot.
    std::vector<Peer*> peers;
    for (auto& p : m_peers)
        peers.push_back(p.get());
    // A peer from the snapshot may be gone by now, so its address is looked up among the live
    // peers before it is used.
    for (Peer* p : peers)
        if (std::find_if(m_peers.begin(), m_peers.end(),
                         [&](const auto& q) { return q.get() == p; }) != m_peers.end())
            paintPeer(*p);
}

// Fires each timer that exists at the start of the pass, without looking at elapsed time: one pass
// stands for one tick. A timer added by a handler under a new id waits for the next pass.
void TextBackend::fireTimers() {
    struct Due {
        Window* window;
        int id;
        std::uint64_t sequence;
    };
    std::vector<Due> due;
    for (auto& p : m_peers)
        for (const Timer& t : p->window().timers())
            due.push_back({&p->window(), t.id, t.sequence});
    // Sorting by sequence interleaves the timers of different windows. If one window has the
    // sequences 2 and 5 and another has 3, they fire as 2, 3, 5.
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.sequence < b.sequence; });
    for (const Due& d : due) {
        // A handler may have closed the window or killed the timer.
        if (!peerOf(*d.window))
            continue;
        // The list is fetched again for each timer, because the handler before it may have changed
        // it.
        const auto& timers = d.window->timers();
        if (std::none_of(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.id == d.id; }))
            continue;
        d.window->fireTimer(d.id);
    }
}

// Timers run before painting, so what their handlers change is painted in the same pass, before
// the next line is read.
void TextBackend::idle() {
    fireTimers();
    paintPending();
}

// The echo makes a transcript show each input line ahead of the output it causes. The end of input
// is passed on without an echo.
std::optional<std::string> TextBackend::nextLine() {
    std::optional<std::string> line = m_input.readLine();
    if (line && m_echo == Echo::On)
        print("> " + *line + "\n");
    return line;
}

// True means the line was meant for a dialog and has been dealt with; false leaves it to the
// caller.
bool TextBackend::handleLineWithoutDialog(std::string_view line) {
    if (!isDialogLine(line))
        return false;
    print("no dialog is open\n");
    return true;
}

// Runs the dialog until it ends and returns its result. Each round does the idle work, reads one
// line and performs it as an action. A handler may open another dialog or box from inside
// perform() or idle(), which then runs its own loop on the same input before this one goes on.
int TextBackend::runModal(Dialog& dialog, Window* owner) {
    auto owned = std::make_unique<Peer>(*this, dialog);
    // The reference stays valid when m_peers grows or shrinks, because the vector moves only the
    // owning pointers, not the peer.
    Peer& peer = *owned;
    m_peers.push_back(std::move(owned));
    m_modal.push_back(&dialog);
    m_events.push_back("dialog " + std::to_string(dialog.templateId()) + " opened");

    dialog.beginModal(&peer, owner);
    // The dialog may already end while it is being opened; then it is neither painted nor listed,
    // and the loop is skipped.
    if (!dialog.isEnded()) {
        peer.invalidateAll();
        paintPeer(peer);
        print(describeDialog(dialog));
    }
    while (!dialog.isEnded()) {
        idle();
        // A timer or paint handler may have ended the dialog. Reading on would take a line that
        // belongs to whatever comes next.
        if (dialog.isEnded())
            break;
        std::optional<std::string> line = nextLine();
        if (!line) {
            print("end of input: dialog " + std::to_string(dialog.templateId()) + " cancelled\n");
            // The dialog gets the chance to cancel in its own way first. If it stays open, it is
            // ended by force, since no further line could ever close it.
            dialog.onCancel();
            if (!dialog.isEnded())
                dialog.endDialog(kIdCancel);
            break;
        }
        if (!isDialogLine(*line)) {
            print("a dialog is open; line ignored: " + *line + "\n");
            continue;
        }
        ParsedAction parsed = parseDialogAction(*line);
        if (!parsed.action) {
            print("DLG: " + parsed.error + "\n");
            continue;
        }
        Action action = std::move(*parsed.action);
        // Show only prints the listing again, so it is handled here and does not reach the dialog.
        if (action.kind == ActionKind::Show) {
            print(describeDialog(dialog));
            continue;
        }
        // Only a multi-line edit gets real line breaks; for other controls the backslash and the
        // "n" remain two characters.
        if (action.kind == ActionKind::SetText)
            if (auto* edit = dialog.find<Edit>(action.id); edit && edit->isMultiLine())
                action.text = expandLineBreaks(action.text);
        ActionResult result = dialog.perform(action);
        if (!result.done)
            print("DLG: " + result.message + "\n");
    }
    print("[dialog " + std::to_string(dialog.templateId()) + " closed with " +
          resultName(dialog.result()) + "]\n");
    // The event keeps the bare number, "closed with 1", where the printed line says "1 (OK)".
    m_events.push_back("dialog " + std::to_string(dialog.templateId()) + " closed with " +
                       std::to_string(dialog.result()));
    // The dialog finishes while its peer still exists. pop_back relies on nested dialogs having
    // returned before this one, whereas the peer is searched for by address because other windows
    // may have been added after it.
    dialog.finishModal();
    m_modal.pop_back();
    std::erase_if(m_peers, [&](const auto& p) { return p.get() == &peer; });
    return dialog.result();
}

// Does nothing for a window that is already open, so a repeated call neither prints nor records a
// second opening.
bool TextBackend::showWindow(Window& window, Window* owner) {
    if (peerOf(window))
        return true;
    auto owned = std::make_unique<Peer>(*this, window);
    Peer& peer = *owned;
    m_peers.push_back(std::move(owned));
    window.attachPeer(&peer, owner);
    Size size = window.clientSize();
    print("[window " + quote(window.caption()) + " opened, " + std::to_string(size.width) + " x " +
          std::to_string(size.height) + "]\n");
    m_events.push_back("window " + window.caption() + " opened");
    // The first paint happens here and not in the next idle(), so its record exists when the call
    // returns.
    peer.invalidateAll();
    paintPeer(peer);
    return true;
}

void TextBackend::destroyWindow(Window& window) {
    // A window without a peer was not opened here or is already closed; it is ignored without
    // output.
    Peer* peer = peerOf(window);
    if (!peer)
        return;
    if (std::find(m_modal.begin(), m_modal.end(), &window) != m_modal.end()) {
        // A modal dialog closes through endDialog; destroying its object
        // while its loop runs would leave the loop with a dead dialog.
        logError("a modal dialog was destroyed while it ran");
    }
    print("[window " + quote(window.caption()) + " closed]\n");
    m_events.push_back("window " + window.caption() + " closed");
    // The window gives up its view before the erase below deletes the peer it points to.
    window.detachPeer();
    std::erase_if(m_peers, [&](const auto& p) { return p.get() == peer; });
}

// Prints the box, then reads lines until one names a button the box has. Lines that do not fit are
// reported and skipped. Timers and paints of the open windows go on in the meantime.
int TextBackend::messageBox(Window*, const MessageBoxRequest& request) {
    std::vector<int> answers = answersOf(request.buttons);
    std::string names;
    for (int a : answers)
        names += (names.empty() ? "" : " ") + answerName(a);
    std::string shown = "[message box " + quote(request.caption) + " " + names +
                        iconName(request.icon) + "]\n" + indentLines(request.text);
    print(shown);
    // A counter and not a flag, because a timer handler run by idle() may open another box inside
    // this one.
    ++m_boxDepth;
    // Zero means "not answered yet", so no button may have the id 0.
    int answer = 0;
    while (answer == 0) {
        idle();
        std::optional<std::string> line = nextLine();
        if (!line) {
            // At the end of input the most cautious button present is taken: Cancel, else No, else
            // OK. A Yes/No box thus answers No.
            bool hasCancel = std::find(answers.begin(), answers.end(), kIdCancel) != answers.end();
            bool hasNo = std::find(answers.begin(), answers.end(), kIdNo) != answers.end();
            answer = hasCancel ? kIdCancel : hasNo ? kIdNo : kIdOk;
            print("end of input: message box answered " + answerName(answer) + "\n");
            break;
        }
        if (!isDialogLine(*line)) {
            print("a message box is open; line ignored: " + *line + "\n");
            continue;
        }
        ParsedAction parsed = parseDialogAction(*line);
        if (!parsed.action) {
            print("DLG: " + parsed.error + "\n");
            continue;
        }
        if (parsed.action->kind == ActionKind::Show) {
            print(shown);
            continue;
        }
        if (parsed.action->kind != ActionKind::Answer) {
            print("DLG: a message box is open; answer it with " + names + "\n");
            continue;
        }
        int wanted = parsed.action->answer;
        // Escape on a box whose only button is OK answers OK.
        if (wanted == kIdCancel && request.buttons == MessageButtons::Ok)
            wanted = kIdOk;
        if (std::find(answers.begin(), answers.end(), wanted) == answers.end()) {
            print("DLG: the message box has no " + answerName(wanted) + " button\n");
            continue;
        }
        answer = wanted;
    }
    --m_boxDepth;
    // Recorded only once answered, so a box opened and closed while this one waited stands before
    // it in the list.
    m_messageBoxes.push_back({request, answer});
    return answer;
}

// Works like messageBox, but ends only on a path that resolveFileChoice accepts, on a Cancel
// answer or at the end of input. The optional lines below the title appear only for what the
// request sets.
FileDialogResult TextBackend::openFile(Window*, const FileDialogRequest& request) {
    std::string filters;
    for (const FileFilter& f : request.filters)
        filters += (filters.empty() ? "" : ", ") + f.name + " (" + f.pattern + ")";
    std::string shown = "[file dialog " + quote(request.title) + "]\n";
    if (!filters.empty())
        shown += "  files: " + filters + "\n";
    if (!request.defaultExtension.empty())
        shown += "  default extension: " + request.defaultExtension + "\n";
    if (request.flags.has(FileDialogFlag::FileMustExist))
        shown += "  the file must exist\n";
    print(shown);
    m_events.push_back("file dialog " + request.title);
    ++m_boxDepth;
    FileDialogResult result;
    while (true) {
        idle();
        std::optional<std::string> line = nextLine();
        if (!line) {
            print("end of input: file dialog cancelled\n");
            result.outcome = FileDialogOutcome::Cancel;
            break;
        }
        if (!isDialogLine(*line)) {
            print("a file dialog is open; line ignored: " + *line + "\n");
            continue;
        }
        ParsedAction parsed = parseDialogAction(*line);
        if (!parsed.action) {
            print("DLG: " + parsed.error + "\n");
            continue;
        }
        const Action& a = *parsed.action;
        if (a.kind == ActionKind::Show) {
            print(shown);
            continue;
        }
        if (a.kind == ActionKind::Answer && a.answer == kIdCancel) {
            result.outcome = FileDialogOutcome::Cancel;
            break;
        }
        if (a.kind != ActionKind::File) {
            print("DLG: a file dialog is open; answer it with FILE <path> or CANCEL\n");
            continue;
        }
        std::string refusal;
        std::string path = resolveFileChoice(request, a.text, refusal);
        // An empty path means that the choice was refused, with the reason in refusal; the dialog
        // stays open for another try.
        if (path.empty()) {
            print("DLG: " + refusal + "\n");
            continue;
        }
        result = {FileDialogOutcome::Ok, path};
        break;
    }
    --m_boxDepth;
    m_events.push_back(result.outcome == FileDialogOutcome::Ok ? "file chosen " + result.path
                                                               : "file dialog cancelled");
    return result;
}

// Starts no viewer: the call is printed and recorded, and reported as shown.
HelpResult TextBackend::showHelp(Window*, const std::filesystem::path& file, HelpCommand) {
    print("[help " + file.string() + " (contents)]\n");
    m_events.push_back("help " + file.string() + " (contents)");
    return HelpResult::Shown;
}

// Only recorded, not printed, so the cursor leaves no trace in the transcript.
void TextBackend::setWaitCursor(bool shown) {
    m_events.push_back(shown ? "wait cursor on" : "wait cursor off");
}

// Null when the current backend is of another type or when there is none, so callers must test the
// result.
TextBackend* installedTextBackend() {
    return dynamic_cast<TextBackend*>(backend());
}

} // namespace ui::text
