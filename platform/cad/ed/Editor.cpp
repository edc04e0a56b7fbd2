// The editor and its command loop.
//
// Order of the notifications around one command typed at "Command: "
// (docs/host.md lists what the built-in commands add inside):
//   1. CMDNAMES and CMDACTIVE take the command (so reactors read it),
//   2. commandWillStart(global name) to every editor reactor,
//   3. the command's undo group opens,
//   4. the handler runs (database reactors hear its changes as they close),
//   5. the undo group closes,
//   6. commandEnded, commandCancelled or commandFailed,
//   7. CMDNAMES and CMDACTIVE drop the command,
//   8. back at the prompt, queued AutoLISP expressions run (lispWillStart,
//      lispEnded for each).
// A transparent command ('NAME at a prompt) nests the same sequence inside
// the command it interrupts; CMDNAMES then reads "OUTER'INNER".
#include "platform/cad/ed/Editor.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/AcRxDynamicLinker.h"
#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/LispBridge.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/rx/AcRxDictionary.h"
#include "platform/win/UserFolders.h"

#include <cassert>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

namespace cad::ed {

namespace {
// The editor made last. The constructor saves the previous one and the destructor puts it back, so
// nested editors must be destroyed in reverse order.
Editor* g_active = nullptr;
} // namespace

// Hears the current drawing: counts changes for DBMOD and keeps the
// selection index current.
class Editor::DatabaseWatcher : public AcDbDatabaseReactor {
public:
    // Each callback counts one modification and, for objects, tells the selection. It needs
    // m_selection to exist, so the watcher is attached only at the end of the editor's
    // constructor.
    explicit DatabaseWatcher(Editor& editor) : m_editor(editor) {}
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        ++m_editor.m_modifications;
        m_editor.m_selection->entityChanged(*obj);
    }
    void objectUnAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        ++m_editor.m_modifications;
        // An object whose appending is undone is reported like an erased one; objectReAppended
        // later brings it back as a changed one.
        m_editor.m_selection->entityErased(*obj, true);
    }
    void objectReAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        ++m_editor.m_modifications;
        m_editor.m_selection->entityChanged(*obj);
    }
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override {
        ++m_editor.m_modifications;
        m_editor.m_selection->entityChanged(*obj);
    }
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, Adesk::Boolean erased) override {
        ++m_editor.m_modifications;
        // The flag is passed on because this call also comes when an erased object is restored,
        // with erased false.
        m_editor.m_selection->entityErased(*obj, erased);
    }
    void headerSysVarChanged(const AcDbDatabase*, const char*, Adesk::Boolean ok) override {
        // A header variable that could not be set has not changed the drawing, so it does not
        // count.
        if (ok)
            ++m_editor.m_modifications;
    }

private:
    Editor& m_editor;
};

// Turns the clone engine's stages into editor-reactor calls.
class Editor::CloneForwarder : public CloneObserver {
public:
    explicit CloneForwarder(Editor& editor) : m_editor(editor) {}
    void beginDeepClone(AcDbDatabase* to, AcDbIdMapping& map) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginDeepClone(to, map); });
    }
    void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus* status) override {
        // The first reactor that sets an error stops the translation for the rest: the loop still
        // visits them, but they are not called, so the error is not overwritten.
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) {
            if (*status == Acad::eOk)
                r->beginDeepCloneXlation(map, status);
        });
    }
    void abortDeepClone(AcDbIdMapping& map) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortDeepClone(map); });
    }
    void endDeepClone(AcDbIdMapping& map) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->endDeepClone(map); });
    }
    void beginWblock(AcDbDatabase* to, AcDbDatabase* from) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginWblock(to, from); });
    }
    void endWblock(AcDbDatabase* to) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->endWblock(to); });
    }
    void beginInsert(AcDbDatabase* to, const char* name, AcDbDatabase* from) override {
        m_editor.reactors().forEachReactor(
            [&](AcEditorReactor* r) { r->beginInsert(to, name, from); });
    }
    void beginInsert(AcDbDatabase* to, const AcGeMatrix3d& xform, AcDbDatabase* from) override {
        m_editor.reactors().forEachReactor(
            [&](AcEditorReactor* r) { r->beginInsert(to, xform, from); });
    }
    void endInsert(AcDbDatabase* to) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->endInsert(to); });
    }
    void abortInsert(AcDbDatabase* to) override {
        m_editor.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortInsert(to); });
    }

