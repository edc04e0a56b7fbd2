// U, UNDO and REDO. Every command is one undo group (installUndoHooks); U
// undoes the last group and names the command it undid, UNDO undoes a number
// of groups, sets a mark or goes back to the last mark, REDO redoes what the
// last U or UNDO undid. The undo manager restores every object of a group or
// none (an object open elsewhere fails the undo and changes nothing).
#include "platform/cad/commands/UndoCommands.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/rx/adsdef.h"

#include <string>
#include <vector>

namespace cad::commands {

void installUndoHooks(ed::Editor& ed) {
    ed::Editor::UndoHooks hooks;
    hooks.begin = [](AcDbDatabase& db, const std::string& name) {
        if (UndoManager* undo = UndoManager::of(&db))
            undo->beginGroup(name.c_str());
    };
    hooks.end = [](AcDbDatabase& db) {
        if (UndoManager* undo = UndoManager::of(&db))
            (void)undo->endGroup();
    };
    ed.setUndoHooks(std::move(hooks));
}

namespace {

UndoManager* undoManager() {
    UndoManager* undo = UndoManager::of(&drawing());
    if (!undo) {
        editor().write("\nThis drawing keeps no undo information.");
        editor().markCommand(ed::CommandOutcome::Failed);
    }
    return undo;
}

void reportUndoFailure(Acad::ErrorStatus es) {
    if (es == Acad::eNothingToUndo) {
        editor().write("\nEverything has been undone");
        return;
    }
    editor().write(std::string("\nCannot undo now (") + acadErrorStatusText(es) + ").");
    editor().markCommand(ed::CommandOutcome::Failed);
}

// Undoes count groups as one step, so that REDO brings back all of them,
// and names each group undone.
void undoGroups(UndoManager& undo, int count) {
    std::vector<std::string> names;
    Acad::ErrorStatus es = undo.undo(count, &names);
    for (const std::string& name : names)
        editor().printf("\n%s", name.empty() ? "GROUP" : name.c_str());
    // Asking for more groups than there are undoes them all.
    if (es == Acad::eOk && static_cast<int>(names.size()) < count)
        es = Acad::eNothingToUndo;
    if (es != Acad::eOk)
        reportUndoFailure(es);
}

void uCommand() {
    if (UndoManager* undo = undoManager())
        undoGroups(*undo, 1);
}

void undoCommand() {
    UndoManager* undo = undoManager();
    if (!undo)
        return;
    ed::Prompts& prompts = editor().prompts();
    prompts.initget(ed::kNoZero | ed::kNoNegative, "Mark Back");
    int count = 1;
    int rc = prompts.getInt("\nMark/Back/<Number>: ", count);
    if (rc == RTNONE) {
        count = 1;
    } else if (rc == RTKWORD) {
        std::string kw;
        prompts.getInput(kw);
        if (kw == "Mark") {
            undo->mark();
            return;
        }
        if (undo->numMarks() == 0) {
            prompts.initget(0, "Yes No");
            std::string answer;
            rc = prompts.getKword("\nThis will undo everything. OK? <Y> ", answer);
            if (rc == RTCAN || (rc == RTNORM && answer == "No"))
                return;
        }
        int undone = 0;
        Acad::ErrorStatus es = undo->undoBack(undone);
        if (es != Acad::eOk) {
            reportUndoFailure(es);
            return;
        }
        editor().printf("\n%d group%s undone", undone, undone == 1 ? "" : "s");
        if (undo->numMarks() == 0 && undo->numUndoGroups() == 0)
            editor().write("\nEverything has been undone");
        return;
    } else if (rc != RTNORM) {
        return;
    }
    undoGroups(*undo, count);
}

void redoCommand() {
    UndoManager* undo = undoManager();
    if (!undo)
        return;
    Acad::ErrorStatus es = undo->redo();
    if (es == Acad::eNothingToUndo) {
        editor().write("\nNothing to redo.");
        return;
    }
    if (es != Acad::eOk) {
        editor().write(std::string("\nCannot redo now (") + acadErrorStatusText(es) + ").");
        editor().markCommand(ed::CommandOutcome::Failed);
    }
}

} // namespace

void registerUndoCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "U", "U", modal, uCommand);
    stack.add(kCommandGroup, "UNDO", "UNDO", modal, undoCommand);
    stack.add(kCommandGroup, "REDO", "REDO", modal, redoCommand);
}

} // namespace cad::commands
