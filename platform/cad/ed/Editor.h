// The editor: the current drawing, the command loop, the command line's
// output, the input sources, the system variables, and the notifications
// that the editor reactors and loaded applications receive. One editor is
// active per process (the one the ads_... functions work on).
#pragma once

#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/InputReader.h"
#include "platform/cad/ed/InputRequest.h"
#include "platform/cad/ed/SysVars.h"

#include <cstdarg>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AcDbDatabase;
class AcEditor;

namespace cad::lisp {
class Interpreter;
}

namespace cad::ed {

class DynamicLinker;
class FileSearch;
class LispBridge;
class Prompts;
class Selection;
class Ucs;

/// The bits of CMDACTIVE.
enum class Activity : int {
    Command = 1,
    Transparent = 2,
    Script = 4,
    Dialog = 8,
    Lisp = 32,
};

/// How a command ended, as the editor reactors hear it.
enum class CommandOutcome {
    Ended,
    /// A prompt was cancelled (or the command said so): commandCancelled.
    Cancelled,
    /// The command failed (an error escaped it, or it said so):
    /// commandFailed.
    Failed,
};

/// Whether the command loop ended at the end of the input or by QUIT.
enum class RunOutcome { EndOfInput, Quit };

class Editor {
public:
    /// Builds the editor with an unnamed new drawing current, registers
    /// "AcEditor" and the command stack in the system registry and makes
    /// this editor the active one. Output goes to standard output until
    /// setOutput says otherwise.
    Editor();
    /// Closes the drawing as QUIT does (kUnloadDwgMsg to the applications,
    /// beginClose to the reactors), then unloads every application.
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    /// The active editor; asserts that there is one.
    static Editor& current();
    /// The active editor, or null.
    static Editor* active();

    // --- Output -------------------------------------------------------------

    /// Where the command line's text goes.
    void setOutput(std::function<void(std::string_view)> sink);
    /// Writes to the command line (messages begin with "\n").
    void write(std::string_view text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* format, std::va_list args);
    /// Writes an answer read from a script or piped input after its prompt,
    /// as the terminal would show it; the next output starts a new line
    /// (the answer ended with Enter) unless it starts with one itself.
    void echo(std::string_view answer);
    /// The next answer from the input. An answer the user typed at a
    /// terminal has ended its line there already (the terminal echoed the
    /// Enter), so the next output's leading line break is dropped.
    Answer readInput(AnswerEnd end);
    /// Ends the last line of output with a line break if it has none.
    void finishLine();

    // --- Input --------------------------------------------------------------

    InputReader& input() { return m_input; }
    /// The prompts and input functions (ads_get..., entity selection).
    Prompts& prompts() { return *m_prompts; }
    Selection& selection() { return *m_selection; }
    Ucs& ucs() { return *m_ucs; }
    FileSearch& fileSearch() { return *m_fileSearch; }
    DynamicLinker& linker() { return *m_linker; }
    lisp::Interpreter& lisp();
    SysVars& sysvars() { return m_sysvars; }
    CommandStack& commands() { return CommandStack::instance(); }
    /// The editor reactor registry ("AcEditor").
    AcEditor& reactors();

    /// Who hears what the editor asks for now (the drawing window); null for
    /// none, the default: the command line alone answers.
    void setRequestObserver(InputRequestObserver* observer);
    InputRequestObserver* requestObserver() const { return m_requestObserver; }
    /// The innermost request waiting for an answer; null while none is.
    const InputRequest* currentRequest() const {
        return m_requests.empty() ? nullptr : &m_requests.back();
    }
    /// Marks a request as waiting for as long as it lives; requests nest (a
    /// second point inside a distance, a transparent command's prompts).
    class RequestScope {
    public:
        RequestScope(Editor& editor, InputRequest request);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;

    private:
        Editor& m_editor;
    };

    // --- The drawing --------------------------------------------------------

    /// The current drawing; never null once the editor is built.
    AcDbDatabase* database() const { return m_database.get(); }
    /// The drawing's file ("" while unnamed).
    const std::filesystem::path& drawingPath() const { return m_drawingPath; }
    /// The folder of the drawing's file, absolute; empty while it has none.
    std::filesystem::path drawingFolder() const;
    /// Makes db the current drawing (the editor owns it from then on), named
    /// by path ("" for an unnamed drawing). In this order: kUnloadDwgMsg to
    /// every loaded application, beginClose to the editor reactors, the old
    /// drawing is destroyed, the new one becomes the working database,
    /// kLoadDwgMsg to every application. The caller (OPEN, NEW) sends
    /// beginDwgOpen/endDwgOpen around it.
    void replaceDrawing(std::unique_ptr<AcDbDatabase> db, std::filesystem::path path);
    /// What the editor's destruction does with the drawing current then.
    enum class DrawingAtExit {
        /// Deleted, object by object: an editor that a test or a tool makes
        /// and ends while the process goes on.
        kDeleted,
        /// Closed as usual (the applications and reactors hear it) but not
        /// deleted: the process ends right after and the system takes the
        /// memory back in one piece, where deleting a large drawing's
        /// objects one by one takes a good part of a second. The database
        /// stays listed among the live ones, so leak checkers see it held.
        kLeftToTheProcessEnd,
    };
    void setDrawingAtExit(DrawingAtExit mode) { m_drawingAtExit = mode; }
    /// Renames the current drawing (SAVEAS); DWGNAME and DWGPREFIX follow.
    void setDrawingPath(std::filesystem::path path);
    /// Whether the drawing changed since it was opened or saved (DBMOD);
    /// the editor counts the changes its database reactor hears.
    bool isModified() const { return m_modifications != 0; }
    /// After a save or an open.
    void clearModified() { m_modifications = 0; }