private:
    Editor& m_editor;
};

Editor::Editor()
    : m_output([](std::string_view text) { std::cout << text << std::flush; }),
      m_database(std::make_unique<AcDbDatabase>(true)) {
    m_previousActive = g_active;
    // From here Editor::active answers this editor although its parts are not built yet; code that
    // may run this early has to allow for null members.
    g_active = this;
    // This call and the next two are made for their side effect: the first use puts the command
    // stack, the editor and the linker in place before any application can ask for them.
    CommandStack::instance();
    reactors();
    acrxDynamicLinkerPtr();
    m_watcher = std::make_unique<DatabaseWatcher>(*this);
    m_cloneForwarder = std::make_unique<CloneForwarder>(*this);
    addCloneObserver(m_cloneForwarder.get());
    m_ucs = std::make_unique<Ucs>();
    m_fileSearch = std::make_unique<FileSearch>();
    m_selection = std::make_unique<Selection>(*this);
    m_prompts = std::make_unique<Prompts>(*this);
    m_lispBridge = std::make_unique<LispBridge>(*this);
    m_linker = std::make_unique<DynamicLinker>(*this);
    defineSysVars();
    // One undo group per command, on the drawing's own undo engine.
    m_undoHooks.begin = [](AcDbDatabase& db, const std::string& name) {
        // A drawing without an undo manager simply runs its commands ungrouped.
        if (UndoManager* undo = UndoManager::of(&db))
            undo->beginGroup(name.c_str());
    };
    m_undoHooks.end = [](AcDbDatabase& db) {
        if (UndoManager* undo = UndoManager::of(&db))
            (void)undo->endGroup();
    };
    // Comes last because it uses the watcher, the selection and the file search made above.
    attachDatabase();
}

Editor::~Editor() {
    // The drawing goes as at QUIT: the applications hear kUnloadDwgMsg and
    // the reactors beginClose; then the applications are unloaded (their
    // kUnloadAppMsg may still use the drawing and the interpreter).
    m_linker->sendDrawingMessage(AppMessage::UnloadDwg);
    reactors().forEachReactor([](AcEditorReactor* r) { r->beginClose(); });
    // Destroying the linker unloads the modules, which writes messages and removes reactors
    // through this editor, so the other parts must still stand.
    m_linker.reset();
    detachDatabase();
    removeCloneObserver(m_cloneForwarder.get());
    m_lispBridge.reset();
    // The working database is cleared only if it is still this editor's; another editor's drawing
    // stays current.
    if (acdbHostApplicationServices()->workingDatabase() == m_database.get())
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    if (m_drawingAtExit == DrawingAtExit::kLeftToTheProcessEnd)
        (void)m_database.release(); // still reachable: the live databases list it
    else
        m_database.reset();
    if (g_active == this)
        g_active = m_previousActive;
}

Editor& Editor::current() {
    assert(g_active && "no active editor");
    return *g_active;
}

Editor* Editor::active() {
    return g_active;
}

lisp::Interpreter& Editor::lisp() {
    return m_lispBridge->interpreter();
}

AcEditor& Editor::reactors() {
    return *acedEditorPtr();
}

// --- Output --------------------------------------------------------------------

void Editor::setOutput(std::function<void(std::string_view)> sink) {
    // An empty sink becomes a function that does nothing, so write can call m_output without a
    // check.
    m_output = sink ? std::move(sink) : [](std::string_view) {};
}

// Keeps line breaks right between typed input, echoed answers and messages that mostly begin with
// a newline. Two flags carry the state from the last input: m_echoPending says an echoed answer
// still lacks its line end, m_userEndedLine says the user's own Enter has already moved to a new
// line.
void Editor::write(std::string_view text) {
    if (text.empty())
        return;
    if (m_echoPending) {
        m_echoPending = false;
        // Text that starts with a newline ends the echoed line itself; adding another would leave
        // a blank line.
        if (text.front() != '\n')
            m_output("\n");
    }
    if (m_userEndedLine) {
        m_userEndedLine = false;
        // Exactly one newline is swallowed: after a command typed at the terminal, "\nCommand: "
        // prints as "Command: ", while "\n\nText" still keeps one.
        if (text.front() == '\n') {
            text.remove_prefix(1);
            if (text.empty())
                return;
        }
    }
    m_output(text);
    m_atLineStart = text.back() == '\n';
}