    // --- The command loop ---------------------------------------------------

    /// Reads and runs commands until the input ends or QUIT; AutoLISP typed
    /// at the "Command: " prompt is evaluated there. Queued AutoLISP
    /// expressions run whenever the loop is idle (before each prompt).
    RunOutcome run();
    /// Runs one command by name, as if typed at the prompt: a registered
    /// command, a "C:" function, or a system variable's name. Unknown names
    /// print "Unknown command" and return false.
    bool runCommand(std::string_view name);
    /// Makes the loop end after the current command (QUIT).
    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    /// CMDNAMES: the active commands' global names joined by "'" (a
    /// transparent command after the one it interrupts), "" when idle.
    std::string commandNames() const;
    /// CMDACTIVE.
    int commandActive() const;
    bool isCommandActive() const { return !m_commandStack.empty(); }
    /// A command marks how it ends; the strongest mark wins (Failed over
    /// Cancelled over Ended). A prompt that returns RTCAN marks Cancelled.
    void markCommand(CommandOutcome outcome);
    /// For a dialog backend: CMDACTIVE bit 8 while a dialog is up.
    void setDialogActive(bool active) { m_dialogDepth += active ? 1 : -1; }
    bool isDialogActive() const { return m_dialogDepth > 0; }

    /// Long work that the user may stop (a plot): while one lives, the
    /// terminal's interrupt key (Ctrl+C) stops the work instead of ending the
    /// host. Scopes nest; the previous handling comes back at the end.
    class InterruptibleWork {
    public:
        InterruptibleWork();
        ~InterruptibleWork();
        InterruptibleWork(const InterruptibleWork&) = delete;
        InterruptibleWork& operator=(const InterruptibleWork&) = delete;
    };
    /// Whether the user asked to stop the work under way: Ctrl+C arrived
    /// during an InterruptibleWork, or the next answer waiting in the input
    /// (typed ahead, the script's next line) is "^C", which is then taken.
    /// Never waits for input.
    bool interruptRequested();
    /// Another way the user stops long work (Escape in a window): asked by
    /// interruptRequested, and once when interruptible work starts so that
    /// an earlier press does not count.
    void setInterruptSource(std::function<bool()> source) { m_interruptSource = std::move(source); }

    /// Evaluates AutoLISP as typed at the command line (lispWillStart and
    /// lispEnded go out); the value is echoed unless quiet.
    void evaluateLisp(std::string_view expression);

    /// How each command's undo group is opened and closed on the current
    /// drawing. By default they open and close a group of the drawing's
    /// UndoManager (none when the drawing has no undo engine).
    struct UndoHooks {
        std::function<void(AcDbDatabase&, const std::string& commandName)> begin;
        std::function<void(AcDbDatabase&)> end;
    };
    void setUndoHooks(UndoHooks hooks) { m_undoHooks = std::move(hooks); }

    /// What a "DLG ..." line read outside a dialog does; by default it is
    /// reported ("no dialog is open") and skipped. The text backend's
    /// handleLineWithoutDialog goes here.
    void setDialogLineHandler(std::function<void(std::string_view line)> handler) {
        m_dialogLineHandler = std::move(handler);
    }
    void handleDialogLine(std::string_view line);

    /// The variable whose name was typed as a command, for SETVAR to take
    /// instead of asking; empty otherwise. Taking it clears it.
    std::string takeTypedVariable() { return std::exchange(m_typedVariable, {}); }

    /// The last command started at the "Command: " prompt, as it was
    /// given there ("" before the first): what a window repeats.
    const std::string& lastCommand() const { return m_lastCommand; }

    /// The number of commands run since the editor started.
    std::size_t commandCount() const { return m_commandCount; }

private:
    struct ActiveCommand {
        std::string name;
        bool transparent = false;
        CommandOutcome outcome = CommandOutcome::Ended;
    };
    friend class Prompts;
    friend class LispBridge;
    class DatabaseWatcher;
    class CloneForwarder;

    void defineSysVars();
    void runRegistered(const Command& command);
    void runLispCommand(std::string_view name);
    void runSysVarCommand(const std::string& name);
    void attachDatabase();
    void detachDatabase();
    void idle();

    std::function<void(std::string_view)> m_output;
    std::function<void(std::string_view)> m_dialogLineHandler;
    UndoHooks m_undoHooks;
    std::string m_typedVariable;
    std::string m_lastCommand;
    bool m_atLineStart = true;
    bool m_echoPending = false;
    bool m_userEndedLine = false;
    InputReader m_input;
    SysVars m_sysvars;
    std::unique_ptr<AcDbDatabase> m_database;
    DrawingAtExit m_drawingAtExit = DrawingAtExit::kDeleted;
    std::filesystem::path m_drawingPath;
    long m_modifications = 0;
    std::vector<ActiveCommand> m_commandStack;
    int m_dialogDepth = 0;
    bool m_quit = false;
    std::function<bool()> m_interruptSource;
    InputRequestObserver* m_requestObserver = nullptr;
    std::vector<InputRequest> m_requests;
    std::size_t m_commandCount = 0;
    std::unique_ptr<DatabaseWatcher> m_watcher;
    std::unique_ptr<CloneForwarder> m_cloneForwarder;
    std::unique_ptr<Ucs> m_ucs;
    std::unique_ptr<FileSearch> m_fileSearch;
    std::unique_ptr<Selection> m_selection;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<LispBridge> m_lispBridge;
    std::unique_ptr<DynamicLinker> m_linker;
    Editor* m_previousActive = nullptr;
};

} // namespace cad::ed