void Editor::printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void Editor::vprintf(const char* format, std::va_list args) {
    // The first formatting pass uses up the copy, which leaves args fresh for the second pass when
    // the text is too long.
    std::va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    // The count excludes the terminating zero, so 511 characters still fit the buffer and 512 go
    // on to the larger string.
    if (static_cast<std::size_t>(n) < sizeof small) {
        write(std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    // One extra character makes room for the terminating zero that vsnprintf writes; the resize
    // below takes it off again.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<std::size_t>(n));
    write(big);
}

void Editor::echo(std::string_view answer) {
    write(answer);
    // Set after write, which would otherwise clear it. An empty answer prints nothing but still
    // leaves the line end pending.
    m_echoPending = true;
}

Answer Editor::readInput(AnswerEnd end) {
    Answer answer = m_input.next(end);
    // Only an answer typed at the terminal and finished with a line end has moved the cursor.
    // Input from another source, or input that is to be echoed, leaves the line break to write.
    m_userEndedLine = answer.kind != AnswerKind::End && answer.echo == Echo::None &&
                      answer.source == SourceKind::Terminal && answer.endsLine;
    return answer;
}

void Editor::setRequestObserver(InputRequestObserver* observer) {
    m_requestObserver = observer;
    // A new observer is told at once what is being waited for, so it need not wait for the next
    // change.
    if (m_requestObserver)
        m_requestObserver->requestChanged(currentRequest());
}

// Requests nest like the prompts that make them. The pointer handed to the observer goes into
// m_requests and must not be kept beyond this scope.
Editor::RequestScope::RequestScope(Editor& editor, InputRequest request) : m_editor(editor) {
    m_editor.m_requests.push_back(std::move(request));
    if (m_editor.m_requestObserver)
        m_editor.m_requestObserver->requestChanged(&m_editor.m_requests.back());
}

Editor::RequestScope::~RequestScope() {
    // Popped before the observer is told, so it hears the request that encloses this one.
    m_editor.m_requests.pop_back();
    if (m_editor.m_requestObserver)
        m_editor.m_requestObserver->requestChanged(m_editor.currentRequest());
}

// Brings the output to the start of a line without a blank one: nothing is written when the user's
// Enter or the last text already ended the line.
void Editor::finishLine() {
    m_echoPending = false;
    if (m_userEndedLine) {
        m_userEndedLine = false;
        return;
    }
    if (!m_atLineStart)
        write("\n");
}

void Editor::handleDialogLine(std::string_view line) {
    if (m_dialogLineHandler)
        m_dialogLineHandler(line);
    else
        write("\nno dialog is open");
}

// --- The drawing -------------------------------------------------------------

void Editor::attachDatabase() {
    acdbHostApplicationServices()->setWorkingDatabase(m_database.get());
    m_database->addReactor(m_watcher.get());
    m_selection->attach(m_database.get());
    m_fileSearch->setDrawingFolder(drawingFolder());
    // Reset after everything is attached, so a newly attached drawing starts out unmodified.
    m_modifications = 0;
}

void Editor::detachDatabase() {
    if (!m_database)
        return;
    // Has to run while the drawing still exists, since both the selection and the watcher are
    // taken off it.
    m_selection->detach();
    m_database->removeReactor(m_watcher.get());
}

void Editor::replaceDrawing(std::unique_ptr<AcDbDatabase> db, std::filesystem::path path) {
    assert(db && "replaceDrawing needs a drawing");
    // Applications and reactors are told first, while the old drawing is still whole and current,
    // so they can read it for the last time.
    m_linker->sendDrawingMessage(AppMessage::UnloadDwg);
    reactors().forEachReactor([](AcEditorReactor* r) { r->beginClose(); });
    detachDatabase();
    // The old drawing stops being the working one before it is destroyed,
    // so nothing reaches it through acdbCurDwg while it goes.
    std::unique_ptr<AcDbDatabase> old = std::move(m_database);
    m_database = std::move(db);
    m_drawingPath = std::move(path);
    // The coordinate system, the previous selection set and the pickfirst set belong to the old
    // drawing, so they are reset before the new one is attached.
    m_ucs->setWorld();
    m_selection->setPrevious(SelectionSet());
    m_selection->pickfirst().clear();
    attachDatabase();
    // The new drawing exists before the old one is freed, so a single replacement gives m_database
    // a different address. runRegistered and runLispCommand rely on that to see the change.
    old.reset();
    // Sent last, so a module that reads the current drawing in its handler finds the new one fully
    // attached.
    m_linker->sendDrawingMessage(AppMessage::LoadDwg);
}

void Editor::setDrawingPath(std::filesystem::path path) {
    m_drawingPath = std::move(path);
    // The file search keeps its own copy of the folder setting, so it has to be told on each
    // change of path.
    m_fileSearch->setDrawingFolder(drawingFolder());
}

std::filesystem::path Editor::drawingFolder() const {
    // A drawing named by a relative path ("cadhost plan.dwg") still has a
    // folder: the one the path is relative to.
    if (m_drawingPath.empty())
        return {};
    // With the error code, a failing lookup gives an empty folder and no exception. For "plan.dwg"
    // in the working directory /work the answer is /work.
    std::error_code ec;
    return std::filesystem::absolute(m_drawingPath, ec).parent_path();
}

// --- State --------------------------------------------------------------------

std::string Editor::commandNames() const {
    std::string names;
    for (const ActiveCommand& c : m_commandStack) {
        if (!names.empty())
            names += '\'';
        names += c.name;
    }
    return names;
}

int Editor::commandActive() const {
    int bits = 0;
    // Bits are combined with OR, so several nested transparent commands set the same bit once.
    for (const ActiveCommand& c : m_commandStack)
        bits |= static_cast<int>(c.transparent ? Activity::Transparent : Activity::Command);
    if (m_input.currentKind() == SourceKind::Script && m_input.hasSource())
        bits |= static_cast<int>(Activity::Script);
    if (m_dialogDepth > 0)
        bits |= static_cast<int>(Activity::Dialog);
    // The bridge is null while the editor is being built and after the destructor drops it, so it
    // is checked first.
    if (m_lispBridge && m_lispBridge->isEvaluating())
        bits |= static_cast<int>(Activity::Lisp);
    return bits;
}

namespace {

// Set by the interrupt handler while interruptible work runs.
volatile std::sig_atomic_t g_interrupted = 0;
// Counts nested InterruptibleWork objects; only the outermost one installs and restores the signal
// handler.
int g_workDepth = 0;
struct sigaction g_previousHandler;

// Only sets a flag, because very little else is allowed inside a signal handler; the work finds it
// through interruptRequested.
extern "C" void onInterrupt(int) {
    g_interrupted = 1;
}

} // namespace

Editor::InterruptibleWork::InterruptibleWork() {
    if (g_workDepth++ > 0)
        return;
    // Cleared before the handler is installed, so a press that arrives from then on is not lost.
    g_interrupted = 0;
    if (Editor* editor = Editor::active(); editor && editor->m_interruptSource)
        editor->m_interruptSource(); // a press before the work began is old
    // The flags stay zero, so SA_RESTART is off and a blocking read is broken off by the signal
    // instead of being restarted.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousHandler);
}

Editor::InterruptibleWork::~InterruptibleWork() {
    if (--g_workDepth > 0)
        return;
    // The old handler comes back before the flag is cleared, so a press during this work does not
    // count against the next.
    sigaction(SIGINT, &g_previousHandler, nullptr);
    g_interrupted = 0;
}

// The signal flag stays set until the outermost work ends, so repeated calls keep answering true
// after one Ctrl+C. The input's pending cancel is looked at only when the signal and the interrupt
// source report nothing.
bool Editor::interruptRequested() {
    if (g_interrupted)
        return true;
    if (m_interruptSource && m_interruptSource())
        return true;
    return m_input.takePendingCancel();
}

void Editor::markCommand(CommandOutcome outcome) {
    if (m_commandStack.empty())
        return;
    // The outcome only moves to a higher enum value, so a later, milder mark cannot hide a worse
    // one. The numeric order of CommandOutcome therefore matters.
    CommandOutcome& current = m_commandStack.back().outcome;
    if (static_cast<int>(outcome) > static_cast<int>(current))
        current = outcome;
}

// --- The loop ----------------------------------------------------------------

void Editor::idle() {
    // Called by run before each prompt, so queued expressions wait until the command before it has
    // finished.
    if (m_lispBridge)
        m_lispBridge->interpreter().drainQueuedExpressions();
}

RunOutcome Editor::run() {
    while (!m_quit) {
        idle();
        // A queued expression may itself have asked to quit, in which case no further prompt is
        // shown.
        if (m_quit)
            break;
        write("\nCommand: ");
        Answer answer;
        {
            // The scope ends as soon as the answer is read, so prompts made by the command that
            // follows are not nested inside this request.
            RequestScope waiting(*this, InputRequest{RequestKind::Command, std::nullopt, {}});
            answer = readInput(AnswerEnd::Blank);
        }
        m_prompts->answerRead();
        switch (answer.kind) {
        case AnswerKind::End:
            finishLine();
            return RunOutcome::EndOfInput;
        case AnswerKind::Enter:
        case AnswerKind::Cancel:
            // An empty echo only marks the line as unfinished; the newline of the next prompt then
            // ends it.
            if (answer.echo == Echo::Answers)
                echo("");
            break;
        // Picks, selection sets and pauses have no meaning at this prompt, so it is simply shown
        // again.
        case AnswerKind::Entity:
        case AnswerKind::SelectionSet:
        case AnswerKind::Pause:
            break;
        case AnswerKind::Dialog:
            if (answer.echo == Echo::Answers)
                echo(answer.text);
            handleDialogLine(answer.text);
            break;
        case AnswerKind::Lisp:
            if (answer.echo == Echo::Answers)
                echo(answer.text);
            evaluateLisp(answer.text);
            break;
        case AnswerKind::Text: {
            if (answer.echo == Echo::Answers)
                echo(answer.text);
            std::string_view name = answer.text;
            // At the outer prompt nothing is interrupted, so 'ZOOM starts the same command as
            // ZOOM.
            if (name.front() == '\'')
                name.remove_prefix(1);
            std::string given(name);
            // runCommand answers whether something was started, not whether it succeeded: a
            // cancelled command is still remembered as the last one, while an unknown name leaves
            // the previous one in place.
            if (runCommand(name))
                m_lastCommand = std::move(given);
            break;
        }
        }
    }
    finishLine();
    return RunOutcome::Quit;
}

// Tries a registered command, then an AutoLISP command function, then a system variable, so a
// registered command hides the other two. Only when all three miss do the reactors hear of an
// unknown command.
bool Editor::runCommand(std::string_view name) {
    if (name.empty())
        return false;
    if (std::shared_ptr<const Command> command = commands().lookup(name)) {
        // While a command is running, one without the Transparent flag is refused at once; the
        // name is not tried further as a function or variable.
        if (!m_commandStack.empty() && !hasFlag(command->flags, CommandFlag::Transparent)) {
            write("\n** That command may not be invoked transparently **");
            return false;
        }
        runRegistered(*command);
        return true;
    }
    // The registered lookup handles the prefixes itself; the searches below need the name without
    // them, so "_.OSMODE" is looked for as OSMODE.
    std::string bare(name);
    while (!bare.empty() && (bare.front() == '_' || bare.front() == '.'))
        bare.erase(0, 1);
    // AutoLISP command functions start only when no registered command is active; a variable name
    // is accepted inside one as well.
    if (m_commandStack.empty() && lisp().hasCommandFunction(bare)) {
        runLispCommand(bare);
        return true;
    }
    if (m_sysvars.isDefined(bare)) {
        runSysVarCommand(bare);
        return true;
    }
    std::string upper = base::upperAscii(bare);
    reactors().forEachReactor(
        [&](AcEditorReactor* r) { r->unknownCommand(upper.c_str(), nullptr); });
    write("\nUnknown command \"" + upper + "\".  Press F1 for help.");
    return false;
}

void Editor::runRegistered(const Command& command) {
    // The handler stays alive while it runs, even if its group goes.
    std::shared_ptr<const Command> keep = commands().lookup(command.group, command.globalName);
    // The handler and the name are copied so that the call and the closing notifications do not
    // depend on the command still being registered.
    CommandHandler handler = command.handler;
    std::string name = command.globalName;
    const bool transparent = hasFlag(command.flags, CommandFlag::Transparent);
    // The second field records whether the command is nested, not whether its flag permits
    // nesting. ZOOM typed at "Command: " therefore counts as an ordinary command in CMDACTIVE,
    // although the flag above still spares the pickfirst set.
    m_commandStack.push_back(ActiveCommand{name, !m_commandStack.empty(), CommandOutcome::Ended});
    ++m_commandCount;
    reactors().forEachReactor([&](AcEditorReactor* r) { r->commandWillStart(name.c_str()); });
    AcDbDatabase* db = m_database.get();
    if (m_undoHooks.begin && db)
        m_undoHooks.begin(*db, name);
    // Exceptions stop here and become a failed outcome, so the undo group is still closed, the
    // reactors still hear an ending and the stack entry is still removed.
    try {
        handler();
    } catch (const std::exception& e) {
        write(std::string("\n") + name + " failed: " + e.what());
        markCommand(CommandOutcome::Failed);
    } catch (...) {
        write("\n" + name + " failed.");
        markCommand(CommandOutcome::Failed);
    }
    // The command may have replaced the drawing (NEW, OPEN): the group
    // belongs to the drawing it was opened on, which is gone then.
    if (m_undoHooks.end && m_database.get() == db && db)
        m_undoHooks.end(*db);
    // Nested commands have removed their own entries by now, so the back is this command again.
    // The copy gives all reactors the same ending even if one of them calls markCommand.
    CommandOutcome outcome = m_commandStack.back().outcome;
    // What was chosen before a command is for that command only (used or
    // not); a transparent one (a ZOOM) leaves it to the next.
    if (!transparent)
        m_selection->pickfirst().clear();
    reactors().forEachReactor([&](AcEditorReactor* r) {
        switch (outcome) {
        case CommandOutcome::Ended:
            r->commandEnded(name.c_str());
            break;
        case CommandOutcome::Cancelled:
            r->commandCancelled(name.c_str());
            break;
        case CommandOutcome::Failed:
            r->commandFailed(name.c_str());
            break;
        }
    });
    m_commandStack.pop_back();
}

// Leaves the command stack alone and sends no command notifications. Because the stack stays
// empty, commands the function starts are not refused as transparent ones. One undo group is
// opened under the function's name.
void Editor::runLispCommand(std::string_view name) {
    AcDbDatabase* db = m_database.get();
    if (m_undoHooks.begin && db)
        m_undoHooks.begin(*db, std::string(name));
    lisp().runCommandFunction(name);
    // As in runRegistered, the group is closed only if the drawing it was opened on is still the
    // current one.
    if (m_undoHooks.end && m_database.get() == db && db)
        m_undoHooks.end(*db);
    m_selection->pickfirst().clear();
}

void Editor::evaluateLisp(std::string_view expression) {
    // The interpreter is not entered a second time while an evaluation is under way; the
    // expression is dropped with a message.
    if (lisp().isEvaluating()) {
        write("\nCan't reenter AutoLISP.");
        return;
    }
    lisp::EvalResult result = lisp().evaluate(expression);
    // The value is printed only after a successful evaluation that asks for it. The Prin1 style
    // keeps the quotes around strings, so "abc" is shown with them.
    if (result.status == lisp::EvalStatus::Ok && result.echo == lisp::Echo::Value)
        write("\n" + lisp::printValue(result.value, lisp::PrintStyle::Prin1));
}

void Editor::runSysVarCommand(const std::string& name) {
    // A variable's name typed as a command is SETVAR with the name given.
    std::shared_ptr<const Command> setvar = commands().lookup("SETVAR");
    if (!setvar) {
        write("\nUnknown command \"" + name + "\".  Press F1 for help.");
        return;
    }
    // Hands the name to SETVAR's handler through the editor, since handlers take no arguments.
    // runRegistered catches what the handler throws, so the name is cleared after a failed SETVAR
    // too and does not leak into the next one.
    m_typedVariable = name;
    runRegistered(*setvar);
    m_typedVariable.clear();
}

} // namespace cad::ed
